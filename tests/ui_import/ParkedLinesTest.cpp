// The import page holding very many parked lines: what its lists cost is what is in view.
#include "support/BookAsked.h"
#include "support/ImportBook.h"
#include "support/InChild.h"
#include "support/MenuChoice.h"
#include "support/WorkClock.h"

#include "controls/list/TypedListGrid.h"
#include "controls/WorkProgress.h"
#include "db/imDB.h"
#include "db/imDB_SQLITE.h"
#include "ui/import/ccImportOFX.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <malloc.h>
#include <sqlite3.h>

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
    BookAsked asked;   // outlives the book's connection through its relay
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

TEST_P(ParkedLines, TheListsAreReadFromTheirIndexAloneWithEachLinesPosting)
{
    // However many lines wait, the list's read takes nothing from the lines themselves.
    ParkLines(100);
    QString plan;
    if (GetParam() == 1) {
        imDB::db->SQLEach(QStringLiteral("EXPLAIN QUERY PLAN ") + ccImportOFX::kListQuery, {}, [&](const RowValues& row) {
            plan += row.Text(3) + u'\n';
            return true;
        });
        EXPECT_TRUE(plan.contains("USING COVERING INDEX ImpTransListed")) << plan.toStdString();
    } else {
        // The planner of so small a table is told to use what a large one would.
        imDB::db->SQLExecute("SET enable_seqscan = off");
        imDB::db->SQLExecute("SET enable_sort = off");
        imDB::db->SQLExecute("VACUUM ANALYZE ImpTrans");
        imDB::db->SQLEach(QStringLiteral("EXPLAIN ") + ccImportOFX::kListQuery, {}, [&](const RowValues& row) {
            plan += row.Text(0) + u'\n';
            return true;
        });
        imDB::db->SQLExecute("RESET enable_seqscan");
        imDB::db->SQLExecute("RESET enable_sort");
        EXPECT_TRUE(plan.contains("Index Only Scan using imptranslisted")) << plan.toStdString();
    }
    EXPECT_TRUE(ccImportOFX::kListQuery.contains("PostTo"));
}

TEST_P(ParkedLines, TheFirstFillReadsFromTheBookOnlyWhatTheListInViewShowsAndMeasures)
{
    if (GetParam() != 1)
        GTEST_SKIP() << "the rows read are counted by the file engine's own trace";
    // One line in five on an account the chart does not hold: the Known list, holding most, is
    // the one in view; the other is read when its tab is chosen.
    ParkLines(200000);
    imDB::db->SQLExecute("UPDATE ImpTrans SET AcctID = 'ELSEWHERE' WHERE mKey % 5 = 0");
    ccImportOFX page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    // The rows the statement that reads the lists' pages hands over, by their keys.
    qint64 rowsRead = 0;
    sqlite3* handle = dynamic_cast<const imDB_SQLITE&>(*imDB::db).Handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_ROW,
        [](unsigned, void* read, void* statement, void*) {
            if (QByteArrayView(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).startsWith("Select ImpTrans.mKey, ImpTrans.DtPosted"))
                ++*static_cast<qint64*>(read);
            return 0;
        },
        &rowsRead);
    page.Update();
    QApplication::processEvents();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    ASSERT_EQ(page.TabPanel1->currentIndex(), 1);
    ASSERT_EQ(page.lbI1->ListCount(), 160000);
    EXPECT_EQ(page.lblNum1->text(), "40,000");
    // The rows in view and those its columns are measured by: the rows spread over the list, and
    // those of its largest and smallest amounts and of a line of each month. A few rows are read
    // for each, not a page of rows the measuring does not look at, nor any of the list out of sight.
    const int inView = page.lbI1->viewport()->height() / page.lbI1->verticalHeader()->defaultSectionSize() + 1;
    const qint64 used = inView + SpecialListbox::kSampledRows + 2 + 12;
    std::printf("The first fill of 200,000 lines read %lld of them for the %lld it shows and measures\n",
                static_cast<long long>(rowsRead), static_cast<long long>(used));
    EXPECT_GE(rowsRead, inView);
    EXPECT_LE(rowsRead, 4 * used);
}

// The processor time, in milliseconds, from the moment it is made until a note of work in
// progress is first shown; -1 while none is. `shown` is told as the note shows.
class NoteWatch : public QObject
{
public:
    explicit NoteWatch(std::function<void()> shown = {}) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
        clock.Start();
    }
    ~NoteWatch() override { qApp->removeEventFilter(this); }
    double shownAfter = -1;
    WorkClock clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && shownAfter < 0 && qobject_cast<QProgressDialog*>(watched)) {
            shownAfter = double(clock.Elapsed()) / 1e6;
            if (m_shown)
                m_shown();
        }
        return false;
    }

private:
    std::function<void()> m_shown;
};

