#include "core/FixedText.h"

#include <gtest/gtest.h>

TEST(FixedText, CutsOnACharacterBoundary)
{
    struct Case { QString text; int bytes; QString expected; };
    const Case cases[] = {
        {QString::fromUtf8("VAT"), 60, QString::fromUtf8("VAT")},                 // shorter: unchanged
        {QString::fromUtf8("ABCDE"), 5, QString::fromUtf8("ABCDE")},              // exactly the width
        {QString::fromUtf8("ABCDEF"), 5, QString::fromUtf8("ABCDE")},             // plain cut
        {QString::fromUtf8("Caf\u00e9"), 4, QString::fromUtf8("Caf")},            // é is two bytes: never half of it
        {QString::fromUtf8("Caf\u00e9"), 5, QString::fromUtf8("Caf\u00e9")},
        {QString::fromUtf8("a\u00b1b"), 2, QString::fromUtf8("a")},               // the note separator ± is two bytes
        {QString::fromUtf8("\u20ac\u20ac"), 5, QString::fromUtf8("\u20ac")},       // € is three bytes
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), 4, QString::fromUtf8("x")},   // four-byte emoji
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), 5, QString::fromUtf8("x\xF0\x9F\x98\x80")},
        {QString::fromUtf8("abc"), 0, QString()},
    };
    for (const Case& c : cases) {
        const QString cut = FixedText(c.text, c.bytes);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.bytes;
        EXPECT_LE(cut.toUtf8().size(), std::max(c.bytes, 0));
        EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
    }
}
