// The numbered texts the ledgers keep: every length is read within its own bytes alone (each
// text below stands at the very end of an allocation of its own, so that a read past it is
// caught where the tests run under the address sanitizer), and texts one byte apart, wherever
// that byte stands, are told apart.
#include "db/NumberedTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A text of `size` bytes alone in an allocation of exactly that size.
struct LoneText
{
    explicit LoneText(const QByteArray& bytes) : data(new char[size_t(qMax<qsizetype>(bytes.size(), 1))]), size(bytes.size())
    {
        std::copy(bytes.cbegin(), bytes.cend(), data.get());
    }
    QByteArrayView View() const { return QByteArrayView(data.get(), size); }

    std::unique_ptr<char[]> data;
    qsizetype size;
};

QByteArray TextOf(qsizetype size, char fill = 'a')
{
    QByteArray text(size, fill);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = char(fill + i % 23);
    return text;
}

} // namespace

TEST(NumberedTexts, EveryLengthIsNumberedOnceAndFoundAgainByItsBytesAlone)
{
    constexpr qsizetype kLongest = 70;
    NumberedTexts texts;
    std::vector<LoneText> met;
    for (qsizetype size = 0; size <= kLongest; ++size)
        met.emplace_back(TextOf(size));
    for (qsizetype size = 0; size <= kLongest; ++size) {
        const auto [number, first] = texts.Number(met[size_t(size)].View());
        EXPECT_EQ(number, size) << "length " << size;
        EXPECT_TRUE(first) << "length " << size;
    }
    for (qsizetype size = 0; size <= kLongest; ++size) {
        const LoneText again(TextOf(size));
        EXPECT_EQ(texts.Find(again.View()), size) << "length " << size;
        EXPECT_EQ(texts.Number(again.View()), std::make_pair(size, false)) << "length " << size;
        EXPECT_EQ(texts.At(size), again.View()) << "length " << size;
        EXPECT_TRUE(NumberedTexts::Same(again.View(), met[size_t(size)].View())) << "length " << size;
    }
}

TEST(NumberedTexts, TextsOneByteApartAreToldApartWhereverThatByteStands)
{
    for (const qsizetype size : {1, 3, 4, 7, 8, 9, 15, 16, 17, 20, 23, 24, 25, 31, 32, 33, 47}) {
        const QByteArray base = TextOf(size);
        NumberedTexts texts;
        const LoneText whole(base);
        ASSERT_EQ(texts.Number(whole.View()).first, 0);
        for (qsizetype at = 0; at < size; ++at) {
            QByteArray other = base;
            other[at] = char(other[at] ^ 0x20);
            const LoneText changed(other);
            SCOPED_TRACE(testing::Message() << "length " << size << ", byte " << at);
            EXPECT_FALSE(NumberedTexts::Same(changed.View(), whole.View()));
            EXPECT_EQ(texts.Find(changed.View()), -1);
            EXPECT_EQ(texts.Number(changed.View()), std::make_pair(at + 1, true));
        }
        EXPECT_EQ(texts.Find(whole.View()), 0);
    }
}
