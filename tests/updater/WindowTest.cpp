#include "UpdaterTestEnv.h"
#include "ZipMaker.h"
#include "app/App.h"
#include "support/TestCrypto.h"
#include "support/TestHttpServer.h"
#include "updater/KvupUpdateWindow.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdateInitiater.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <optional>

using namespace Kvup;
using json = nlohmann::ordered_json;

namespace {

class UpdateWindow : public UpdaterTestEnv
{
protected:
    static void SetUpTestSuite()
    {
        crypto = new TestCrypto();
        TestCrypto::TrustInThisProcess(crypto->Certificate());
    }
    static void TearDownTestSuite()
    {
        delete crypto;
        crypto = nullptr;
    }

    void SetUp() override
    {
        UpdaterTestEnv::SetUp();
        Kvup::SetOfferHandler(nullptr);   // the real window
        KvupUpdateWindow::QuitFunction = [this] { ++quits; };
        KvupUpdateWindow::OpenLinkFunction = [this](const QUrl& url) { opened << url; };
        QDir().mkpath(QDir(home.path()).filePath("prefs"));
        ZipMaker zip;
        zip.Add("Kelvora-1.0.1/", {}, ZipMaker::Folder);
        zip.Add("Kelvora-1.0.1/Kelvora", "#!/bin/sh\necho new\n");
        zip.Add("Kelvora-1.0.1/lib/", {}, ZipMaker::Folder);
        zip.Add("Kelvora-1.0.1/lib/part.so", "part");
        archive = zip.Bytes();
        server.Set("/k.zip", 200, archive);
    }

    void TearDown() override
    {
        if (KvupUpdateWindow* window = KvupUpdateWindow::Existing()) {
            if (window->Initiater)
                window->Initiater->Cancel();
            window->Initiater.reset();
            delete window;
        }
        KvupUpdateWindow::QuitFunction = nullptr;
        KvupUpdateWindow::OpenLinkFunction = nullptr;
        UpdaterTestEnv::TearDown();
    }

    QByteArray Digest() const { return QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex(); }

    json Offer(const QString& version, const QString& url, const QByteArray& hash, const char* extra = "{}")
    {
        json offer = json::parse(extra);
        offer["AppName"] = "Kelvora";
        offer["Version"] = version.toStdString();
        offer["LinuxBinary"] = {{"URL", url.toStdString()}, {"Hash", hash.toStdString()}, {"ExecutableName", "Kelvora"}};
        return offer;
    }

    // Runs a real check with the offers; the window it opens is returned.
    KvupUpdateWindow* Check(const json& offers, std::shared_ptr<UpdateChecker>* kept = nullptr)
    {
        server.Set("/up", 200, crypto->Packet(QByteArray::fromStdString(offers.dump())));
        auto checker = std::make_shared<UpdateChecker>(QDir(home.path()).filePath("prefs"));
        checker->ServerPublicRSAKey = crypto->PublicKeyHex();
        checker->UpdateURL = server.Url("/up");
        checker->Execute();
        if (kept)
            *kept = checker;
        return KvupUpdateWindow::Existing();
    }

    KvupUpdateWindow* One(const QString& url, const QByteArray& hash, const char* extra = "{}")
    {
        return Check(json::array({Offer("1.0.1", url, hash, extra)}));
    }

    static bool Reaches(KvupUpdateWindow* window, KvupUpdateWindow::Stage stage, int milliseconds = 10000)
    {
        return QTest::qWaitFor([&] { return window->CurrentStage() == stage; }, milliseconds);
    }

    static TestCrypto* crypto;
    TestHttpServer server;
    QByteArray archive;
    int quits = 0;
    QList<QUrl> opened;
};

TestCrypto* UpdateWindow::crypto = nullptr;

// Notes the stage a window is in when it closes.
class StageAtClose : public QObject
{
public:
    std::optional<KvupUpdateWindow::Stage> stage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            stage = static_cast<KvupUpdateWindow*>(watched)->CurrentStage();
        return false;
    }
};

} // namespace