// The page's work holds the window no more than a second of processor time without a note.
void ExpectNoteInTime(const char* work, const std::function<void()>& run, const std::function<void()>& shown = {})
{
    NoteWatch watch(shown);
    run();
    const double took = double(watch.clock.Elapsed()) / 1e6;
    std::printf("%s: %.0f ms of processor time, a note shown after %.0f ms\n", work, took, watch.shownAfter);
    if (took > 1000) {
        EXPECT_GE(watch.shownAfter, 0) << work << " held the window " << took << " ms without a note";
        EXPECT_LE(watch.shownAfter, 1000) << work;
    }
}

TEST_P(ParkedLines, TheFillTheRulesAndProcessKnownTellWhatTheyDoOnceTheyTakeAWhile)
{
    // What the counts show while each note shows: a number or nothing, never the caption.
    QStringList counts;
    const ccImportOFX* watched = nullptr;
    // Every look at the clock finds 300 ms gone: each piece of work that looks at it as it goes
    // shows its note.
    qint64 now = 0;
    WorkProgress::SetClockForTests([&] { return now += 300; });
    const std::shared_ptr<void> realClock(nullptr, [](void*) { WorkProgress::SetClockForTests({}); });
    QStringList notes;
    struct Notes : QObject
    {
        QStringList& seen;
        QStringList& shownCounts;
        const ccImportOFX*& page;
        Notes(QStringList& s, QStringList& c, const ccImportOFX*& p) : seen(s), shownCounts(c), page(p)
        {
            qApp->installEventFilter(this);
        }
        ~Notes() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                if (auto* note = qobject_cast<QProgressDialog*>(watched)) {
                    seen << note->labelText();
                    if (page)
                        shownCounts << page->lblNum1->text() + u'|' + page->lblNum2->text();
                }
            return false;
        }
    } watch(notes, counts, watched);
    ParkLines(3000);
    ccImportOFX page;
    EXPECT_EQ(page.Label1->text(), "Number in View");
    EXPECT_EQ(page.Label2->text(), "Number in View");
    EXPECT_EQ(page.lblNum1->text(), "");
    EXPECT_EQ(page.lblNum2->text(), "");
    watched = &page;
    Show(page);
    EXPECT_EQ(notes, QStringList{"Listing the parked lines…"});
    EXPECT_EQ(counts, QStringList{"|"});
    for (int row = 100; row < 110; ++row) {
        page.lbI1->CellPopupValue(row, 8, QStringLiteral("SALES"));
        page.lbI1_CellPopUpChanged(row, 8, QStringLiteral("SALES"), QString());
    }
    notes.clear();
    page.btnProcessKnown_Action();
    EXPECT_EQ(notes, QStringList{"Posting the known lines…"});
    AddRule("BANK", "PAYEE 00020", "RENT");
    notes.clear();
    page.btnProcess_Action();
    EXPECT_EQ(notes, (QStringList{"Applying the payee rules…", "Listing the parked lines…"}));
    EXPECT_EQ(counts.size(), 4);
    for (const QString& shown : counts)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9,]*\\|[0-9,]*$")).match(shown).hasMatch()) << shown.toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), 3000 - 10 - 100);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

