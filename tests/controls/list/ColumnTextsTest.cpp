#include "controls/list/ColumnTexts.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridModel.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Keeping = ColumnTexts::Keeping;
using Span = TypedListGridModel::Span;

QByteArray Numbered(const char* start, int n) { return QByteArray(start) + QByteArray::number(n); }

// A column's texts row by row, the keeping it goes through, and how many places its texts
// take in the list (0: not counted).
struct Column
{
    const char* name;
    std::function<QByteArray(int row)> text;
    std::vector<Keeping> path;
    int places;
};

} // namespace

TEST(ColumnTexts, EachColumnGoesOnWithTheWaysItsFirstRowsPayFor)
{
    constexpr int kRows = 3000;
    const char* types[] = {"DEBIT", "CREDIT", "DIRECTDEBIT", "TRANSFER", "FEE"};
    const Column columns[] = {
        // A few types in any order: both ways pay, for good.
        {"types", [&](int i) { return QByteArray(types[(i * i + i / 3) % 5]); }, {Keeping::CompareAndLookUp}, 5},
        // Payees in date order: the row above never repeats, the texts met do.
        {"payees", [](int i) { return Numbered("Payee ", i % 40); }, {Keeping::CompareAndLookUp, Keeping::LookUpOnly}, 40},
        // Runs of one batch, never met again: no lookup finds anything.
        {"runs", [](int i) { return Numbered("Batch ", i / 10); }, {Keeping::CompareAndLookUp, Keeping::CompareOnly},
         kRows / 10},
        // References: nothing found by lookups, then nothing repeated by the row below.
        {"references", [](int i) { return Numbered("REF-", i); },
         {Keeping::CompareAndLookUp, Keeping::CompareOnly, Keeping::KeepEach}, kRows},
        // One fee in three rows among notes: lookups find fewer than half.
        {"notes", [](int i) { return i % 3 == 0 ? QByteArray("Fee") : Numbered("Note ", i); },
         {Keeping::CompareAndLookUp, Keeping::LookUpOnly, Keeping::KeepEach}, 0},
    };
    for (const Column& column : columns) {
        SpecialListbox list;
        TypedListGridModel& model = *new TypedListGridModel(&list);
        ColumnTexts texts;
        std::vector<Keeping> path{texts.State()};
        std::vector<Span> spans;
        for (int i = 0; i < kRows; ++i) {
            spans.push_back(texts.FromBytes(QByteArrayView(column.text(i)), model));
            if (texts.State() != path.back())
                path.push_back(texts.State());
        }
        EXPECT_EQ(path, column.path) << column.name;
        QSet<quint64> places;
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(model.View(spans[size_t(i)]), QString::fromUtf8(column.text(i))) << column.name << " row " << i;
            places.insert(quint64(spans[size_t(i)].at) << 16 | spans[size_t(i)].size);
        }
        if (column.places > 0) {
            EXPECT_EQ(places.size(), column.places) << column.name;
        }
    }
}

TEST(ColumnTexts, NoTextEmptyTextsAndStringsAreKeptApart)
{
    SpecialListbox list;
    TypedListGridModel& model = *new TypedListGridModel(&list);
    ColumnTexts texts;
    const Span none = texts.FromBytes(QByteArrayView(), model);
    const Span empty = texts.FromBytes(QByteArrayView(""), model);
    EXPECT_EQ(none, Span());
    EXPECT_NE(empty, Span());
    EXPECT_TRUE(model.View(empty).isEmpty());
    EXPECT_EQ(texts.FromBytes(QByteArrayView(), model), none);
    const Span bytes = texts.FromBytes(QByteArrayView("Rent"), model);
    // The same text given as a string is a string's: kept again, then shared with the row below.
    const Span string = texts.FromString(QStringLiteral("Rent"), model);
    EXPECT_NE(string, bytes);
    EXPECT_EQ(texts.FromString(QStringLiteral("Rent"), model), string);
    EXPECT_EQ(texts.FromString(QString(), model), Span());
    EXPECT_NE(texts.FromString(QLatin1String(""), model), Span());
    EXPECT_EQ(model.View(string), QStringLiteral("Rent"));

    // Forgotten, the column starts again.
    for (int i = 0; i < 300; ++i)
        texts.FromBytes(QByteArrayView(Numbered("REF-", i)), model);
    ASSERT_EQ(texts.State(), Keeping::KeepEach);
    texts.Forget();
    EXPECT_EQ(texts.State(), Keeping::CompareAndLookUp);
    const Span again = texts.FromBytes(QByteArrayView("Rent"), model);
    EXPECT_NE(again, bytes);
    EXPECT_EQ(texts.FromBytes(QByteArrayView("Rent"), model), again);
}