TEST_F(UpdateWindow, OneOfferAndItsTexts)
{
    KvupUpdateWindow* window = One(server.Url("/k.zip"), Digest());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(660, 419));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Update Available"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->pumUpdates->isVisibleTo(window));
    EXPECT_FALSE(window->lblVersions->isVisibleTo(window));
    EXPECT_EQ(window->lblMain->text(), QStringLiteral("A new version of Kelvora is available!"));
    EXPECT_EQ(window->lblSecondary->text(), QStringLiteral("You have version 1.0.0. Would you like to install version 1.0.1?"));
    EXPECT_EQ(window->hvNotes->toPlainText(), QStringLiteral("NO UPDATE INFORMATION"));
    EXPECT_TRUE(window->hvNotes->toHtml().contains("font-weight:700"));
    EXPECT_EQ(window->btnOK->text(), QStringLiteral("Install Update"));
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Remind Me Later"));
    EXPECT_FALSE(window->lblInstallMessage->isVisibleTo(window));
    EXPECT_FALSE(window->pbProgress->isVisibleTo(window));
    EXPECT_FALSE(window->tmrTimeout->isActive());
    EXPECT_EQ(window->tmrTimeout->interval(), 5000);
    EXPECT_TRUE(window->tmrTimeout->isSingleShot());
    EXPECT_EQ(window->AppName(), QStringLiteral("Kelvora"));
    window->AppName(QString());
    EXPECT_EQ(window->AppName(), QStringLiteral("this application"));
    // A second check while the window is open fetches nothing.
    auto second = std::make_shared<UpdateChecker>(QDir(home.path()).filePath("prefs"));
    second->UpdateURL = server.Url("/up");
    server.requests.clear();
    second->Execute();
    EXPECT_EQ(second->Result(), UpdateChecker::UpdateWindowAlreadyOpen);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(KvupUpdateWindow::Instance(), window);
    // Return presses the install button; Escape the cancel button.
    dialogs.choiceAnswers = {QStringLiteral("Cancel")};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // A key presses its button as a click seen on screen, which ends a moment later.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(Reaches(window, KvupUpdateWindow::Installing, 2000));
    // Cancelling closes the window, which then deletes itself: it is watched, not polled.
    QPointer<KvupUpdateWindow> open(window);
    StageAtClose closing;
    window->installEventFilter(&closing);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
    EXPECT_EQ(closing.stage, std::optional(KvupUpdateWindow::Cancelled));
}

