// A list showing the rows of a source: it reads what is in view, holds a bounded number of
// pages, and keeps what the user changed while its pages come and go.
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/list/TypedListGridModel.h"
#include "controls/list/TypedListGridSource.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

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
        list.InitialValue = QStringLiteral("Date\tCode\tPayee\tAmount\tPosting\tFilter");
        list.SetColumnCount(6);
        list.SetColumnTypes(QStringLiteral("DSSCLB"));
        list.EditableColumns = QStringLiteral("4,5");
        list.resize(700, 400);
        list.ShowSource(source);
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
    EXPECT_GE(paged.source->reads, 1);
    EXPECT_LE(paged.source->rowsRead, 4 * kPage);
    EXPECT_EQ(paged.list.CellValueAsString(3, 2), "PAYEE 3");

    paged.list.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(paged.list.CellValueAsString(999999, 2), "PAYEE 999999");
    EXPECT_EQ(paged.list.RowTag(999999).toLongLong(), 9999990);
    EXPECT_LE(paged.source->rowsRead, 8 * kPage);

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
