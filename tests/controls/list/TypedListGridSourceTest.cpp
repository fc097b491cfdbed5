// A list showing the rows of a source: it reads what is in view, holds a bounded number of
// pages, and keeps what the user changed while its pages come and go.
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"
#include "support/SourceList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <set>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Rows made from their number: a date, a code, a payee, an amount, a pop-up and a box. It
// counts what it was asked to read.
class Numbered : public TypedListGridSource
{
public:
    explicit Numbered(int rows, int widestAt = -1) : m_rows(rows), m_widestAt(widestAt) {}
    int Rows() const override { return m_rows; }
    void Fill(int first, int count, SpecialListbox::Filler& fill) override
    {
        ++reads;
        rowsRead += count;
        pagesRead.insert(first);
        for (int r = first; r < first + count; ++r) {
            fill.AddRow();
            fill.Tag(qint64(r) * 10);
            fill.Date(0, QDate(2024, 1, 1).addDays(r % 366));
            fill.Text(1, QStringLiteral("C%1").arg(r));
            fill.Text(2, QStringLiteral("PAYEE %1").arg(r));
            fill.Amount(3, r == m_widestAt ? Currency::FromUnits(987654321) : Currency::FromRaw(qint64(r % 1000) * 100));
            fill.Choices(4, choices, r % 2 ? QStringLiteral("SALES") : QString());
            fill.Boolean(5, false);
        }
    }
    QVector<int> WidestRows() const override { return m_widestAt < 0 ? QVector<int>() : QVector<int>{m_widestAt}; }

    QStringList choices{QStringLiteral("BANK"), QStringLiteral("SALES"), QStringLiteral("RENT")};
    int reads = 0;
    qint64 rowsRead = 0;
    std::set<int> pagesRead;

private:
    int m_rows;
    int m_widestAt;
};

struct Paged
{
    SpecialListbox list;
    std::shared_ptr<Numbered> source;

    explicit Paged(int rows, int widestAt = -1) : source(std::make_shared<Numbered>(rows, widestAt))
    {
        ShowInAKnownList(list, source, QStringLiteral("4,5"));
    }
};

constexpr int kPage = TypedListGridModel::kPageRows;
constexpr int kHeld = TypedListGridModel::kHeldPages;

TEST(ListOfASource, ReadsTheRowsItShowsAndHoldsABoundedNumberOfPages)
{
    Paged paged(1000000);
    EXPECT_EQ(paged.list.ListCount(), 1000000);
    EXPECT_EQ(paged.source->reads, 0);   // shown, nothing read yet

    paged.list.show();
    QApplication::processEvents();
    // The rows in view, a page at a time: the list is not read.
    const int inView = paged.list.viewport()->height() / paged.list.verticalHeader()->defaultSectionSize() + 1;
    const int pagesInView = (inView + kPage - 1) / kPage + 1;
    EXPECT_GE(paged.source->reads, 1);
    EXPECT_LE(paged.source->rowsRead, pagesInView * kPage);
    EXPECT_EQ(paged.list.CellValueAsString(3, 2), "PAYEE 3");

    paged.list.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(paged.list.CellValueAsString(999999, 2), "PAYEE 999999");
    EXPECT_EQ(paged.list.RowTag(999999).toLongLong(), 9999990);
    EXPECT_LE(paged.source->rowsRead, 2 * pagesInView * kPage);

    // A row held is not read again.
    const int reads = paged.source->reads;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(paged.list.CellValueAsCurrency(999990, 3), Currency::FromRaw(qint64(999990 % 1000) * 100));
    EXPECT_EQ(paged.source->reads, reads);

    // Reading every row holds no more than the pages kept: the page read first is read again.
    for (int row = 0; row < (kHeld + 10) * kPage; row += kPage)
        paged.list.CellValueAsString(row, 1);
    const qint64 before = paged.source->rowsRead;
    EXPECT_EQ(paged.list.CellValueAsString(0, 1), "C0");
    EXPECT_EQ(paged.source->rowsRead, before + kPage);
}