TEST_F(UpdateWindow, VersionsNewestFirstAndLinksOpenOnlyOnTheWeb)
{
    const QString url = server.Url("/k.zip");
    KvupUpdateWindow* window = Check(json::array({Offer("1.2.9", url, Digest()), Offer("1.2.10", url, Digest()),
                                                  Offer("2.0b3", url, Digest()), Offer("2.0", url, Digest(),
                                                  R"({"ReleaseNotes": "<p>New <a href='https://example.org/n'>notes</a> <a href='file:///etc/passwd'>x</a></p>"})")}));
    ASSERT_NE(window, nullptr);
    QStringList rows;
    for (int i = 0; i < window->pumUpdates->count(); ++i)
        rows << window->pumUpdates->itemText(i);
    EXPECT_EQ(rows, QStringList({"2.0.0", "2.0.0b3", "1.2.10", "1.2.9"}));
    EXPECT_TRUE(window->pumUpdates->isVisibleTo(window));
    EXPECT_EQ(window->lblSecondary->text(),
              QStringLiteral("You have version 1.0.0 and there are multiple updates available. Install one?"));
    emit window->hvNotes->anchorClicked(QUrl("https://example.org/n"));
    emit window->hvNotes->anchorClicked(QUrl("file:///etc/passwd"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/n")});
    EXPECT_TRUE(window->hvNotes->toPlainText().startsWith("New notes"));
}

TEST_F(UpdateWindow, SkippingVersions)
{
    const QString url = server.Url("/k.zip");
    std::shared_ptr<UpdateChecker> checker;
    KvupUpdateWindow* window = Check(json::array({Offer("1.0.1", url, Digest(), R"({"MinimumRequiredVersion": "1.1"})"),
                                                  Offer("1.0.2", url, Digest(), R"({"MinimumRequiredVersion": "1.0"})")}),
                                     &checker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pumUpdates->currentText(), QStringLiteral("1.0.2"));
    window->btnSkipVersion_Action();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(checker->IgnoredVersions(), QStringList{"1.0.2"});
    EXPECT_EQ(window->pumUpdates->count(), 1);
    EXPECT_EQ(window->lblSecondary->text(), QStringLiteral("You have version 1.0.0. Would you like to install version 1.0.1?"));

    window->btnSkipVersion_Action();
    EXPECT_EQ(dialogs.messages,
              QStringList{"You cannot skip versions until you have updated to version 1.1.0 or beyond."});
    EXPECT_EQ(checker->IgnoredVersions(), QStringList{"1.0.2"});
    EXPECT_TRUE(window->isVisible());

    // Skipping the last version records it and closes the window; the program runs on.
    delete window;
    checker.reset();
    KvupUpdateWindow* last = One(url, Digest());
    ASSERT_NE(last, nullptr);
    last->btnSkipVersion_Action();
    EXPECT_FALSE(last->isVisible());
    EXPECT_EQ(quits, 0);
    QTest::qWait(10);
    EXPECT_EQ(KvupUpdateWindow::Existing(), nullptr);
    QFile prefs(QDir(home.path()).filePath("prefs/Kvup_Preferences"));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prefs.readAll().contains("\"1.0.1\""));
}

TEST_F(UpdateWindow, CancelQuitsOnlyForARequiredUpdate)
{
    const QString url = server.Url("/k.zip");
    const struct { bool required; bool quitOnCancel; bool dryRun; int quits; } cases[] = {
        {true, true, false, 1}, {true, false, false, 0}, {true, true, true, 0}, {false, true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.required << c.quitOnCancel << c.dryRun);
        quits = 0;
        const json offers = json::array({Offer("1.0.1", url, Digest(),
                                               c.required ? R"({"MinimumRequiredVersion": "1.0.1"})" : "{}")});
        std::shared_ptr<UpdateChecker> checker;
        KvupUpdateWindow* window = nullptr;
        if (c.dryRun) {
            checker = std::make_shared<UpdateChecker>(QDir(home.path()).filePath("prefs"));
            checker->TestUpdate(QString::fromStdString(offers.dump()));
            window = KvupUpdateWindow::Existing();
        } else {
            window = Check(offers, &checker);
        }
        ASSERT_NE(window, nullptr);
        checker->QuitOnCancelIfRequired = c.quitOnCancel;
        window->btnCancel_Action();
        EXPECT_EQ(window->CurrentStage(), KvupUpdateWindow::Cancelled);
        EXPECT_EQ(quits, c.quits);
        EXPECT_EQ(window->isVisible(), c.quits == 1);
        delete window;
        EXPECT_TRUE(checker->IgnoredVersions().isEmpty());
    }
}

TEST_F(UpdateWindow, ErrorsShownAndProgressScaled)
{
    KvupUpdateWindow* window = One(server.Url("/k.zip"), Digest());
    ASSERT_NE(window, nullptr);
    const struct { qint64 total, received; int maximum, value; } cases[] = {
        {800, 200, 800, 200}, {1999, 5, 1999, 5}, {2000, 1000, 1000, 500}, {2500000, 1000000, 1000, 400}};
    for (const auto& c : cases) {
        window->hsSocket_ReceiveProgress(c.received, c.total);
        EXPECT_EQ(window->pbProgress->maximum(), c.maximum) << c.total;
        EXPECT_EQ(window->pbProgress->value(), c.value) << c.total;
    }
    EXPECT_TRUE(window->tmrTimeout->isActive());
    window->tmrTimeout->stop();
    window->ShowError("   ");
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("An error has occurred."));
    EXPECT_EQ(window->CurrentStage(), KvupUpdateWindow::ShowingError);
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Try Later"));
    EXPECT_FALSE(window->btnOK->isEnabled());
    EXPECT_FALSE(window->btnSkipVersion->isVisibleTo(window));
    window->ShowError(" kept ");
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral(" kept "));
    window->hsSocket_Error(102);
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("An error has occurred.  (102)"));
}

