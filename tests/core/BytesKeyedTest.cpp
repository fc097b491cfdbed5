#include "core/BytesKeyed.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(BytesKeyed, FindsEachKeyByItsBytesAlone)
{
    BytesKeyed<int> keyed;
    EXPECT_EQ(keyed.Find("BANK"), nullptr);   // nothing kept yet
    const QByteArray nul("A\0B", 3);
    const QByteArray longKey(300, 'x');
    struct Case { QByteArray bytes; int value; };
    const Case cases[] = {
        {"BANK", 1},
        {"bank", 2},               // letter case tells keys apart
        {"BANK ", 3},              // so does a trailing blank
        {"", 4},                   // the empty text
        {nul, 5},                  // a nul inside is a byte like any other
        {QByteArray("A"), 6},      // and the bytes before it another key
        {longKey, 7},
        {longKey.chopped(1) + 'y', 8},
    };
    for (const Case& c : cases)
        keyed.Add(c.bytes, c.value);
    for (const Case& c : cases) {
        // Looked up from bytes of its own, as the next row hands them over.
        const QByteArray again(c.bytes.constData(), c.bytes.size());
        const int* found = keyed.Find(again);
        ASSERT_NE(found, nullptr) << c.value;
        EXPECT_EQ(*found, c.value);
    }
    // Absent bytes are the empty text; a key kept again keeps its first value.
    ASSERT_NE(keyed.Find(QByteArrayView()), nullptr);
    EXPECT_EQ(*keyed.Find(QByteArrayView()), 4);
    keyed.Add("BANK", 99);
    EXPECT_EQ(*keyed.Find("BANK"), 1);
    for (const QByteArray& absent : {QByteArray("BAN"), QByteArray("BANKS"), QByteArray("Bank"), QByteArray("A\0", 2),
                                     QByteArray("  ")})
        EXPECT_EQ(keyed.Find(absent), nullptr) << absent.toHex().constData();
}

TEST(BytesKeyed, KeepsEveryKeyAsItGrows)
{
    // Thousands of keys, alike but for a few digits, kept as the table grows past each size.
    BytesKeyed<bool> keyed;
    constexpr int kKeys = 5000;
    for (int i = 0; i < kKeys; ++i)
        keyed.Add(QByteArray::number(i).rightJustified(8, '0'), i % 3 == 0);
    for (int i = 0; i < kKeys; ++i) {
        const bool* found = keyed.Find(QByteArray::number(i).rightJustified(8, '0'));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i % 3 == 0) << i;
    }
    for (int i = kKeys; i < 2 * kKeys; ++i)
        ASSERT_EQ(keyed.Find(QByteArray::number(i).rightJustified(8, '0')), nullptr) << i;
}
