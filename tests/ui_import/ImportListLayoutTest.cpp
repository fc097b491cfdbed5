// The import page's lists laid out at the page's size with long texts and large amounts:
// figures, dates and account codes show whole, and payees before the other texts, before and
// after a posting is picked. The known lines' posting pop-up, as wide as the chart's widest
// account, gives way short of room and stays in view, its pick whole in its tool tip.
#include "support/ImportBook.h"

#include "support/ListFitCheck.h"
#include "support/LongStatement.h"

#include "core/Common.h"
#include "core/ShownText.h"
#include "controls/ColumnFitting.h"
#include "controls/OKCancel.h"
#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/import/ccFilters.h"
#include "ui/import/ccImportOFX.h"
#include "ui/import/wGetAccount.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

QByteArray Line(const char* type, const char* date, const char* amount, const char* fitid, const char* payee,
                const char* reference)
{
    return QByteArray("<STMTTRN><TRNTYPE>") + type + "<DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>" + fitid
           + "<REFNUM>" + reference + "<NAME>" + payee + "</STMTTRN>";
}

QByteArray Statement(const QByteArray& account, const QByteArray& lines)
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID><ACCTID>"
           + account + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + lines
           + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// Lines no rule knows, with the widest figures a book shows and long references.
const QByteArray kLines =
    Line("DIRECTDEBIT", "20241130", "-99999999.99", "202411300000012345678901", "PAYPAL *MARKETPLACE EUROPE SARL ET CIE",
         "DD-2024-11-000987654321")
    + Line("CREDIT", "20241201", "88888888.88", "202412010000098765432109", "Wholesale Garden Supplies Limited",
           "INV-000012345-REMITTANCE")
    + Line("REPEATPMT", "20241202", "-1234567.89", "202412020000011111111111", "Northern Electricity Distribution plc",
           "SO 4471 QUARTERLY")
    + Line("POS", "20241203", "-7.5", "202412030000022222222222", "CAFE", "1");

class ImportListLayout : public ImportBook
{
protected:
    void SetUp() override
    {
        ImportBook::SetUp();
        Common::folderJSON = QDir(home.path()).filePath("json");
        QDir().mkpath(Common::folderJSON);
        File(QStringLiteral("json/TransTypes.json"),
             R"({"FileInfo": {"FileName": "TransTypes", "Copyright": "Copyright © Aldric Software 2025"},
                 "Body": {"Transfers": [{"TranType": "FEE", "ToAccount": "RENT"}]}})");
        AddAccount("SUBSCRIPTIONS", "E");
        AddAccount("EQUIPMENTLEASE", "L");
    }
    void TearDown() override
    {
        Common::folderJSON.clear();
        ImportBook::TearDown();
    }

    QString File(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
};

// Dates, bank-or-credit, amounts and postings show whole; account ids, FITIDs, types and
// references at least their first characters, and the payees whole where the room allows.
const QVector<int> kWholeImport{0, 3, 7, 8};
const QVector<int> kCodes{1, 2, 4, 5};
const QVector<int> kPayee{6};

// The list's view starts at its date, and the amount lies inside it, the codes between giving
// way as far as it takes.
void ExpectAmountInView(const char* name, const SpecialListbox* list, int column = 7)
{
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << name;
    const int left = list->columnViewportPosition(column);
    EXPECT_GE(left, 0) << name << " column " << column;
    EXPECT_LE(left + list->columnWidth(column), list->viewport()->width()) << name << " column " << column;
}

// The known lines' posting pop-up: each pick whole, or cut with the pick whole in its tool tip.
void ExpectPicksRead(const char* name, const SpecialListbox* list)
{
    for (int r = 0; r < list->ListCount(); ++r) {
        const QString pick = list->Cell(r, 8);
        if (list->FittedShown(r, 8) != pick) {
            EXPECT_EQ(list->model()->index(r, 8).data(Qt::ToolTipRole).toString(), ShownText::ToolTip(pick))
                << name << " row " << r;
        }
    }
}