TEST_F(UpdateWindow, DownloadVerifyUnpackAndQuitToInstall)
{
    App app;
    // The digest is compared without regard to letter case.
    KvupUpdateWindow* window = One(server.Url("/k.zip"), Digest().toUpper());
    ASSERT_NE(window, nullptr);
    window->btnOK_Action();
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ReadyToQuit)) << window->lblInstallMessage->text().toStdString();
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("Ready to install"));
    EXPECT_EQ(window->btnOK->text(), QStringLiteral("Quit && Install"));
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(QFileInfo::exists(window->DownloadFile));
    ASSERT_TRUE(window->Initiater);
    const QString unpacked = window->Initiater->ReplacementAppFolder;
    EXPECT_TRUE(unpacked.endsWith("/decompressed/Kelvora-1.0.1"));
    EXPECT_EQ(window->Initiater->ReplacementExecutableName, QStringLiteral("Kelvora"));
    EXPECT_TRUE(QFileInfo::exists(unpacked + "/lib/part.so"));

    window->btnOK_Action();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.UpdateInitiater, window->Initiater);
    // Not installing in a test: cancelling withdraws both references' work.
    window->Cancel();
    EXPECT_FALSE(app.UpdateInitiater);
    delete window;
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

namespace {

QStringList g_logged;
QStringList g_everything;

void KeepUpdaterLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    g_everything << message;
    if (context.category && QByteArray(context.category) == "kvup")
        g_logged << message;
}

} // namespace

