// Text from a file, a statement or the book as messages show it: one line, read in the order it
// is stored, a name cut short ending in "…".
#include "core/ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, ControlAndDirectionCharactersAreEscapedAsJSONWritesThem)
{
    struct Case
    {
        QString text;
        const char* visible;   // Visible
        const char* name;      // Name
    };
    const Case cases[] = {
        {"FEE", "FEE", "FEE"},
        {"a\nb\rc\td\be\ff", R"(a\nb\rc\td\be\ff)", R"(a\nb\rc\td\be\ff)"},
        {QString("a") + QChar(0) + "b", R"(a\u0000b)", R"(a\u0000b)"},
        {"\x1b[2J\x07\x7f", R"(\u001b[2J\u0007\u007f)", R"(\u001b[2J\u0007\u007f)"},
        {QString("x") + QChar(0x85) + QChar(0x9f), R"(x\u0085\u009f)", R"(x\u0085\u009f)"},
        {QString::fromUtf8("a\u202Eb\u2066c\u2069d\u200Ee\u200Ff\u061Cg\u202Ah"),
         R"(a\u202eb\u2066c\u2069d\u200ee\u200ff\u061cg\u202ah)", R"(a\u202eb\u2066c\u2069d\u200ee\u200ff\u061cg\u202ah)"},
        {QString::fromUtf8("line\u2028para\u2029"), R"(line\u2028para\u2029)", R"(line\u2028para\u2029)"},
        // A quote and a backslash are escaped in a name, as between a JSON text's quotes.
        {R"(say "hi" \ there)", R"(say "hi" \ there)", R"(say \"hi\" \\ there)"},
        // Letters of every script stay as they are.
        {QString::fromUtf8("Café ü € שלום 😀"), "Café ü € שלום 😀", "Café ü € שלום 😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::Visible(c.text).toStdString(), c.visible);
        EXPECT_EQ(ShownText::Name(c.text).toStdString(), c.name);
    }
}

TEST(ShownText, ANameCutShortEndsInAnEllipsisAndSplitsNoEscape)
{
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(ShownText::Name(QString(60, 'p')), QString(60, 'p'));
    EXPECT_EQ(ShownText::Name(QString(61, 'p')), QString(59, 'p') + ellipsis);
    EXPECT_EQ(ShownText::Name(QString(10000, 'p')).size(), ShownText::kLongest);
    // An escape that would not fit whole is left out whole.
    EXPECT_EQ(ShownText::Name(QString(55, 'p') + "\n\n\n", 60), QString(55, 'p') + "\\n\\n" + ellipsis);
    EXPECT_EQ(ShownText::Name(QString(56, 'p') + QChar(0x202E) + "x", 60), QString(56, 'p') + ellipsis);
    // A character outside the first plane is never split.
    const QString face = QString::fromUtf8("😀");
    EXPECT_EQ(ShownText::Name(QString(58, 'p') + face + face, 60), QString(58, 'p') + ellipsis);
    EXPECT_EQ(ShownText::Visible(QString(10, 'v'), 5), "vvvv" + ellipsis);
    EXPECT_EQ(ShownText::Visible(QString(10, 'v')), QString(10, 'v'));
}

} // namespace