TEST(ListOfASource, KeepsWhatTheListChangedUntilItIsEmptied)
{
    Paged paged(200000);
    // Changed by the setters as the user's clicks and the page's handlers change them.
    paged.list.CellValue(7, 5, true);
    paged.list.CellPopupValue(7, 4, QStringLiteral("RENT"));
    paged.list.CellValue(150000, 5, true);
    paged.list.CellValue(150001, 5, true);
    paged.list.CellValue(150001, 5, false);
    // Every page read since: the rows changed have been let go and are read again.
    for (int row = 0; row < (kHeld + 4) * kPage; row += kPage)
        paged.list.CellValueAsString(10000 + row, 1);
    EXPECT_TRUE(paged.list.CellValueAsBoolean(7, 5));
    EXPECT_EQ(paged.list.CellValueAsString(7, 4), "RENT");
    EXPECT_EQ(paged.list.DropList(7, 4), "BANK|SALES|RENT");
    EXPECT_TRUE(paged.list.CellValueAsBoolean(150000, 5));
    EXPECT_FALSE(paged.list.CellValueAsBoolean(150001, 5));
    EXPECT_FALSE(paged.list.CellValueAsBoolean(8, 5));
    EXPECT_EQ(paged.list.CellValueAsString(9, 4), "SALES");
    EXPECT_EQ(paged.list.ChangedRows(5), (QVector<int>{7, 150000, 150001}));
    EXPECT_EQ(paged.list.ChangedRows(4), QVector<int>{7});

    // Shown again, the source's rows are as it gives them; a list of its own holds its rows.
    paged.list.ShowSource(paged.source);
    EXPECT_FALSE(paged.list.CellValueAsBoolean(7, 5));
    EXPECT_TRUE(paged.list.ChangedRows(5).isEmpty());
    paged.list.AddRow({QStringLiteral("own")});
    EXPECT_EQ(paged.list.ListCount(), 1);
    EXPECT_EQ(paged.list.CellValueAsString(0, 0), "own");
    paged.list.DeleteAllRows();
    EXPECT_EQ(paged.list.ListCount(), 0);
}

TEST(ListOfASource, EveryCellChangedShowsAsSetAfterItsPageIsReadAgain)
{
    // Every way a cell changes: the setters, the editor, the model's own setData, a click on a
    // yes/no box, a pick from the pop-up's menu. Rows near the top are changed as the user
    // changes them, rows across the list by the setters.
    Paged paged(20000);
    SpecialListbox& list = paged.list;
    list.EditableColumns = QStringLiteral("0,2,3,4,5");
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto centre = [&list](int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); };
    const auto edit = [&](int row, int column, const QString& typed) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(row, column));
        auto* editor = list.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the editor closed is gone
    };
    std::map<std::pair<int, int>, QString> shown;   // each changed cell as it showed once changed
    const auto keep = [&](int row, int column) { shown[{row, column}] = list.CellValueAsString(row, column); };
    const auto was = [&shown](int row, int column) { return shown.at({row, column}); };

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(1, 5));   // the box ticked
    keep(1, 5);
    EXPECT_EQ(was(1, 5), list.BooleanShown(true));
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == u"RENT")
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(2, 4));
    keep(2, 4);
    EXPECT_EQ(was(2, 4), "RENT");
    edit(3, 2, QStringLiteral("EDITED PAYEE"));
    keep(3, 2);
    EXPECT_EQ(was(3, 2), "EDITED PAYEE");
    edit(4, 3, QStringLiteral("1234.5"));
    keep(4, 3);
    EXPECT_EQ(was(4, 3), "1,234.50 ");
    edit(5, 0, QStringLiteral("2025-02-03"));
    keep(5, 0);
    EXPECT_EQ(list.CellValueAsDate(5, 0), QDate(2025, 2, 3));
    list.model()->setData(list.model()->index(6, 2), QStringLiteral("SET BY THE MODEL"));
    keep(6, 2);

    for (int row = 100; row < 20000; row += 997) {
        list.CellValue(row, 5, true);
        keep(row, 5);
        list.CellPopupValue(row + 1, 4, QStringLiteral("BANK"));
        keep(row + 1, 4);
        list.CellValue(row + 2, 3, Currency::FromUnits(row));
        keep(row + 2, 3);
        list.CellValue(row + 3, 0, QDate(2030, 1, 1));
        keep(row + 3, 0);
        list.CellValue(row + 4, 2, QStringLiteral("SET %1").arg(row));
        keep(row + 4, 2);
        list.SetCellTag(row + 5, 1, QStringLiteral("tag %1").arg(row));
        keep(row + 5, 1);
    }
    list.CellValue(19999, 5, true);
    keep(19999, 5);
    list.CellValue(19998, 5, true);
    list.CellValue(19998, 5, false);
    keep(19998, 5);
    EXPECT_EQ(was(19998, 5), list.BooleanShown(false));

    // Every row read, to the end and back: the first pages are let go of and read again.
    for (int row = 0; row < list.ListCount(); ++row)
        list.CellValueAsString(row, 1);
    list.scrollToBottom();
    QApplication::processEvents();
    list.scrollToTop();
    QApplication::processEvents();
    ASSERT_GT(paged.source->pagesRead.size(), size_t(kHeld));
    for (const auto& [cell, text] : shown)
        EXPECT_EQ(list.CellValueAsString(cell.first, cell.second), text) << "row " << cell.first << ", column " << cell.second;
    EXPECT_TRUE(list.CellValueAsBoolean(1, 5));
    EXPECT_EQ(list.CellValueAsCurrency(4, 3), Currency::FromRaw(12345000));
    EXPECT_EQ(list.CellValueAsDate(5, 0), QDate(2025, 2, 3));
    EXPECT_EQ(list.CellTag(105, 1).toString(), "tag 100");
    EXPECT_EQ(list.CellValueAsString(19999, 5), list.BooleanShown(true));
    EXPECT_EQ(list.ChangedRows(5), (QVector<int>{1, 100, 1097, 2094, 3091, 4088, 5085, 6082, 7079, 8076, 9073, 10070,
                                                 11067, 12064, 13061, 14058, 15055, 16052, 17049, 18046, 19043, 19998, 19999}));
}

