/*
 * These tests run an UpdateChecker against a local HTTP server and compare its result, the dialogs
 * it raises and the versions it offers with what each packet should lead to. A test gets a checker
 * from Checker(), which points it at "/up" and at the public half of the key that signs the test
 * packets, then sets the server's answer and calls Execute. Dialog texts, offered versions and
 * server requests pile up in the fixture, so a test that runs several checks clears what it
 * compares between them. The last test goes through KvupCheck instead, which takes its address and
 * key from the preferences.
 */
#include "UpdaterTestEnv.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "support/TestCrypto.h"
#include "support/TestHttpServer.h"
#include "updater/KvupException.h"
#include "updater/UpdateChecker.h"

#include <QElapsedTimer>

using namespace Kvup;

namespace {

// The message is the same for every failure; the four texts below it are the explanations that
// tell the failures apart.
const QString kErrorDialog = QStringLiteral("An error has occurred. Would you like to try again now or later?");
const QString kMarker = QStringLiteral("The update packet signature marker was incorrect.");
const QString kSignature = QStringLiteral("The RSA signature of the update packet cannot be verified.");
const QString kNoData = QStringLiteral("No update data was available.");
const QString kBadData = QStringLiteral("The update data cannot be read.");

// Builds one JSON object of the packet's list. The extra text is spliced in after the LinuxBinary
// object, so it must start with its own comma, as in `, "MinimumRequiredVersion": "1.0.5"`. The
// version goes in unescaped, which lets a case pass a malformed one such as 1.0.x.
QByteArray Offer(const char* version, const char* extra = "")
{
    return QByteArray(R"({"AppName": "Kelvora", "Version": ")") + version
        + R"(", "LinuxBinary": {"URL": "https://example.org/k.zip", "Hash": "00", "ExecutableName": "Kelvora"})"
        + extra + "}";
}

class KvupCheckTest : public UpdaterTestEnv
{
protected:
    // One key pair serves the whole suite: it is made before the first test and deleted after the
    // last, so tests must leave it unchanged.
    static void SetUpTestSuite() { crypto = new TestCrypto(); }
    static void TearDownTestSuite()
    {
        delete crypto;
        crypto = nullptr;
    }

    // Each call gives a fresh checker, but all checkers of one test share the same preferences
    // folder. Tests override single fields afterwards, before Execute.
    std::shared_ptr<UpdateChecker> Checker()
    {
        QDir().mkpath(QDir(home.path()).filePath("prefs"));
        auto checker = std::make_shared<UpdateChecker>(QDir(home.path()).filePath("prefs"));
        checker->ServerPublicRSAKey = crypto->PublicKeyHex();
        checker->UpdateURL = server.Url("/up");
        return checker;
    }

    // Signs the payload with the suite's key, so whatever the checker then refuses is refused for
    // its content and not for its signature.
    void Serve(const QByteArray& payload) { server.Set("/up", 200, crypto->Packet(payload)); }

    static TestCrypto* crypto;
    TestHttpServer server;
};

TestCrypto* KvupCheckTest::crypto = nullptr;

} // namespace