TEST_F(UpdateWindow, DownloadFailures)
{
    auto* gone = new TestHttpServer();
    const QString refused = gone->Url("/k.zip");
    delete gone;
    TestHttpServer secure(crypto->Certificate(), crypto->PrivateKey());
    secure.Redirect("/k.zip", server.Url("/plain.zip").toUtf8());
    server.Set("/plain.zip", 200, archive);
    ZipMaker bad;
    bad.Add("app/", {}, ZipMaker::Folder);
    bad.Add("app/../../../escaped.txt", "outside");
    const QByteArray badArchive = bad.Bytes();
    server.Set("/bad.zip", 200, badArchive);
    ZipMaker linked;
    linked.Add("app/", {}, ZipMaker::Folder);
    linked.Add("app/Kelvora", "x");
    linked.Add("app/etc", "/etc", ZipMaker::Link);
    const QByteArray linkArchive = linked.Bytes();
    server.Set("/link.zip", 200, linkArchive);

    const QString absolutePath = QDir(sandbox.path()).filePath("absolute.txt");
    ZipMaker absolute;
    absolute.Add("app/", {}, ZipMaker::Folder);
    absolute.Add("app/Kelvora", "x");
    absolute.Add(absolutePath, "outside");
    const QByteArray absoluteArchive = absolute.Bytes();
    server.Set("/absolute.zip", 200, absoluteArchive);
    const auto md5 = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); };

    // Each message as a whole-text pattern; a download that never starts makes no folder.
    const struct { const char* name; QString url; QByteArray hash; const char* message; bool downloads; } cases[] = {
        {"wrong digest", server.Url("/k.zip"), "0123456789abcdef0123456789abcdef", R"(The downloaded file appears to be corrupted\.)", true},
        {"404", server.Url("/none.zip"), Digest(), R"(An error has occurred\.)", true},
        {"refused", refused, Digest(), R"(An error has occurred\.  \(1\))", true},
        {"https to http", secure.Url("/k.zip"), Digest(), R"(An error has occurred\.  \(\d+\))", true},
        {"parent entry", server.Url("/bad.zip"), md5(badArchive), R"(An error has occurred\.)", true},
        {"absolute entry", server.Url("/absolute.zip"), md5(absoluteArchive), R"(An error has occurred\.)", true},
        {"link entry", server.Url("/link.zip"), md5(linkArchive), R"(An error has occurred\.)", true},
        {"password", QStringLiteral("https://anne:s3cr3t@127.0.0.1:%1/none.zip").arg(secure.Port()), Digest(), R"(An error has occurred\.)", true},
        {"not a plain name", server.Url("/.."), Digest(), R"(An error has occurred\.)", false},
    };
    g_everything.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepUpdaterLog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KvupUpdateWindow* window = One(c.url, c.hash);
        ASSERT_NE(window, nullptr);
        window->btnOK_Action();
        ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ShowingError));
        const QString shown = window->lblInstallMessage->text();
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(c.message))).match(shown).hasMatch())
            << shown.toStdString();
        EXPECT_FALSE(shown.contains("s3cr3t"));
        EXPECT_FALSE(window->Initiater);
        EXPECT_EQ(window->DeleteOnCancel.isEmpty(), !c.downloads);
        const QStringList registered = window->DeleteOnCancel + window->DeleteOnClose;
        window->Cancel();
        delete window;
        for (const QString& item : registered)
            EXPECT_FALSE(QFileInfo::exists(item)) << item.toStdString();
    }
    qInstallMessageHandler(previous);
    EXPECT_FALSE(g_everything.join('\n').contains("s3cr3t"));
    EXPECT_EQ(server.Count("/plain.zip"), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath("escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(absolutePath));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UpdateWindow, QuitAndInstallPutsTheNewVersionInPlaceWhenTheRunEnds)
{
    // A publisher may put the executable inside one folder or at the archive's top; the
    // second one here keeps no modes, as many zip writers do.
    const struct { const char* name; const char* folder; ZipMaker::Kind file; } layouts[] = {
        {"inside one folder", "Kelvora-1.0.1/", ZipMaker::File},
        {"at the top, without modes", "", ZipMaker::Modeless},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // The new version's executable records how it was started.
        const QString record = QDir(sandbox.path()).filePath("record.txt");
        QFile::remove(record);
        const QString top = QString::fromLatin1(layout.folder);
        ZipMaker zip;
        if (!top.isEmpty())
            zip.Add(top, {}, ZipMaker::Folder);
        zip.Add(top + "Kelvora", Recorder("new", record), layout.file);
        zip.Add(top + "lib/", {}, ZipMaker::Folder);
        zip.Add(top + "lib/part.so", "part", layout.file);
        const QByteArray bytes = zip.Bytes();
        server.Set("/new.zip", 200, bytes);
        // The running program is the sandbox's, with a process that has already ended.
        SetCurrentProgram({EndedProcessId(), QDir(programFolder).filePath("Kelvora")});
        KvupUpdateWindow::QuitFunction = [this] {
            ++quits;
            QApplication::closeAllWindows();
        };
        quits = 0;
        {
            App app;
            KvupUpdateWindow* window = One(server.Url("/new.zip"), QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
            ASSERT_NE(window, nullptr);
            window->btnOK_Action();
            ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ReadyToQuit)) << window->lblInstallMessage->text().toStdString();
            window->btnOK_Action();
            EXPECT_EQ(quits, 1);
            // The end of the run deletes the closed window; the application object still holds the installer.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(KvupUpdateWindow::Existing(), nullptr);
            ASSERT_TRUE(app.UpdateInitiater);
            QTest::qWait(300);
            EXPECT_FALSE(QFileInfo::exists(record));
        }
        // The new version writes its line in more than one piece: wait for the whole line.
        const auto recorded = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
        };
        ASSERT_TRUE(QTest::qWaitFor(recorded, 15000));
        QFile started(record);
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        EXPECT_EQ(started.readAll(), QByteArray("new [--kvup-success] [1.0]\n"));
        EXPECT_EQ(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                  QStringList({"Kelvora", "lib"}));
        QFile part(QDir(programFolder).filePath("lib/part.so"));
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        EXPECT_EQ(part.readAll(), QByteArray("part"));
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(UpdateWindow, ArchivesRefusedBeforeReadyToInstallSayWhy)
{
    // No executable where a publisher puts it; and a bomb: 2 GiB of zeros in 2 MB that
    // claims to hold a thousand bytes, stopped while it unpacks.
    ZipMaker elsewhere;
    elsewhere.Add("Kelvora-1.0.1/", {}, ZipMaker::Folder);
    elsewhere.Add("Kelvora-1.0.1/bin/", {}, ZipMaker::Folder);
    elsewhere.Add("Kelvora-1.0.1/bin/Kelvora", "#!/bin/sh\n");
    ZipMaker bomb;
    bomb.Add("Kelvora-1.0.1/", {}, ZipMaker::Folder);
    bomb.Add("Kelvora-1.0.1/Kelvora", "#!/bin/sh\n");
    bomb.AddZeros("Kelvora-1.0.1/data.bin", qint64(2) << 30, 1000);
    // What the refused archive unpacked stays until the window goes only when it is not a bomb.
    const struct { const char* name; QByteArray bytes; QString message; bool unpackedStays; } cases[] = {
        {"executable too deep", elsewhere.Bytes(),
         "The downloaded file holds no Kelvora, neither at its top nor inside one folder.", true},
        {"bomb", bomb.Bytes(),
         "The downloaded file would unpack to more than 1024 MB, or to more than 100 times its own size.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set("/refused.zip", 200, c.bytes);
        KvupUpdateWindow* window = One(server.Url("/refused.zip"), QCryptographicHash::hash(c.bytes, QCryptographicHash::Md5).toHex());
        ASSERT_NE(window, nullptr);
        window->btnOK_Action();
        ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ShowingError, 30000));
        EXPECT_EQ(window->lblInstallMessage->text(), c.message);
        EXPECT_FALSE(window->Initiater);
        EXPECT_FALSE(window->btnOK->isEnabled());
        EXPECT_EQ(window->btnOK->text(), QStringLiteral("Install Update"));
        const QString unpacked = QDir(QFileInfo(window->DownloadFile).absolutePath()).filePath("decompressed");
        EXPECT_EQ(QFileInfo::exists(unpacked), c.unpackedStays);
        window->Cancel();
        delete window;
        EXPECT_FALSE(QFileInfo::exists(unpacked));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UpdateWindow, PictureColumnOnlyWithAPictureAndNothingOverlaps)
{
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    server.Set("/pic.png", 200, png);
    const QString url = server.Url("/k.zip");
    const std::string withPicture = R"({"UseTransparency": false, "ImageURL": ")" + server.Url("/pic.png").toStdString() + "\"}";

    const struct { const char* name; json offers; int textLeft; bool painted; } cases[] = {
        {"one version, no picture", json::array({Offer("1.0.1", url, Digest())}), 20, false},
        {"two versions, no picture", json::array({Offer("1.0.1", url, Digest()), Offer("1.0.2", url, Digest())}), 20, false},
        {"two versions and a picture",
         json::array({Offer("1.0.1", url, Digest(), withPicture.c_str()), Offer("1.0.2", url, Digest(), withPicture.c_str())}),
         149, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KvupUpdateWindow* window = Check(c.offers);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The texts and the notes start where the column leaves room, and end at the same right margin.
        for (QWidget* text : {static_cast<QWidget*>(window->lblMain), static_cast<QWidget*>(window->lblSecondary),
                              static_cast<QWidget*>(window->Label1), static_cast<QWidget*>(window->hvNotes)}) {
            EXPECT_EQ(text->geometry().left(), c.textLeft) << text->objectName().toStdString();
        }
        EXPECT_EQ(window->hvNotes->geometry().right(), 639);
        // No two shown controls overlap, at the choice and while installing.
        for (bool installing : {false, true}) {
            if (installing) {
                window->pbProgress->show();
                window->lblInstallMessage->show();
            }
            const QList<QWidget*> shown = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* a : shown) {
                for (QWidget* b : shown) {
                    EXPECT_TRUE(a == b || !a->isVisible() || !b->isVisible() || !a->geometry().intersects(b->geometry()))
                        << a->objectName().toStdString() << " over " << b->objectName().toStdString();
                }
            }
        }
        // The picture's square holds the picture, or nothing but the window's background.
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(shot.pixelColor(74, 74) == QColor(Qt::red), c.painted);
        window->Cancel();
        delete window;
    }
}

TEST_F(UpdateWindow, WrongDigestWritesTheTwoLogLines)
{
    KvupUpdateWindow* window = One(server.Url("/k.zip"), "0123456789ABCDEF0123456789ABCDEF");
    ASSERT_NE(window, nullptr);
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepUpdaterLog);
    window->btnOK_Action();
    const bool shown = Reaches(window, KvupUpdateWindow::ShowingError);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(shown);
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("The downloaded file appears to be corrupted."));
    EXPECT_EQ(g_logged, QStringList({QString::fromLatin1(Digest()) + " " + window->DownloadFile,
                                     "0123456789ABCDEF0123456789ABCDEF"}));
}