TEST_P(ParkedLines, BigPagesTellWhatTheyDoAndPostWhatChanged)
{
    constexpr int kSmall = 10000;
    ASSERT_TRUE(asked.Watch()) << "the book cannot be opened so that what it is asked is counted";
    ParkLines(kSmall);
    const qint64 server = GetParam() == 2 ? Count("SELECT pg_backend_pid()") : 0;
    // Picks ten lines from the row on and presses "Process Known": the press's cost as the user
    // sees it, up to the page painted with the lines gone, with the server's for a book on a server,
    // and what it asked of the book meanwhile.
    struct Press
    {
        double ms = 0;
        BookAsked::Counts asked;
    };
    const auto press = [&](ccImportOFX& page, int first) {
        page.lbI1->scrollTo(page.lbI1->model()->index(first, 0));
        for (int row = first; row < first + 10; ++row) {
            page.lbI1->CellPopupValue(row, 8, QStringLiteral("SALES"));
            page.lbI1_CellPopUpChanged(row, 8, QStringLiteral("SALES"), QString());
        }
        QApplication::processEvents();
        Press done;
        done.asked = asked.During([&] {
            WorkClock clock(server);
            clock.Start();
            page.btnProcessKnown_Action();
            QApplication::processEvents();
            done.ms = double(clock.Elapsed()) / 1e6;
        });
        return done;
    };
    // A first visit shows the list that holds the lines; a first press there is what a first
    // press alone does, unmeasured.
    ccImportOFX small;
    Show(small);
    EXPECT_EQ(small.TabPanel1->currentIndex(), 1);
    EXPECT_EQ(small.lblNum2->text(), "10,000");
    press(small, kSmall / 2);
    EXPECT_EQ(small.lblNum2->text(), "9,990");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), kSmall - 10);

    // 800,000 lines, one of them picked before the page is filled: its first fill tells what it does.
    ParkLines(kLines - kSmall, kSmall + 1);
    imDB::db->SQLExecute("UPDATE ImpTrans SET PostTo = 'RENT' WHERE Payee = 'PAYEE 0600000'");
    ccImportOFX big;
    big.resize(1000, 700);
    big.show();
    QApplication::processEvents();
    // A count shows a number or nothing: nothing before the lines are counted, and while they are.
    const auto counts = [&big] { return QStringList{big.lblNum1->text(), big.lblNum2->text()}; };
    EXPECT_EQ(counts(), QStringList({"", ""}));
    QStringList whileListing{"", ""};
    ExpectNoteInTime(
        "the first fill of 800,000 lines",
        [&] {
            big.Update();
            QApplication::processEvents();
        },
        [&] { whileListing = counts(); });
    EXPECT_EQ(whileListing, QStringList({"", ""}));
    EXPECT_EQ(big.TabPanel1->currentIndex(), 1);
    EXPECT_EQ(big.lblNum1->text(), "0");
    const int listed = big.lbI1->ListCount();
    ASSERT_EQ(listed, kLines - 10);

    // A press posts what was picked, the line picked before included, and the lines after the
    // ones posted move up; a tick is lost with it, as when the lists are read again.
    const int first = 400000;
    const QString after = big.lbI1->CellValueAsString(first + 10, 6);
    big.lbI1->CellValue(first + 20, 9, true);
    ExpectNoteInTime("Process Known of 10 lines among 800,000", [&] { press(big, first); });
    EXPECT_EQ(Movements("F600000"), "BANK -1000.00 BNK, RENT 1000.00 BNK");
    EXPECT_EQ(big.lbI1->ListCount(), listed - 11);
    EXPECT_EQ(big.lblNum2->text(), QLocale(QLocale::English).toString(listed - 11));
    EXPECT_EQ(big.lbI1->CellValueAsString(first, 6), after);
    EXPECT_EQ(big.lbI1->CellValueAsString(first + 10, 9), big.lbI1->BooleanShown(false));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), kLines - 10 - 11);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();

    // Its cost follows the lines it posts, not the lines waiting: no line is read again. Pressed in
    // turn on both pages, round after round: each press on the big page asks the book exactly what
    // the press on the small one next to it in time asks, statements and rows, a count no
    // neighbour on the machine moves. Their processor times are judged too where a press costs
    // more than the floor of what a timing can tell; below it a scheduler's tick moves them by a
    // third. What grows with the list besides is the view's own record of its rows, which it walks
    // whole whenever rows leave it (one to two milliseconds at 800,000 rows, several on a busy
    // machine, against the twenty times more that reading the lines again cost).
    const qint64 chart = Count("SELECT COUNT(*) FROM Accounts");
    std::vector<double> ratios;
    std::vector<double> smallCosts;
    std::vector<double> bigCosts;
    BookAsked::Counts lastAsked;
    for (int round = 0; round < 7; ++round) {
        const bool bigFirst = round % 2 == 1;
        const Press a = press(bigFirst ? big : small, bigFirst ? first : kSmall / 2);
        const Press b = press(bigFirst ? small : big, bigFirst ? kSmall / 2 : first);
        const Press& onSmall = bigFirst ? b : a;
        const Press& onBig = bigFirst ? a : b;
        EXPECT_EQ(onBig.asked, onSmall.asked) << "round " << round << ": 10 lines among 800,000 ask the book "
                                              << onBig.asked << ", among 10,000 " << onSmall.asked;
        // A few rows for each line posted (its own, its entry's keys handed back), beside the chart
        // and a question or two of the book: nothing in proportion to the lines waiting.
        EXPECT_LE(onBig.asked.rows, 10 * 8 + chart + 8) << "round " << round;
        lastAsked = onBig.asked;
        smallCosts.push_back(onSmall.ms);
        bigCosts.push_back(onBig.ms);
        ratios.push_back(onBig.ms / onSmall.ms);
    }
    const double ratio = WorkClock::Median(ratios);
    std::printf("Process Known of 10 lines: %.1f ms among 10,000 lines, %.1f ms among 800,000 (%.2fx); "
                "each asked the book %lld statements and %lld rows\n",
                WorkClock::Median(smallCosts), WorkClock::Median(bigCosts), ratio,
                static_cast<long long>(lastAsked.statements), static_cast<long long>(lastAsked.rows));
    if (WorkClock::AboveFloor(WorkClock::Median(smallCosts))) {
        EXPECT_LE(ratio, 3.0) << "10 lines among 800,000 cost " << WorkClock::Median(bigCosts) << " ms, among 10,000 "
                              << WorkClock::Median(smallCosts);
    }
    EXPECT_EQ(big.lbI1->ListCount(), listed - 11 - 70);
    EXPECT_EQ(small.lbI1->ListCount(), kSmall - 10 - 70);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImpTrans"), kLines - 10 - 11 - 140);
}

INSTANTIATE_TEST_SUITE_P(Engines, ParkedLines, ::testing::Values(1, 2), EngineName);

} // namespace