// Each row is one server answer with the result, explanation and offer it must produce. The rows
// follow the stages of a check: status, marker, signature, JSON, then the choice of versions.
TEST_F(KvupCheckTest, PacketsAndTheirOutcomes)
{
    const QByteArray offer = "[" + Offer("1.0.1") + "]";
    const QByteArray signedOffer = crypto->Packet(offer);
    QByteArray changed = signedOffer;
    // The byte is changed after signing. The expected explanation is the one for the signature,
    // not the one for unreadable data, so the signature has to be checked before the JSON is read.
    changed[changed.size() - 3] = 'X';
    // The copy is needed because replace works in place and signedOffer is used again in the
    // table. The offer holds no line break itself, so what goes is the break between the signature
    // line and the payload.
    const QByteArray unbroken = QByteArray(signedOffer).replace('\n', "");

    // The rows rest on a running version of at least 1.0 but below 1.0.1: 0.9, 1.0 and "1.0 (0)"
    // give no update, while 1.0.1 is offered. In "required", the minimum 1.0.5 lies above the
    // running version, which turns the offer of 1.1 into a required update.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        UpdateChecker::ResultType result;
        QString explanation;   // empty: no dialog
        QStringList offered;
    } cases[] = {
        {"404", 404, "no such page", UpdateChecker::NoUpdate, {}, {}},
        {"empty list", 200, crypto->Packet("[]"), UpdateChecker::NoUpdate, {}, {}},
        {"one offer", 200, signedOffer, UpdateChecker::UpdateAvailable, {}, {"1.0.1"}},
        {"CR LF first line", 200, crypto->Packet(offer, "\r\n"), UpdateChecker::UpdateAvailable, {}, {"1.0.1"}},
        {"CR first line", 200, crypto->Packet(offer, "\r"), UpdateChecker::UpdateAvailable, {}, {"1.0.1"}},
        {"500 page", 500, "<html><body>Internal error</body></html>", UpdateChecker::UpdateError, kMarker, {}},
        {"small marker", 200, "kvup " + signedOffer.mid(5), UpdateChecker::UpdateError, kMarker, {}},
        {"payload byte changed", 200, changed, UpdateChecker::UpdateError, kSignature, {}},
        {"no line break", 200, unbroken, UpdateChecker::UpdateError, kSignature, {}},
        {"signature not hex", 200, "KVUP zz\n" + offer, UpdateChecker::UpdateError, kSignature, {}},
        {"empty body", 200, "", UpdateChecker::UpdateError, kNoData, {}},
        {"not JSON", 200, crypto->Packet("this is no list"), UpdateChecker::UpdateError, kBadData, {}},
        {"element not an object", 200, crypto->Packet("[1]"), UpdateChecker::UpdateError, kBadData, {}},
        {"version of another type", 200, crypto->Packet(R"([{"Version": 1.2, "LinuxBinary": {}}])"),
         UpdateChecker::UpdateError, kBadData, {}},
        {"malformed version", 200, crypto->Packet("[" + Offer("1.0.x") + "]"), UpdateChecker::UpdateError, kBadData, {}},
        {"older and equal", 200, crypto->Packet("[" + Offer("0.9") + "," + Offer("1.0") + "," + Offer("1.0 (0)") + "]"),
         UpdateChecker::NoUpdate, {}, {}},
        {"no Linux download", 200,
         crypto->Packet(R"([{"AppName": "Kelvora", "Version": "2.0", "MacBinary": {"URL": "u", "Hash": "h"}}])"),
         UpdateChecker::NoUpdate, {}, {}},
        {"packet order kept", 200, crypto->Packet("[" + Offer("1.2.9") + "," + Offer("1.2.10") + "]"),
         UpdateChecker::UpdateAvailable, {}, {"1.2.9", "1.2.10"}},
        {"required", 200, crypto->Packet("[" + Offer("1.1", R"(, "MinimumRequiredVersion": "1.0.5")") + "]"),
         UpdateChecker::RequiredUpdate, {}, {"1.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set("/up", c.status, c.body);
        server.requests.clear();
        dialogs.messages.clear();
        dialogs.explanations.clear();
        dialogs.choiceCaptions.clear();
        offered.clear();
        // "Later" ends the check after an error. "Try Again" would fetch once more and break the
        // count of one request expected below.
        dialogs.choiceAnswers = {QStringLiteral("Later")};
        auto checker = Checker();
        checker->Execute();
        EXPECT_EQ(checker->Result(), c.result);
        EXPECT_EQ(server.Count("/up"), 1);
        if (c.explanation.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            EXPECT_EQ(dialogs.messages, QStringList{kErrorDialog});
            EXPECT_EQ(dialogs.explanations, QStringList{c.explanation});
            EXPECT_EQ(dialogs.choiceCaptions, QList<QStringList>{QStringList({"Try Again", "Later"})});
        }
        // The outer list has one entry for each offer made, the inner one its versions in order.
        // Wrapping an empty inner list would mean one offer without versions, so no offer at all
        // needs an empty outer list.
        EXPECT_EQ(offered, c.offered.isEmpty() ? QList<QStringList>() : QList<QStringList>{c.offered});
    }
}

// Sizes on both sides of the cap are sent with and without an announced length, since the checker
// must refuse by the announced length where there is one and by the bytes received where there is
// none.
TEST_F(KvupCheckTest, PacketsAboveTheCapAreRefusedUnread)
{
    const QString tooLarge = QStringLiteral("The update packet is larger than 4096 KB.");
    // Signed packets whose list would be offered if it were read: white space after the
    // list keeps it valid JSON at any size.
    const auto padded = [](qint64 size) {
        // The result is exactly size bytes long, so size must not be less than the length of the
        // offer. The spaces are signed along with the list.
        const QByteArray offer = "[" + Offer("1.0.1") + "]";
        return offer + QByteArray(size - offer.size(), ' ');
    };
    // The 600 bytes leave room for the marker and the signature line; the assertion below fails if
    // they ever need more.
    const QByteArray atCap = crypto->Packet(padded(UpdateChecker::kMaxPacketBytes - 600));
    ASSERT_LE(atCap.size(), UpdateChecker::kMaxPacketBytes);
    // Here the payload alone fills the cap, so the marker and signature push the packet over it.
    const QByteArray overCap = crypto->Packet(padded(UpdateChecker::kMaxPacketBytes));
    ASSERT_GT(overCap.size(), UpdateChecker::kMaxPacketBytes);

    TestHttpServer::Response whole;
    whole.body = atCap;
    TestHttpServer::Response over;
    over.body = overCap;
    TestHttpServer::Response announced;   // says its length, then sends 100 bytes and nothing more
    announced.body = overCap;
    announced.stallAfterBytes = 100;
    TestHttpServer::Response unannounced;   // no length: refused once more than the cap has come
    unannounced.body = overCap + QByteArray(UpdateChecker::kMaxPacketBytes, ' ');
    unannounced.noLength = true;
    // The server falls silent after more bytes than the cap allows but before the body is
    // complete, so neither a length nor an end of the answer can trigger the refusal.
    unannounced.stallAfterBytes = overCap.size();
    TestHttpServer::Response closed;   // no length, the whole packet, then the end
    closed.body = atCap;
    closed.noLength = true;

    const QList<QStringList> offer{QStringList{"1.0.1"}};
    // The stalled answers would end in "No update data was available." had they been waited for.
    const struct {
        const char* name;
        TestHttpServer::Response response;
        UpdateChecker::ResultType result;
        QStringList explanations;
        QList<QStringList> offered;
    } cases[] = {
        {"at the cap", whole, UpdateChecker::UpdateAvailable, {}, offer},
        {"at the cap without a length", closed, UpdateChecker::UpdateAvailable, {}, offer},
        {"over the cap", over, UpdateChecker::UpdateError, {tooLarge}, {}},
        {"announced over the cap, never sent", announced, UpdateChecker::UpdateError, {tooLarge}, {}},
        {"over the cap without a length, never ended", unannounced, UpdateChecker::UpdateError, {tooLarge}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set("/up", c.response);
        dialogs.explanations.clear();
        offered.clear();
        dialogs.choiceAnswers = {QStringLiteral("Later")};
        auto checker = Checker();
        checker->Execute();
        EXPECT_EQ(checker->Result(), c.result);
        EXPECT_EQ(dialogs.explanations, c.explanations);
        EXPECT_EQ(offered, c.offered);
    }
}

// An empty key, text that is not hex, hex too short to be a key, an elliptic curve key and an RSA
// key that did not sign the packet must all end in the same signature error, never in an offer.
TEST_F(KvupCheckTest, KeysThatCannotVerifyRefuseThePacket)
{
    Serve("[" + Offer("1.0.1") + "]");
    TestCrypto other(1024);
    for (const QString& key : {QString(), QStringLiteral("not hex at all"), QStringLiteral("3082"),
                               TestCrypto::ECPublicKeyHex(), other.PublicKeyHex()}) {
        dialogs.explanations.clear();
        auto checker = Checker();
        checker->ServerPublicRSAKey = key;
        checker->Execute();
        EXPECT_EQ(checker->Result(), UpdateChecker::UpdateError) << key.left(20).toStdString();
        EXPECT_EQ(dialogs.explanations, QStringList{kSignature});
    }
    // The list is not cleared in the loop, so this covers every key tried.
    EXPECT_TRUE(offered.isEmpty());
}

// The answers are used up in order: the first error is met with "Try Again", the second with
// "Later". That makes two requests and two dialogs for one Execute.
TEST_F(KvupCheckTest, TryAgainFetchesAnew)
{
    server.Set("/up", 200, "garbage");
    dialogs.choiceAnswers = {QStringLiteral("Try Again"), QStringLiteral("Later")};
    auto checker = Checker();
    checker->Execute();
    EXPECT_EQ(checker->Result(), UpdateChecker::UpdateError);
    EXPECT_EQ(server.Count("/up"), 2);
    EXPECT_EQ(dialogs.explanations, QStringList({kMarker, kMarker}));

    // Unreadable data is fetched anew too.
    server.requests.clear();
    dialogs.explanations.clear();
    server.Set("/up", 200, crypto->Packet("nonsense"));
    dialogs.choiceAnswers = {QStringLiteral("Try Again"), QStringLiteral("Later")};
    auto again = Checker();
    again->Execute();
    EXPECT_EQ(server.Count("/up"), 2);
    EXPECT_EQ(dialogs.explanations, QStringList({kBadData, kBadData}));
    EXPECT_EQ(again->Result(), UpdateChecker::UpdateError);
}

TEST_F(KvupCheckTest, RefusedConnectionAndStall)
{
    // The address is taken from a live server that is then deleted, which leaves a well-formed URL
    // with nothing listening behind it.
    auto* gone = new TestHttpServer();
    const QString refused = gone->Url("/up");
    delete gone;
    auto checker = Checker();
    checker->UpdateURL = refused;
    dialogs.choiceAnswers = {QStringLiteral("Later")};
    checker->Execute();
    EXPECT_EQ(checker->Result(), UpdateChecker::UpdateError);
    EXPECT_EQ(dialogs.explanations, QStringList{kNoData});

    TestHttpServer::Response stall;
    stall.stall = true;
    server.Set("/up", stall);
    dialogs.explanations.clear();
    auto stalled = Checker();
    QElapsedTimer clock;
    clock.start();
    stalled->Execute();
    // The lower bound shows that the checker really waited for the silent server instead of giving
    // up at once. Both kinds of failure end in the same explanation.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_EQ(stalled->Result(), UpdateChecker::UpdateError);
    EXPECT_EQ(dialogs.explanations, QStringList{kNoData});
}

// With no interaction allowed the check still runs and sets its result, but shows neither the
// error dialog nor the offer. Without a dialog there is nobody to ask for another try, so one
// request is made.
TEST_F(KvupCheckTest, NoInteractionAllowed)
{
    server.Set("/up", 200, "garbage");
    auto checker = Checker();
    checker->AllowedInteraction = 0;
    checker->Execute();
    EXPECT_EQ(checker->Result(), UpdateChecker::UpdateError);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(server.Count("/up"), 1);

    Serve("[" + Offer("1.0.1") + "]");
    auto offers = Checker();
    offers->AllowedInteraction = 0;
    offers->Execute();
    EXPECT_EQ(offers->Result(), UpdateChecker::UpdateAvailable);
    EXPECT_TRUE(offered.isEmpty());

    // Only the window allowed: an error ends the check at once.
    server.Set("/up", 200, "garbage");
    auto windowOnly = Checker();
    // The flag permits the offer window alone, so the error dialog stays suppressed.
    windowOnly->AllowedInteraction = UpdateChecker::kAllowUpdateWindow;
    windowOnly->Execute();
    EXPECT_EQ(windowOnly->Result(), UpdateChecker::UpdateError);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Covers how skipped versions, required updates and the allowed stage combine. A lone skipped
// version gives IgnoredUpdate rather than NoUpdate, and a required one is offered even if skipped.
// Stage 2 drops 1.1d1 and 1.1a1 but keeps 1.1b1 and 1.1; stage 3 drops 1.1B2 as well, so the stage
// letter counts in upper case too.
TEST_F(KvupCheckTest, SkippedRequiredAndStages)
{
    const struct {
        const char* name;
        QByteArray payload;
        QStringList skipped;
        qint64 stage;
        bool honor;
        UpdateChecker::ResultType result;
        QStringList offers;
    } cases[] = {
        {"skipped", "[" + Offer("1.0.1") + "]", {"1.0.1"}, 0, true, UpdateChecker::IgnoredUpdate, {}},
        {"skipped but required", "[" + Offer("1.0.1", R"(, "MinimumRequiredVersion": "1.0.1")") + "]", {"1.0.1"}, 0,
         true, UpdateChecker::RequiredUpdate, {"1.0.1"}},
        {"skipped not honoured", "[" + Offer("1.0.1") + "]", {"1.0.1"}, 0, false, UpdateChecker::UpdateAvailable,
         {"1.0.1"}},
        {"skipped first", "[" + Offer("1.0.1") + "," + Offer("1.0.2") + "]", {"1.0.1"}, 0, true,
         UpdateChecker::UpdateAvailable, {"1.0.2"}},
        {"skipped last", "[" + Offer("1.0.2") + "," + Offer("1.0.1") + "]", {"1.0.1"}, 0, true,
         UpdateChecker::UpdateAvailable, {"1.0.2"}},
        {"beta and up", "[" + Offer("1.1d1") + "," + Offer("1.1a1") + "," + Offer("1.1b1") + "," + Offer("1.1") + "]",
         {}, 2, true, UpdateChecker::UpdateAvailable, {"1.1b1", "1.1"}},
        {"final only", "[" + Offer("1.1d1") + "," + Offer("1.1B2") + "]", {}, 3, true, UpdateChecker::NoUpdate, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offered.clear();
        Serve(c.payload);
        auto checker = Checker();
        // The rows share one preferences folder, so versions skipped in an earlier row are cleared
        // before this row's own are added.
        checker->ResetIgnored();
        for (const QString& version : c.skipped)
            checker->IgnoreVersion(version);
        checker->AllowedStage = c.stage;
        checker->HonorIgnored = c.honor;
        checker->Execute();
        EXPECT_EQ(checker->Result(), c.result);
        EXPECT_EQ(offered, c.offers.isEmpty() ? QList<QStringList>() : QList<QStringList>{c.offers});
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// TestUpdate takes the bare list, with no server and no signature. It offers 0.1 and 0.2 although
// 0.9 already counts as too old in a normal check, and reports a required update for a minimum of
// just 0.1. A later Execute leaves the dry run again.
TEST_F(KvupCheckTest, DryRunOffersEverything)
{
    auto checker = Checker();
    checker->TestUpdate(QString::fromUtf8("[" + Offer("0.1") + "," + Offer("0.2", R"(, "MinimumRequiredVersion": "0.1")") + "]"));
    EXPECT_TRUE(checker->DryRun());
    EXPECT_EQ(checker->Result(), UpdateChecker::RequiredUpdate);
    EXPECT_EQ(offered, QList<QStringList>{QStringList({"0.1", "0.2"})});
    server.Set("/up", 404, "");
    checker->Execute();
    EXPECT_FALSE(checker->DryRun());
}

TEST_F(KvupCheckTest, RedirectionOfTheUpdateAddress)
{
    Serve("[" + Offer("1.0.1") + "]");
    server.Redirect("/start", server.Url("/up").toUtf8(), 301);
    auto checker = Checker();
    checker->UpdateURL = server.Url("/start");
    checker->AllowRedirection = true;
    checker->Execute();
    EXPECT_EQ(checker->Result(), UpdateChecker::UpdateAvailable);
    // The first request is a HEAD, so the redirection is followed up before the packet itself is
    // fetched.
    EXPECT_EQ(server.requests.at(0).method, "HEAD");
}

// An address of spaces counts as missing. This is raised as an exception instead of being shown in
// the error dialog, and the result stays at NotYetChecked.
TEST_F(KvupCheckTest, BlankAddressRaises)
{
    auto checker = Checker();
    checker->UpdateURL = "   ";
    try {
        checker->Execute();
        ADD_FAILURE() << "no exception";
    } catch (const KvupException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The update URL is missing."));
        EXPECT_EQ(error.Stack().constLast(), QStringLiteral("Kvup.UpdateChecker.Execute"));
    }
    EXPECT_EQ(checker->Result(), UpdateChecker::NotYetChecked);
}

TEST_F(KvupCheckTest, NoWritePermissionWhenTheProgramFolderIsLocked)
{
    // Others may read and enter both folders but not write to them, so the checker run as another
    // user can reach the program folder and fails only on writing.
    QFile::setPermissions(sandbox.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(programFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString prefs = QDir(home.path()).filePath("prefs");
    // The outcome comes back as a plain number: 7 for the expected result, 1 for any other.
    const int result = RunAsNobody([&] {
        UpdateChecker checker(prefs);
        checker.UpdateURL = server.Url("/up");
        checker.Execute();
        return checker.Result() == UpdateChecker::NoWritePermission ? 7 : 1;
    });
    EXPECT_EQ(result, 7);
    // No request may arrive, because the write permission is tested before anything is fetched.
    EXPECT_EQ(server.Count("/up"), 0);
}

TEST_F(KvupCheckTest, StartUpCheckUsesTheSettingsAndNeverStopsStartUp)
{
    Serve("[" + Offer("1.0.1") + "]");
    // Shipped settings are empty: nothing fetched, nothing shown, nothing written.
    Kvup::KvupCheck("Kelvora");
    EXPECT_EQ(server.requests.size(), 0);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(UserFolder()).filePath("Kvup_Preferences")));

    AldricPrefs prefs;
    prefs.SetStringValue("Kvup", "UpdateURL", server.Url("/up"));
    prefs.SetStringValue("Kvup", "ServerPublicRSAKey", crypto->PublicKeyHex());
    // The global pointer is swapped for a local object, so the previous one must be put back
    // before this test returns.
    AldricPrefs* previous = Common::Prefs;
    Common::Prefs = &prefs;
    // A damaged preferences file of the checker does not stop the check.
    QDir().mkpath(UserFolder());
    QFile damaged(QDir(UserFolder()).filePath("Kvup_Preferences"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{{{");
    damaged.close();
    QString observed;
    // The observer captures a local variable by reference and is therefore reset right after the
    // call.
    Kvup::CheckObserver = [&](const QString& name) { observed = name; };
    EXPECT_NO_THROW(Kvup::KvupCheck("Kelvora"));
    Kvup::CheckObserver = nullptr;
    Common::Prefs = previous;
    EXPECT_EQ(observed, QStringLiteral("Kelvora"));
    EXPECT_EQ(offered, QList<QStringList>{QStringList{"1.0.1"}});
    QFile written(QDir(UserFolder()).filePath("Kvup_Preferences"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The damaged content has been replaced by a valid file with an empty list of skipped
    // versions; the comparison is exact, down to the indentation and the absent final line break.
    EXPECT_EQ(written.readAll(), QByteArray("{\n  \"IgnoreVersionsPref\": []\n}"));
}