TEST(ListOfASource, TextsOfRowsLetGoAndReadAgainStayWhole)
{
    // Pages come and go many times over: each row shows its own texts, never another page's.
    Paged paged(kPage * kHeld * 3);
    for (int round = 0; round < 3; ++round)
        for (int row = round; row < paged.list.ListCount(); row += 7 * kPage + 3) {
            ASSERT_EQ(paged.list.CellValueAsString(row, 2), QStringLiteral("PAYEE %1").arg(row));
            ASSERT_EQ(paged.list.CellValueAsString(row, 1), QStringLiteral("C%1").arg(row));
        }
    // A text set later lies apart and goes with its page.
    for (int row = 0; row < 50 * kPage; row += kPage)
        paged.list.CellPopupValue(row, 4, QStringLiteral("RENT %1").arg(row));
    for (int row = 60 * kPage; row < (60 + kHeld) * kPage; row += kPage)
        paged.list.CellValueAsString(row, 2);
    for (int row = 0; row < 50 * kPage; row += kPage)
        ASSERT_EQ(paged.list.CellValueAsString(row, 4), QStringLiteral("RENT %1").arg(row));
}

TEST(ListOfASource, AFigureAnywhereInTheListIsMeasuredWhole)
{
    // The largest amount lies where no sample falls: the source names its row.
    const int widest = 123457;
    Paged paged(400000, widest);
    auto* heading = new ListBoxHeading(&paged.list);
    ColumnFitting::Fit(&paged.list, heading, 2, {}, {}, {1});
    paged.list.show();
    QApplication::processEvents();
    heading->Resize();
    QApplication::processEvents();
    const QString figure = paged.list.CellValueAsString(widest, 3);
    EXPECT_EQ(figure, "987,654,321.00 ");
    const QFontMetrics metrics(paged.list.font());
    EXPECT_GE(paged.list.columnWidth(3), metrics.horizontalAdvance(figure)) << figure.toStdString();
    EXPECT_EQ(paged.list.FittedShown(widest, 3), figure);
    // What the measuring read is the sample, not the list.
    EXPECT_LT(paged.source->rowsRead, 1000 * kPage);
}

} // namespace