TEST_F(UpdateWindow, PaymentQuestionAndDryRun)
{
    KvupUpdateWindow* window = One(server.Url("/k.zip"), Digest(), R"({"RequiresPayment": true})");
    ASSERT_NE(window, nullptr);
    server.requests.clear();
    dialogs.choiceAnswers = {QStringLiteral("Cancel")};
    window->btnOK_Action();
    EXPECT_EQ(dialogs.messages, QStringList{"This update is not free and will require payment. Proceed anyway?"});
    EXPECT_EQ(dialogs.choiceCaptions.value(0).value(0), QStringLiteral("Proceed"));
    EXPECT_EQ(window->CurrentStage(), KvupUpdateWindow::Choosing);
    EXPECT_TRUE(server.requests.isEmpty());
    dialogs.choiceAnswers = {QStringLiteral("Proceed")};
    window->btnOK_Action();
    ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ReadyToQuit));
    window->Cancel();
    delete window;

    auto checker = std::make_shared<UpdateChecker>(QDir(home.path()).filePath("prefs"));
    server.requests.clear();
    checker->TestUpdate(QString::fromStdString(json::array({Offer("1.0.1", server.Url("/k.zip"), Digest())}).dump()));
    KvupUpdateWindow* dry = KvupUpdateWindow::Existing();
    ASSERT_NE(dry, nullptr);
    dry->btnOK_Action();
    EXPECT_EQ(dry->lblInstallMessage->text(), QStringLiteral("(Dry run, not really installing)"));
    EXPECT_EQ(dry->CurrentStage(), KvupUpdateWindow::Installing);
    EXPECT_FALSE(dry->tmrTimeout->isActive());
    EXPECT_TRUE(dry->DeleteOnCancel.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
    dry->btnCancel_Action();
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateWindow, StallTimesOutAndCancelRemovesTheDownload)
{
    TestHttpServer::Response slow;
    slow.body = archive + QByteArray(5000, 'z');
    slow.stallAfterBytes = 100;
    server.Set("/slow.zip", slow);
    KvupUpdateWindow* window = One(server.Url("/slow.zip"), Digest());
    ASSERT_NE(window, nullptr);
    window->btnOK_Action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pbProgress->value() > 0; }, 5000));
    const QString folder = window->DeleteOnCancel.value(0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(Reaches(window, KvupUpdateWindow::ShowingError, 8000));
    EXPECT_EQ(window->lblInstallMessage->text(), QStringLiteral("The operation has timed out."));
    delete window;

    KvupUpdateWindow* again = One(server.Url("/slow.zip"), Digest());
    ASSERT_NE(again, nullptr);
    again->btnOK_Action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->pbProgress->value() > 0; }, 5000));
    const QString second = again->DeleteOnCancel.value(0);
    again->btnCancel_Action();
    QTest::qWait(10);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(KvupUpdateWindow::Existing(), nullptr);
}
