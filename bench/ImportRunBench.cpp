// Imports a 100,000-line statement into a fresh SQLite book through the import page
// (offscreen, dialogs recorded): about 40 % of the lines posted by type, 40 % by payee
// rules and 20 % left parked. Then imports the same file again (every line known).
// Goal: a whole import at 50,000 lines per second or more.
#include "BenchBook.h"
#include "SourcePaths.h"
#include "app/Common.h"
#include "app/KVUtils.h"
#include "app/mavaFolders.h"
#include "db/DBAccounts.h"
#include "db/DBImpFilters.h"
#include "db/imDB.h"
#include "import/TOFXIn.h"
#include "controls/TypedListGrid.h"
#include "import/ccImportOFX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kLines = 100000;

// Answers every dialog without showing it, and counts the messages.
class QuietDialogs final : public KVUtils::DialogHandler
{
public:
    void Message(const QString&, const QString&) override { ++messages; }
    QString YesNo(const QString&, const QString&) override { return QStringLiteral("N"); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    int messages = 0;
};

QString WriteStatement(const QDir& dir)
{
    const char* ruled[] = {"TESCO STORES", "SHELL GARAGE", "BRITISH GAS", "COUNCIL TAX"};
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n"
                      "<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>GBP\r\n<BANKACCTFROM>\r\n<BANKID>\r\n<ACCTID>BANK\r\n"
                      "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    for (int i = 0; i < kLines; ++i) {
        const int kind = i % 5;
        const QByteArray type = kind == 0 ? "FEE" : kind == 1 ? "INT" : "DEBIT";
        const QByteArray payee = kind == 0 ? "BANK FEE" : kind == 1 ? "INTEREST"
                               : kind == 4 ? "SHOP " + QByteArray::number(i) : QByteArray(ruled[i % 4]);
        text += "<STMTTRN>\r\n<TRNTYPE>" + type + "\r\n<DTPOSTED>2024" + QByteArray::number(101 + (i / 28) % 12 * 100 + i % 28)
                    .rightJustified(4, '0') + "\r\n<TRNAMT>" + (kind == 1 ? "" : "-") + QByteArray::number(1 + i % 97)
                + ".25\r\n<FITID>" + QByteArray::number(50000000 + i) + "\r\n<NAME>" + payee + "\r\n</STMTTRN>\r\n";
    }
    text += "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    const QString path = dir.filePath(QStringLiteral("statement.ofx"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

void Run(ccImportOFX& page, const QString& file, const char* label)
{
    QElapsedTimer clock;
    clock.start();
    TOFXIn reader;
    reader.Filename(file);
    const double reading = clock.nsecsElapsed() / 1e6;
    clock.restart();
    page.ImportOFX({file});
    const double whole = clock.nsecsElapsed() / 1e6;
    clock.restart();
    page.Update();
    const double rebuild = clock.nsecsElapsed() / 1e6;
    std::printf("%-8s reading %7.1f ms  database %8.1f ms  page rebuild %7.1f ms  whole import %8.1f ms  "
                "%8.0f lines/s%s\n",
                label, reading, whole - reading - rebuild, rebuild, whole, kLines / (whole / 1000),
                kLines / (whole / 1000) >= 50000 ? "" : "  (goal 50,000 lines/s)");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchBook::Home home;
    Common::folderJSON = QDir(home.path()).filePath(QStringLiteral("json"));
    QDir().mkpath(Common::folderJSON);
    QuietDialogs dialogs;
    KVUtils::SetDialogHandler(&dialogs);
    {
        QFile map(QDir(Common::folderJSON).filePath(QStringLiteral("TransTypes.json")));
        if (map.open(QIODevice::WriteOnly))
            map.write(R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "CHARGES"}, {"TranType": "INT", "ToAccount": "INTEREST"}]}})");
    }
    if (BenchBook::OpenBook(QStringLiteral("ImportBench")).isEmpty())
        return 1;
    for (const char* id : {"BANK", "CHARGES", "INTEREST", "GROCERIES", "MOTOR", "HEAT", "RATES"}) {
        DBAccounts account;
        account.acctID = QString::fromLatin1(id);
        account.acName = account.acctID;
        account.acType = QString::fromLatin1(id) == u"BANK" ? QStringLiteral("B") : QStringLiteral("E");
        account.SaveData();
    }
    const char* rules[][2] = {{"TESCO", "GROCERIES"}, {"SHELL", "MOTOR"}, {"BRITISH GAS", "HEAT"}, {"COUNCIL", "RATES"}};
    for (const auto& r : rules) {
        DBImpFilters rule;
        rule.OriginAcct = QStringLiteral("BANK");
        rule.FilterText = QString::fromLatin1(r[0]);
        rule.PostTo = QString::fromLatin1(r[1]);
        rule.SaveData();
    }
    const QString file = WriteStatement(QDir(home.path()));
    ccImportOFX page;
    std::printf("Import of a %d-line statement into a fresh SQLite book\n", kLines);
    Run(page, file, "first");
    Run(page, file, "again");
    std::printf("parked lines: %d, messages: %d\n", page.lbI1->rowCount() + page.lbI->rowCount(), dialogs.messages);
    KVUtils::SetDialogHandler(nullptr);
    imDB::db->Close();
    return 0;
}
