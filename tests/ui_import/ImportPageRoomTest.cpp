// The import page importing long statements where the system refuses room part way: each
// import runs in a child process whose address space is limited, from the reading of the file
// to the lists filled after. Every child ends by itself, and what the page tells is what the
// book holds.
#include "support/ChildBook.h"
#include "support/ImportBook.h"
#include "support/InChild.h"
#include "support/LongStatement.h"

#include "controls/list/TypedListGrid.h"
#include "core/Common.h"
#include "db/imDB.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <cstdio>
#include <sys/resource.h>

namespace {

using ImportPageRoom = ImportBook;

// A 100,000-record QIF statement whose every record names its own payee, and a 100,000-line OFX
// one without identifiers, imported through the page into a book in a file, each in a child
// whose address space is limited at every 20 MB from 80 to 420 MB past what it holds with its
// book and page open; and a QIF statement of 300,000 records of a date and an amount alone,
// whose lines take more than its size tells, at every 2 MB from 80 to 120 MB. Each import ends
// with every line in the book and both lists counting them, or refused in words naming its file
// with nothing in the book; no error is told for lines that are in the book.
TEST_P(ImportPageRoom, EachImportIsListedWholeOrRefusedInWordsNamingItsFile)
{
    if (!kAddressSpaceLimits)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    constexpr int kLines = 100000;
    const QString qif = QDir(home.path()).filePath("payees.qif");
    const QString ofx = QDir(home.path()).filePath("unkeyed.ofx");
    const QString dense = QDir(home.path()).filePath("dense.qif");
    ASSERT_TRUE(LongStatement::WriteOver(qif, LongStatement::QIFOfPayees(kLines)));
    ASSERT_TRUE(LongStatement::WriteOver(ofx, LongStatement::OFXOfLines(kLines, false)));
    QByteArray records = "!Type:Bank\n";
    for (int i = 0; i < 3 * kLines; ++i)
        records += "D01/02/2024\nT" + QByteArray::number(1 + i % 9) + "\n^\n";
    ASSERT_TRUE(LongStatement::WriteOver(dense, records));
    Common::folderJSON = QDir(home.path()).filePath("json");
    QDir().mkpath(Common::folderJSON);
    ASSERT_TRUE(LongStatement::WriteOver(QDir(Common::folderJSON).filePath("TransTypes.json"),
                                         R"({"FileInfo": {"FileName": "TransTypes", "Copyright": )"
                                         R"("Copyright © Aldric Software 2025"}, "Body": {"Transfers": []}})"));
    int listed = 0;
    int refused = 0;
    for (const QString& path : {qif, ofx, dense}) {
        const QString name = QFileInfo(path).fileName();
        const int lines = path == dense ? 3 * kLines : kLines;
        for (int mb = 80; mb <= (path == dense ? 120 : 420); mb += path == dense ? 2 : 20) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 MB past what the page holds").arg(name).arg(mb).toStdString());
            const ChildEnd end = InChild([&] {
                if (!OpenTheBookInChild())
                    return QByteArray("the book did not open");
                ccImportOFX page;
                Show(page);
                dialogs->messages.clear();
                const qint64 held = ProcessFigure("VmSize");
                if (held <= 0 || !LimitAddressSpace(held, quint64(mb) << 20))
                    return QByteArray("no limit set");
                if (path.endsWith(".qif"))
                    page.ImportQIF({path});
                else
                    page.ImportOFX({path});
                QApplication::processEvents();
                const QStringList told = {page.lblNum1->text(), page.lblNum2->text(),
                                          QString::number(page.lbI1->ListCount())};
                LimitAddressSpace(0, RLIM_INFINITY);
                return (told + dialogs->messages).join('\n').toUtf8();
            });
            ASSERT_TRUE(end.Normal()) << end.Described().toStdString();
            const qint64 inBook = Count("SELECT COUNT(*) FROM ImpTrans");
            const QStringList told = QString::fromUtf8(end.told).split('\n');
            ASSERT_GE(told.size(), 3) << end.told.toStdString();
            std::printf("%s, %d MB past what the page holds: %s\n", qPrintable(name), mb,
                        inBook > 0 ? "listed" : qPrintable(told.value(3).section(u':', 1).left(60)));
            if (inBook > 0) {
                ++listed;
                EXPECT_EQ(inBook, lines);
                EXPECT_EQ(told, QStringList({"0", QLocale(QLocale::English).toString(lines), QString::number(lines)}))
                    << "lines in the book";
            } else {
                ++refused;
                ASSERT_EQ(told.size(), 4) << end.told.toStdString();
                EXPECT_TRUE(told[3].startsWith(name + QStringLiteral(": "))) << told[3].toStdString();
                EXPECT_TRUE(told[3].endsWith(QStringLiteral("Nothing was imported."))) << told[3].toStdString();
            }
            imDB::db->SQLExecute("DELETE FROM ImpTrans");
        }
    }
    // The limits reach from imports refused to imports listed whole.
    EXPECT_GT(listed, 0);
    EXPECT_GT(refused, 0);
    Common::folderJSON.clear();
}

// On a server the book's pages are the server's: a book in a file is where the program's room runs out.
INSTANTIATE_TEST_SUITE_P(AFile, ImportPageRoom, ::testing::Values(1), EngineName);

} // namespace
