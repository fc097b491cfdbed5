// The import page holding very many parked lines: what its lists cost is what is in view.
#include "support/ImportBook.h"
#include "support/InChild.h"
#include "support/MenuChoice.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <map>
#include <vector>
#include <malloc.h>

namespace {

constexpr qint64 kLines = 800000;

// The page's memory as the kernel counts it: what it holds now, and the most it held since
// the count was started again.
void StartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The bytes the program's heap hands out now, large blocks mapped on their own included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class ParkedLines : public ImportBook
{
protected:
    // Parks `lines` lines on BANK, each with a payee of its own, dated over a year, in one
    // statement of the engine's: the page is what is measured, not the writing.
    void ParkLines(qint64 lines)
    {
        const QString values =
            QStringLiteral("'BANK', 'B', %1, 'F' || %2, 'PAYEE ' || %3, 'REF' || %2, %4, 'DEBIT', ''")
                .arg(GetParam() == 1 ? QStringLiteral("date('2024-01-01', '+' || (n % 366) || ' days')")
                                     : QStringLiteral("to_char(date '2024-01-01' + (n % 366), 'YYYY-MM-DD')"),
                     GetParam() == 1 ? QStringLiteral("n") : QStringLiteral("n::text"),
                     GetParam() == 1 ? QStringLiteral("printf('%07d', n)") : QStringLiteral("lpad(n::text, 7, '0')"),
                     QStringLiteral("((n % 200000) - 100000) / 100.0"));
        const QString insert = QStringLiteral("INSERT INTO ImpTrans (AcctID, BankOrCredit, DtPosted, FITID, Payee, "
                                              "RefNum, TrnAmt, TrnType, PostTo) ");
        if (GetParam() == 1)
            imDB::db->SQLExecute(insert + QStringLiteral("WITH RECURSIVE Numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                                         "FROM Numbers WHERE n < %1) SELECT %2 FROM Numbers")
                                              .arg(lines).arg(values));
        else
            imDB::db->SQLExecute(insert + QStringLiteral("SELECT %2 FROM generate_series(1, %1) AS n").arg(lines).arg(values));
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }
};

TEST_P(ParkedLines, ThePageHoldsWhatIsInViewNotEveryLine)
{
    ccImportOFX page;
    page.resize(1000, 700);
    page.show();
    page.TabPanel1->setCurrentIndex(1);
    ParkLines(kLines);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), kLines);
    // The page empty, once the book has been read as the page reads it; what the test's own
    // writing left is given back first.
    imDB::db->SQLEach(ccImportOFX::kListQuery, {}, [](const RowValues&) { return true; });
    malloc_trim(0);
    StartPeak();
    const qint64 before = ProcessFigure("VmRSS");
    const size_t heap = HeapInUse();
    page.Update();
    QApplication::processEvents();
    const qint64 peak = ProcessFigure("VmHWM") - before;
    const qint64 held = qint64(HeapInUse()) - qint64(heap);
    std::printf("800,000 parked lines: the rebuild grew the page by %lld MiB at most, and it holds %lld MiB more\n",
                static_cast<long long>(peak >> 20), static_cast<long long>(held >> 20));
    // Under AddressSanitizer the room let go of is held aside a while: only what the page does is judged.
    if (kPeaksMeasured) {
        EXPECT_LE(peak, qint64(64) << 20) << "the rebuild grew the page by " << (peak >> 20) << " MiB";
        EXPECT_LE(held, qint64(64) << 20) << "the page holds " << (held >> 20) << " MiB more than empty";
    }
    EXPECT_EQ(page.lblNum2->text(), "800,000");
    EXPECT_EQ(page.lblNum1->text(), "0");
    ASSERT_EQ(page.lbI1->ListCount(), kLines);

    // The last line is shown where the user scrolls to, as the book orders it.
    page.lbI1->scrollToBottom();
    QApplication::processEvents();
    const int last = int(kLines) - 1;
    EXPECT_EQ(page.lbI1->CellValueAsString(last, 6), QStringLiteral("PAYEE %1").arg(kLines, 7, 10, QLatin1Char('0')));
    EXPECT_EQ(page.lbI1->CellValueAsString(0, 6), "PAYEE 0000001");
    EXPECT_EQ(page.lbI1->RowTag(last).toLongLong(),
              Count("SELECT mKey FROM ImpTrans WHERE Payee = 'PAYEE 0800000'"));

    // Given a post-to account and processed, it alone leaves the page and is posted.
    page.lbI1->CellPopupValue(last, 8, "SALES");
    page.lbI1_CellPopUpChanged(last, 8, "SALES", "");
    page.lbI1->CellValue(last, 9, true);   // its Filter box ticked: a rule is saved for it
    page.lbI1->scrollToTop();
    QApplication::processEvents();
    EXPECT_EQ(page.lbI1->CellValueAsString(last, 8), "SALES");
    EXPECT_TRUE(page.lbI1->CellValueAsBoolean(last, 9));
    page.btnProcessKnown_Action();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    EXPECT_EQ(Movements("F800000"), "BANK -1000.00 BNK, SALES 1000.00 BNK");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpFilters WHERE FilterText = 'PAYEE 0800000' AND PostTo = 'SALES'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), kLines - 1);
    EXPECT_EQ(page.lblNum2->text(), "799,999");
}

