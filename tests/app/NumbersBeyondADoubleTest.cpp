// Every control file of the program, each through its own reader: a number that no double holds
// (1e400, a whole number of 400 digits, 1e-400) is valid JSON, and is told in the one message by its key
// and as written, never as a file that cannot be read; nothing is taken from it and the file
// stays as it was.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"

#include "core/AldricPrefs.h"
#include "db/DBHandling.h"
#include "import/OFXFilters.h"
#include "posting/ChangedAccounts.h"
#include "posting/DefaultAccounts.h"
#include "posting/SDayBook.h"
#include "posting/V_Rates.h"
#include "posting/YearInfo.h"
#include "print/JSONPrint.h"
#include "updater/Kvup.h"
#include "updater/UpdateChecker.h"

#include <QDirIterator>
#include <QFile>
#include <functional>

namespace {

class NumbersBeyondADouble : public AppTestEnv
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        // The updater's settings lie in the bundle: a copy of it that the test may change.
        QDirIterator it(BuiltResources(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(Bundle()).filePath(QDir(BuiltResources()).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        mavaFolders::SetResourcesFolder(Bundle());
        QDir().mkpath(Files());
        QDir().mkpath(UserFolder());
    }

    QString Bundle() const { return QDir(home.path()).filePath("bundle"); }
    QString Files() const { return QDir(home.path()).filePath("files"); }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    DialogRecorder dialogs;
};

// A value as the one message shows it: a long one cut, as every value is.
QString Shown(const QString& written)
{
    return written.size() > 60 ? written.left(59) + QChar(0x2026) : written;
}

} // namespace

TEST_F(NumbersBeyondADouble, AreToldByKeyAsWrittenInEveryControlFileAndNothingIsTakenFromThem)
{
    struct Case
    {
        const char* name;
        QString path;          // where the reader finds the file
        QString seed;          // the bundle's file the number is written into; none: `text` is the whole file
        QByteArray seeded;     // the text of the seed that the number replaces
        QByteArray text;       // what stands there instead, %1 the number
        QString message;       // %1 the value as written
        std::function<bool()> read;   // reads the file; true when nothing was taken from the number
        QString shown = "%1";         // the value the message names, %1 the number
        QString tinyMessage = {};     // for a number too small for a double, when the reader judges its digits otherwise
    };
    const QString base = QDir(Bundle()).filePath("Base");
    const QString files = Files();
    const auto at = [&files](const char* name) { return QDir(files).filePath(QString::fromLatin1(name)); };
    const Case cases[] = {
        {"VAT rates", at("VATRates.json"), base + "/VATRates.json", R"("Percentage": 20)", R"("Percentage": %1)",
         "VATRates.json: Percentage %1 is not a number from -10000 to 10000.",
         [&] {
             V_Rates rates;
             rates.InFile(at("VATRates.json"));
             return rates.DamagedRates == QVector<qsizetype>{0} && !rates.SaveData();
         },
         "%1", "VATRates.json: Percentage %1 is not a number of six decimals at most."},
        {"year start", at("YearStart.json"), base + "/YearStart.json", R"("StartMonth": 4)", R"("StartMonth": %1)",
         "YearStart.json: StartMonth %1 is not a month from 1 to 12.",
         [&] {
             YearInfo year;
             year.InFile(at("YearStart.json"));
             return !year.Start.isValid();
         }},
        {"default accounts", at("DefaultAccounts.json"), base + "/DefaultAccounts.json", R"("AcctID": "BANK")",
         R"("AcctID": %1)", "DefaultAccounts.json: AcctID %1 is not a text.",
         [&] {
             DefaultAccounts accounts;
             accounts.InFile(at("DefaultAccounts.json"));
             return !accounts.Account.isEmpty()
                    && std::none_of(accounts.Account.cbegin(), accounts.Account.cend(),
                                    [](const auto& a) { return a.type == "B"; });
         }},
        {"account changes", at("AccountChanges.json"), base + "/AccountChanges.json", R"("Add": [])",
         R"("Add": [{"AcctID": "TRAVEL", "AccountType": "E", "AcName": "Travel", "OpBal": %1}])",
         "AccountChanges.json: OpBal %1 is not an amount from -999999999999.99 to 999999999999.99.",
         [&] {
             ChangedAccounts changes;
             changes.InFile(at("AccountChanges.json"));
             return changes.AddList.isEmpty();
         }},
        // The seed maps two types to BANKCHARGES: each entry refused is told, in one message.
        {"transaction types", at("TransTypes.json"), base + "/TransTypes.json", R"("ToAccount": "BANKCHARGES")",
         R"("ToAccount": %1)",
         "TransTypes.json: the entry for \"FEE\" (number 1 in \"Transfers\"): ToAccount %1 is not a text.\n"
         "TransTypes.json: the entry for \"SRVCHG\" (number 2 in \"Transfers\"): ToAccount %1 is not a text.",
         [&] {
             OFXFilters filters;
             filters.InFile(at("TransTypes.json"));
             return filters.GetPostAccount("FEE").isEmpty() && filters.GetPostAccount("INT") == "BANKINTEREST";
         }},
        {"database choice", at("DBHandling.json"), base + "/DBHandling.json", R"("Port": 0)", R"("Port": %1)",
         "DBHandling.json: the sqlite login (number 1 in \"Logins\"): Port %1 is not a port number from 0 to 65535.",
         [&] {
             DBHandling handling;
             handling.InFile(at("DBHandling.json"));
             return handling.Handler().dbType.isEmpty();
         }},
        {"daybook definition", at("Shop.json"), base + "/SalesDaybook/skel.json", R"("Percentage": 100)",
         R"("Percentage": %1)", "Shop.json: Percentage %1 is not a number from -10000 to 10000.",
         [&] {
             SDayBook definition;
             return !definition.Load(files, "Shop") && definition.Posting.isEmpty();
         },
         "%1", "Shop.json: Percentage %1 is not a number of six decimals at most."},
        {"print layout", at("PrintLedger.json"), base + "/PrintControl/PrintLedger.json", R"("Top": 10)",
         R"("Top": %1)", "PrintLedger.json: DocInfo.Top %1 is not a whole number of millimetres from 0 to 210.",
         [&] { return JSONPrint().ReadLayout(at("PrintLedger.json")) == nullptr; }},
        {"preferences", QDir(UserFolder()).filePath("Kelvora.prefs"), QString(), QByteArray(),
         R"({"Kelvora": {"Main": {"Top": %1, "Left": 12}}})", "Kelvora.prefs: Main.Top %1 is not a whole number.",
         [] {
             AldricPrefs prefs;
             return prefs.IntegerValue("Main", "Top", -7) == -7 && prefs.IntegerValue("Main", "Left", 0) == 12;
         }},
        {"updater settings", QDir(Bundle()).filePath("Updater/Kvup.json"), QDir(Bundle()).filePath("Updater/Kvup.json"),
         R"("UpdateURL": "")", R"("UpdateURL": %1)", "Kvup.json: UpdateURL %1 is not a text.",
         [] { return Kvup::SettingUpdateURL().isEmpty(); }},
        {"updater preferences", at("Kvup_Preferences"), QString(), QByteArray(), R"({"IgnoreVersionsPref": ["1.0", %1]})",
         "Kvup_Preferences: IgnoreVersionsPref %1 is not a list of texts.",
         [&] { return Kvup::UpdateChecker(files).IgnoredVersions().isEmpty(); }, R"(["1.0",%1])"},
    };
    const QString digits = "1" + QString(400, u'0');
    const QStringList numbers{"1e400", "-1E+400", "2.5e999999", digits, "-" + digits, digits + ".5e-3"};
    // Too small for a double: read alone, each would be 0.
    const QStringList tiny{"1e-400", "0." + QString(399, u'0') + "1", "-4e-324"};

    for (const Case& c : cases) {
        const QByteArray seed = c.seed.isEmpty() ? QByteArray() : Bytes(c.seed);
        ASSERT_TRUE(c.seed.isEmpty() || seed.contains(c.seeded)) << c.name;
        for (const QString& number : numbers + tiny) {
            const QString message = tiny.contains(number) && !c.tinyMessage.isEmpty() ? c.tinyMessage : c.message;
            SCOPED_TRACE(std::string(c.name) + " " + number.left(12).toStdString());
            const QByteArray text = QString::fromUtf8(c.text).arg(number).toUtf8();
            const QByteArray written = c.seed.isEmpty() ? text : QByteArray(seed).replace(c.seeded, text);
            QFile out(c.path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(written);
            out.close();

            dialogs.messages.clear();
            EXPECT_TRUE(c.read());
            ASSERT_FALSE(dialogs.messages.isEmpty());
            EXPECT_EQ(dialogs.messages.front(), message.arg(Shown(c.shown.arg(number))));
            EXPECT_EQ(Bytes(c.path), written);
        }
    }
}