TEST_P(ImportListLayout, EmptyListsShowTheTitlesOfTheirDatesAndAmountsWhole)
{
    ccImportOFX page;
    page.resize(420, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (auto [list, heading] : {std::pair{page.lbI, page.lbIH}, std::pair{page.lbI1, page.lbIH1}}) {
        page.TabPanel1->setCurrentWidget(list->parentWidget());
        QTest::qWait(20);
        ASSERT_EQ(list->ListCount(), 0);
        ExpectTitlesWhole(qPrintable(list->objectName()), list, heading, {0, 7});
    }
}

TEST_P(ImportListLayout, FiguresCodesAndPayeesShowWholeBeforeAndAfterAPick)
{
    ccImportOFX page;
    page.ImportOFX({File("business.ofx", Statement("GB29NWBK60161331926819", kLines)),
                    File("bank.ofx", Statement("BANK", kLines))});
    ASSERT_EQ(page.lbI->ListCount(), 4);
    ASSERT_EQ(page.lbI1->ListCount(), 4);
    page.show();   // the page's own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // At the page's own size the texts and codes give way so that the amounts stay in view.
    page.TabPanel1->setCurrentWidget(page.lbI->parentWidget());
    QTest::qWait(20);
    ExpectColumnsFit("unknown accounts", page.lbI, kWholeImport);
    ExpectAmountInView("unknown accounts", page.lbI);
    SaveListShot(&page, "import-unknown");

    page.TabPanel1->setCurrentWidget(page.lbI1->parentWidget());
    QTest::qWait(20);
    const QVector<int> knownWhole{0, 3, 7, 9};
    ExpectColumnsFit("known accounts", page.lbI1, knownWhole);
    for (const int column : {7, 8})
        ExpectAmountInView("known accounts", page.lbI1, column);

    // A pick on a known line refits the list as it stands: nothing is squeezed to a share.
    page.lbI1->CellPopupValue(0, 8, "EQUIPMENTLEASE");
    page.lbI1_CellPopUpChanged(0, 8, "EQUIPMENTLEASE", "");
    QTest::qWait(20);
    EXPECT_EQ(page.lbI1->CellValueAsString(0, 8), "EQUIPMENTLEASE");
    ExpectColumnsFit("known accounts after a pick", page.lbI1, knownWhole);
    ExpectPicksRead("known accounts after a pick", page.lbI1);
    for (const int column : {7, 8})
        ExpectAmountInView("known accounts after a pick", page.lbI1, column);
    SaveListShot(&page, "import-known-after-pick");

    // Narrower than the page: figures still whole, the list scrolls, its view at its date.
    page.resize(420, 300);
    QTest::qWait(20);
    ExpectColumnsFit("known accounts, narrow", page.lbI1, knownWhole);
    ExpectPicksRead("known accounts, narrow", page.lbI1);
    SaveListShot(&page, "import-known-narrow");
    EXPECT_GT(page.lbI1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.lbI1->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();

    // Wide enough, the payees, account ids and picks show whole.
    page.resize(1400, 400);
    QTest::qWait(20);
    ExpectColumnsFit("known accounts, wide", page.lbI1, kWholeImport + QVector<int>{1, 9});
    page.TabPanel1->setCurrentWidget(page.lbI->parentWidget());
    QTest::qWait(20);
    ExpectColumnsFit("unknown accounts, wide", page.lbI, kWholeImport + QVector<int>{1}, kPayee, kCodes);
}

TEST_P(ImportListLayout, AListOutOfSightAsItIsFilledIsFittedToItsRowsAsItComesIntoView)
{
    // Most lines on an account the chart does not hold: the page shows the "Unknown" list, and
    // the Known one, whose line has the widest figure, takes its rows' widths once chosen.
    ccImportOFX page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.ImportOFX({File("business.ofx", Statement("GB29NWBK60161331926819", kLines)),
                    File("bank.ofx", Statement("BANK", kLines.left(kLines.indexOf("</STMTTRN>") + 10)))});
    ASSERT_EQ(page.lbI->ListCount(), 4);
    ASSERT_EQ(page.lbI1->ListCount(), 1);
    ASSERT_EQ(page.TabPanel1->currentIndex(), 0);
    ExpectColumnsFit("unknown accounts", page.lbI, kWholeImport);
    page.TabPanel1->setCurrentWidget(page.lbI1->parentWidget());
    QTest::qWait(20);
    ExpectColumnsFit("known accounts", page.lbI1, {0, 3, 7, 9});
    for (const int column : {7, 8})
        ExpectAmountInView("known accounts", page.lbI1, column);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

// Beside a statement of 20,000 lines, SAVINGS' lines at the top and one line of
// CURRENTACCOUNT1 far down, where a list measured from the rows in view and a spread of the
// others would not look: wherever the Known list is as wide as its readable least, every
// account shows whole or by its first 8 characters and its last 4 ("CURRENTA…UNT1"), never by
// its end alone nor by fewer of its first characters.
TEST_P(ImportListLayout, AnAccountOfOneLineAmongManyShowsByItsCharacters)
{
    AddAccount("SAVINGS", "B");
    AddAccount("CURRENTACCOUNT1", "B");
    ccImportOFX page;
    page.ImportOFX({File("bank.ofx", LongStatement::OFXOfLines(20000)),
                    File("savings.ofx", Statement("SAVINGS", Line("CREDIT", "20240201", "12.5", "S1", "AAA INTEREST", "")
                                                               + Line("CREDIT", "20240202", "13.5", "S2", "AAA INTEREST", ""))),
                    File("current.ofx", Statement("CURRENTACCOUNT1", Line("DEBIT", "20240203", "-7.25", "C1", "SHOP 351", "")))});
    ASSERT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    page.resize(1000, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.TabPanel1->setCurrentWidget(page.lbI1->parentWidget());
    QTest::qWait(20);
    SpecialListbox* list = page.lbI1;
    ASSERT_EQ(list->ListCount(), 20003);
    int current = -1;
    for (int r = 0; r < list->ListCount() && current < 0; ++r)
        if (list->Cell(r, 1) == QStringLiteral("CURRENTACCOUNT1"))
            current = r;
    ASSERT_GT(current, list->rowAt(list->viewport()->height() - 1));
    for (int i = 0; i < SpecialListbox::kSampledRows; ++i)
        ASSERT_NE(current, int(qint64(i) * list->ListCount() / SpecialListbox::kSampledRows)) << "a row spread over the list";
    ASSERT_EQ(list->Cell(0, 1), QStringLiteral("SAVINGS"));
    ColumnFitting::Refit(list);
    for (const int more : {0, 400}) {
        SCOPED_TRACE(more);
        page.resize(page.width() + ColumnFitting::ReadableWidth(list) + more - list->width(), 500);
        QTest::qWait(20);
        ASSERT_GE(list->width(), ColumnFitting::ReadableWidth(list));
        for (const int r : {0, current}) {
            const QString whole = list->WholeShown(r, 1);
            const QString shown = list->FittedShown(r, 1);
            EXPECT_TRUE(ShownByItsCharacters(shown, whole))
                << "\"" << shown.toStdString() << "\" for " << whole.toStdString() << " in " << list->columnWidth(1) << " px";
        }
    }
}

// The "Unknown" list's Posting column holds the accounts' ids stored for its lines,
// GB29NWBK60161331926819 and GB29NWBK60161331936819 alike in their first 8 and last 4
// characters, and 12345612345678. At every width the list is given without scrolling: while a
// payee shows fewer than its first 12 characters, the column keeps no more than those ids by
// their first 9 and last 5 characters (the ends that tell them apart); and wherever the list is
// as wide as its readable least, each id shows whole or so, never two alike.
TEST_P(ImportListLayout, TheUnknownListsPostingsShowAccountIdsByTheirCharacters)
{
    const QStringList ids = {"GB29NWBK60161331926819", "GB29NWBK60161331936819", "12345612345678"};
    ccImportOFX page;
    page.ImportOFX({File("business.ofx", Statement("UNKNOWNACC12", kLines))});
    int i = 0;
    for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT mKey FROM ImpTrans ORDER BY mKey"); rs && !rs->AtEnd(); rs->MoveNext())
        imDB::db->SQLExecute(QStringLiteral("UPDATE ImpTrans SET PostTo = ? WHERE mKey = ?"),
                             {ids[i++ % ids.size()], rs->Field("mKey").IntegerValue()});
    page.Update();
    SpecialListbox* list = page.lbI;
    ASSERT_EQ(list->ListCount(), 4);
    page.resize(1400, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QFontMetrics metrics(list->font());
    int room = 0;   // the column at its readable least, a pixel or two for rounding
    for (const QString& id : ids)
        room = std::max(room, metrics.horizontalAdvance(SpecialListbox::CodeEnds(id, 5, 4)) + SpecialListbox::kColumnPadding + 2);
    int cutPayee = 0;
    int readable = 0;
    const int outside = page.width() - list->width();
    for (int width = ColumnFitting::FloorWidth(list) - 60; width <= ColumnFitting::WholeWidth(list) + 20; width += 3) {
        SCOPED_TRACE(testing::Message() << width << " px, the Posting column " << list->columnWidth(8) << " px");
        page.resize(width + outside, 400);
        QApplication::processEvents();
        ASSERT_EQ(list->width(), width);
        if (list->horizontalScrollBar()->maximum() > 0)
            continue;
        bool payeeCut = false;
        for (int r = 0; r < list->ListCount(); ++r) {
            const QString shown = list->FittedShown(r, 6);
            const qsizetype at = shown.indexOf(QChar(0x2026));
            payeeCut = payeeCut || (at >= 0 && at < 12);
        }
        if (payeeCut) {
            ++cutPayee;
            EXPECT_LE(list->columnWidth(8), room) << "while a payee shows fewer than its first 12 characters";
        }
        if (width < ColumnFitting::ReadableWidth(list))
            continue;
        ++readable;
        for (int r = 0; r < list->ListCount(); ++r) {
            const QString shown = list->FittedShown(r, 8);
            EXPECT_TRUE(ShownByItsCharacters(shown, list->Cell(r, 8), 9, 5))
                << "\"" << shown.toStdString() << "\" for " << list->Cell(r, 8).toStdString();
        }
        const QStringList alike = AlikeCodeFaults(list, 8);
        EXPECT_TRUE(alike.isEmpty()) << alike.join(u'\n').toStdString();
    }
    EXPECT_GT(cutPayee, 5);
    EXPECT_GT(readable, 5);
}

// The rule editor's accounts' ids show whole where its room allows, and where it does not, each
// by its first 8 and last 4 characters at the least beside a filter text of its first 12: at its
// own size the originating account, which names the rule; wherever the list is as wide as its
// readable least, both. The account chooser shows its accounts whole.
TEST_P(ImportListLayout, FilterAndAccountListsShowTheirCodesWhole)
{
    AddRule("GB29NWBK60161331926819", "PAYPAL *MARKETPLACE EUROPE SARL ET CIE", "SUBSCRIPTIONS");
    AddRule("BANK", "Northern Electricity Distribution plc", "EQUIPMENTLEASE");
    ccFilters filters;
    filters.Update();
    filters.show();   // its own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&filters));
    SpecialListbox* list = filters.lbF;
    ASSERT_EQ(list->ListCount(), 2);
    const auto idsByTheirCharacters = [list](const QVector<int>& columns) {
        for (const int c : columns)
            for (int r = 0; r < list->ListCount(); ++r) {
                const QString shown = list->FittedShown(r, c);
                EXPECT_TRUE(ShownByItsCharacters(shown, list->Cell(r, c)))
                    << "column " << c << " shows \"" << shown.toStdString() << "\" for " << list->Cell(r, c).toStdString()
                    << " in " << list->columnWidth(c) << " px";
            }
    };
    idsByTheirCharacters({0});
    SaveListShot(&filters, "import-filters");
    const int outside = filters.width() - list->width();
    filters.resize(ColumnFitting::ReadableWidth(list) + outside, filters.height());
    QTest::qWait(20);
    idsByTheirCharacters({0, 2});
    for (int r = 0; r < list->ListCount(); ++r) {
        const QString shown = list->FittedShown(r, 1);
        EXPECT_TRUE(shown == list->Cell(r, 1) || shown.indexOf(QChar(0x2026)) >= 12) << "\"" << shown.toStdString() << "\"";
    }
    filters.resize(ColumnFitting::WholeWidth(list) + outside, filters.height());
    QTest::qWait(20);
    ExpectColumnsFit("filters", list, {0, 2});

    AddAccount("BUSINESS CURRENT ACCOUNT WITH A VERY LONG NAME", "B");
    wGetAccount chooser;
    QTimer::singleShot(0, &chooser, [&] {
        ExpectColumnsFit("accounts to choose", chooser.lbA, {});
        SaveListShot(&chooser, "import-get-account");
        // OK and Cancel sit whole inside the sheet, below the list.
        EXPECT_TRUE(chooser.rect().contains(chooser.OC->geometry()));
        EXPECT_LE(chooser.lbA->geometry().bottom(), chooser.OC->geometry().top());
        chooser.reject();
    });
    chooser.ShowWindow(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportListLayout, ::testing::Values(1), EngineName);

} // namespace