TEST_P(ParkedLines, EveryTickAndPickShowsAsSetAfterTheWholeListIsRead)
{
    constexpr int kKnown = 20000;
    ParkLines(kKnown);
    ccImportOFX page;
    Show(page);
    page.TabPanel1->setCurrentIndex(1);
    SpecialListbox& list = *page.lbI1;
    ASSERT_EQ(list.ListCount(), kKnown);
    QApplication::processEvents();
    const auto centre = [&list](int row, int column) {
        list.scrollTo(list.model()->index(row, column));
        QApplication::processEvents();
        return list.visualRect(list.model()->index(row, column)).center();
    };
    std::map<int, QString> picks;   // by row
    std::vector<int> ticks;
    // As the user does it: a click on the box, a pick from the pop-up's menu.
    for (const int row : {2, 9000, kKnown - 2}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(row, 9));
        ticks.push_back(row);
        const QPoint posting = centre(row + 1, 8);
        ChooseFromNextMenu(QStringLiteral("RENT"));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, posting);
        picks[row + 1] = QStringLiteral("RENT");
    }
    // As the page's handlers and a whole-page run do it, on rows across the list.
    for (int row = 10; row < kKnown; row += 613) {
        list.CellValue(row, 9, true);
        ticks.push_back(row);
        list.CellPopupValue(row + 5, 8, QStringLiteral("SALES"));
        page.lbI1_CellPopUpChanged(row + 5, 8, QStringLiteral("SALES"), QString());
        picks[row + 5] = QStringLiteral("SALES");
    }
    list.CellValue(kKnown - 1, 9, true);
    ticks.push_back(kKnown - 1);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();

    // Every row read, to the end and back: the first pages are let go of and read again.
    for (int row = 0; row < kKnown; ++row)
        list.CellValueAsString(row, 6);
    list.scrollToBottom();
    QApplication::processEvents();
    list.scrollToTop();
    QApplication::processEvents();
    for (const int row : ticks) {
        EXPECT_EQ(list.CellValueAsString(row, 9), list.BooleanShown(true)) << "row " << row;
        EXPECT_TRUE(list.CellValueAsBoolean(row, 9)) << "row " << row;
    }
    for (const auto& [row, pick] : picks) {
        EXPECT_EQ(list.CellValueAsString(row, 8), pick) << "row " << row;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ImpTrans WHERE mKey = %1 AND PostTo = '%2'")
                            .arg(list.RowTag(row).toLongLong())
                            .arg(pick)),
                  1)
            << "row " << row;
    }
    EXPECT_EQ(list.CellValueAsString(1, 9), list.BooleanShown(false));
}

INSTANTIATE_TEST_SUITE_P(Engines, ParkedLines, ::testing::Values(1, 2), EngineName);

} // namespace
