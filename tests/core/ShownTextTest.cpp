// Text from a file, a statement or the book as messages show it: one line, read in the order it
// is stored, a name cut short ending in "…".
#include "core/ShownText.h"

#include <QTextBoundaryFinder>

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
    // A character outside the first plane is never split, and counts one.
    const QString face = QString::fromUtf8("😀");
    EXPECT_EQ(ShownText::Name(QString(58, 'p') + face + face, 60), QString(58, 'p') + face + face);
    EXPECT_EQ(ShownText::Name(QString(58, 'p') + face + face + face, 60), QString(58, 'p') + face + ellipsis);
    EXPECT_EQ(ShownText::Visible(QString(10, 'v'), 5), "vvvv" + ellipsis);
    EXPECT_EQ(ShownText::Visible(QString(10, 'v')), QString(10, 'v'));
}

// Characters that have no width of their own would make two texts read the same ("BANK" and
// "BANK" with a zero-width blank): each is escaped as a direction mark is, in a list and in a
// message alike. An accent, and a variation selector that picks a glyph, are text.
TEST(ShownText, CharactersWithoutWidthAreEscapedAndMarksThatShowStay)
{
    struct Case
    {
        QString text;
        const char* visible;
    };
    // One character as a text (fromUcs4 would drop a byte-order mark).
    const auto u = [](char32_t c) {
        if (!QChar::requiresSurrogates(c))
            return QString(QChar(char16_t(c)));
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    };
    const Case cases[] = {
        {"BANK" + u(0x200B), R"(BANK\u200b)"},
        {u(0x200C) + u(0x200D) + u(0x2060) + u(0xFEFF), R"(\u200c\u200d\u2060\ufeff)"},
        {"pay" + u(0x00AD) + "ee" + u(0x180E), R"(pay\u00adee\u180e)"},
        {u(0x206A) + u(0x206F) + u(0x2064) + u(0xFFF9) + u(0xFFFB), R"(\u206a\u206f\u2064\ufff9\ufffb)"},
        // Default-ignorable code points that are drawn as nothing, though not format characters.
        {"a" + u(0x034F) + u(0x115F) + u(0x1160) + u(0x3164) + u(0xFFA0) + u(0x17B4) + u(0x17B5),
         R"(a\u034f\u115f\u1160\u3164\uffa0\u17b4\u17b5)"},
        // Beyond the first plane, the two halves as a JSON text writes them: tag characters,
        // a musical format character.
        {"ID" + u(0xE0001) + u(0xE0041) + u(0x1D173), R"(ID\udb40\udc01\udb40\udc41\ud834\udd73)"},
        // Kept: an accent after its letter, variation selectors (the text and the emoji forms,
        // one beyond the first plane, a Mongolian one), a letter beyond the first plane.
        {"e" + u(0x0301) + u(0x2764) + u(0xFE0F) + u(0x845B) + u(0xE0100) + u(0x1820) + u(0x180B) + u(0x1D400),
         nullptr},
    };
    for (const Case& c : cases) {
        const QString visible = c.visible ? QString::fromUtf8(c.visible) : c.text;
        SCOPED_TRACE(visible.toStdString());
        EXPECT_EQ(ShownText::Visible(c.text), visible);
        EXPECT_EQ(ShownText::Name(c.text), visible);
        EXPECT_EQ(ShownText::IsPlain(c.text), c.visible == nullptr);
    }

    // Every character of every plane: a list draws raw what IsPlain passes, so it passes only
    // what Visible leaves as it is; and every format character is escaped.
    int disagreements = 0;
    int formatsShownRaw = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one = u(c);
        const bool kept = ShownText::Visible(one) == one;
        if (ShownText::IsPlain(one) != kept && disagreements++ < 5)
            ADD_FAILURE() << "IsPlain and Visible disagree on U+" << std::hex << uint(c);
        if (kept && QChar::category(c) == QChar::Other_Format && formatsShownRaw++ < 5)
            ADD_FAILURE() << "format character U+" << std::hex << uint(c) << " shown raw";
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_EQ(formatsShownRaw, 0);
}

// A name is cut between whole characters, counted as a reader counts them: a letter with its
// accents is one, and so is a character beyond the first plane.
TEST(ShownText, ANameIsCutBetweenWholeCharacters)
{
    const QString ellipsis(QChar(0x2026));
    const QString accented = QStringLiteral("e\u0301");
    const QString name = QString(58, 'a') + accented + "xyz";
    for (const QString& cut : {ShownText::Name(name), ShownText::Visible(name, ShownText::kLongest)}) {
        SCOPED_TRACE(cut.toStdString());
        EXPECT_TRUE(cut == QString(58, 'a') + accented + ellipsis || cut == QString(58, 'a') + ellipsis);
        // No cut lands between a letter and its accent.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
        characters.setPosition(cut.size() - 1);
        EXPECT_TRUE(characters.isAtBoundary());
    }

    const QString face = QString::fromUtf8("😀");
    const QString faces = face.repeated(70);
    EXPECT_EQ(ShownText::Name(faces), face.repeated(59) + ellipsis);
    EXPECT_EQ(ShownText::Visible(faces, 60), face.repeated(59) + ellipsis);
    EXPECT_EQ(ShownText::Name(face.repeated(60)), face.repeated(60));
    // A long name of accented letters, each one character.
    EXPECT_EQ(ShownText::Name(accented.repeated(500)), accented.repeated(59) + ellipsis);
    // An escape counts the characters it shows.
    EXPECT_EQ(ShownText::Name(QString(50, 'a') + QChar(0x200B) + "bcdef"), QString(50, 'a') + "\\u200b" + "bcd" + ellipsis);
}

// A joiner a script needs to write a name (after a virama, between letters that join, inside an
// emoji sequence) is part of how the name reads, and stays as written; anywhere else it could
// only make two names read the same, and it is escaped.
TEST(ShownText, JoinersAScriptNeedsStayAsWrittenAndOthersAreEscaped)
{
    struct Case
    {
        const char* where;
        QString text;
        QString visible;   // empty: as written
    };
    const QString persian = QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
    const Case cases[] = {
        {"a Persian word", persian, {}},
        {"a Hindi conjunct written with a non-joiner", QStringLiteral("\u0915\u094D\u200C\u0937"), {}},
        {"a Hindi conjunct written with a joiner", QStringLiteral("\u0915\u094D\u200D\u0937"), {}},
        {"a Malayalam chillu in its old form, at the name's end", QStringLiteral("\u0D28\u0D4D\u200D"), {}},
        {"an emoji family", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), {}},
        {"an emoji with a skin tone", QStringLiteral("\U0001F468\U0001F3FD\u200D\U0001F469"), {}},
        {"an emoji with its variation selector", QStringLiteral("\u2764\uFE0F\u200D\U0001F525"), {}},
        {"marks on either side", QStringLiteral("\u0645\u064E\u200C\u0651\u062E"), {}},
        {"between Latin letters", QStringLiteral("BAN\u200DK"), QStringLiteral("BAN\\u200dK")},
        {"at a Latin name's end", QStringLiteral("BANK\u200C"), QStringLiteral("BANK\\u200c")},
        {"at a name's start", QStringLiteral("\u200C\u0645\u06CC"), QStringLiteral("\\u200c\u0645\u06CC")},
        {"at a name's end", QStringLiteral("\u0645\u06CC\u200C"), QStringLiteral("\u0645\u06CC\\u200c")},
        {"before an emoji at the start", QStringLiteral("\u200D\U0001F468"), QStringLiteral("\\u200d\U0001F468")},
        {"after an emoji at the end", QStringLiteral("\U0001F468\u200D"), QStringLiteral("\U0001F468\\u200d")},
        {"Latin then Arabic", QStringLiteral("a\u200C\u0645"), QStringLiteral("a\\u200c\u0645")},
        {"Arabic then Latin", QStringLiteral("\u0645\u200Ca"), QStringLiteral("\u0645\\u200ca")},
        {"after a letter that joins only to the right", QStringLiteral("\u062F\u200C\u0645"),
         QStringLiteral("\u062F\\u200c\u0645")},
        {"after it with a mark between", QStringLiteral("\u062F\u064E\u200C\u0645"),
         QStringLiteral("\u062F\u064E\\u200c\u0645")},
        {"before a letter that joins to neither side", QStringLiteral("\u0645\u200C\u0621"),
         QStringLiteral("\u0645\\u200c\u0621")},
        {"with an escaped character between", QStringLiteral("\u0645\u200B\u200C\u062E"),
         QStringLiteral("\u0645\\u200b\\u200c\u062E")},
        {"a joiner between letters that join", QStringLiteral("\u0645\u200D\u062E"),
         QStringLiteral("\u0645\\u200d\u062E")},
        {"a non-joiner between emoji", QStringLiteral("\U0001F468\u200C\U0001F469"),
         QStringLiteral("\U0001F468\\u200c\U0001F469")},
        {"an emoji then a letter", QStringLiteral("\U0001F468\u200DA"), QStringLiteral("\U0001F468\\u200dA")},
        {"a skin tone alone before it", QStringLiteral("\U0001F3FD\u200D\U0001F469"),
         QStringLiteral("\U0001F3FD\\u200d\U0001F469")},
        {"a second one after a virama", QStringLiteral("\u0915\u094D\u200C\u200C\u0937"),
         QStringLiteral("\u0915\u094D\u200C\\u200c\u0937")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QString visible = c.visible.isEmpty() ? c.text : c.visible;
        EXPECT_EQ(ShownText::Visible(c.text), visible);
        EXPECT_EQ(ShownText::Name(c.text), visible);
        EXPECT_EQ(ShownText::IsPlain(c.text), c.visible.isEmpty());
        EXPECT_TRUE(ShownText::ToolTip(c.text).contains(visible.toHtmlEscaped()));
    }
}

// A kept joiner is no character of its own when a name is cut, and no cut parts it from the
// letters it joins: the cut falls before them or after them.
TEST(ShownText, ACutCountsAKeptJoinerAsNoCharacterAndNeverPartsItFromItsLetters)
{
    const QString ellipsis(QChar(0x2026));
    const QString persian = QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");   // seven letters
    EXPECT_EQ(ShownText::Visible(persian, 7), persian);
    EXPECT_EQ(ShownText::Name(persian, 7), persian);
    EXPECT_EQ(ShownText::Visible(persian, 6), QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627") + ellipsis);
    // A cut after the joiner would part it from the letter it joins to.
    EXPECT_EQ(ShownText::Visible(persian, 3), QStringLiteral("\u0645") + ellipsis);
    EXPECT_EQ(ShownText::Visible(persian, 4), QStringLiteral("\u0645\u06CC\u200C\u062E") + ellipsis);

    const QString conjunct = QStringLiteral("\u0915\u094D\u200C\u0937");
    EXPECT_EQ(ShownText::Visible(conjunct.repeated(10), 20), conjunct.repeated(10));
    EXPECT_EQ(ShownText::Visible(conjunct.repeated(10), 5), conjunct.repeated(2) + ellipsis);
    // Four characters: two letters, a chillu and a blank.
    const QString word = QStringLiteral("\u0D05\u0D35\u0D28\u0D4D\u200D ");
    EXPECT_EQ(ShownText::Name(word.repeated(15)), word.repeated(15));
    EXPECT_EQ(ShownText::Name(word.repeated(15) + "x"), word.repeated(14) + QStringLiteral("\u0D05\u0D35") + ellipsis);
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(ShownText::Name(family.repeated(60)), family.repeated(60));
    EXPECT_EQ(ShownText::Visible(family.repeated(70), 60), family.repeated(59) + ellipsis);

    // At every length, what is kept of a name is its start, and it never ends in a joiner.
    for (const QString& name : {persian.repeated(3), conjunct.repeated(6), word.repeated(8), family.repeated(8)}) {
        for (int longest = 1; longest <= 30; ++longest) {
            const QString cut = ShownText::Visible(name, longest);
            SCOPED_TRACE(cut.toStdString());
            if (cut == name)
                continue;
            ASSERT_TRUE(cut.endsWith(ellipsis));
            const QString kept = cut.chopped(1);
            EXPECT_TRUE(name.startsWith(kept));
            EXPECT_FALSE(kept.endsWith(QChar(0x200C)) || kept.endsWith(QChar(0x200D))
                         || name.mid(kept.size()).startsWith(QChar(0x200C)) || name.mid(kept.size()).startsWith(QChar(0x200D)));
        }
    }
}

// A tool tip shows the whole text as written: a direction override or a character without
// width escaped as the cell shows it, so the tip never reads reversed; its lines and tabs kept.
TEST(ShownText, AToolTipEscapesDirectionMarksAndCharactersWithoutWidth)
{
    const QString tip = ShownText::ToolTip(QStringLiteral("a\u202Eb"));
    EXPECT_FALSE(tip.contains(QChar(0x202E)));
    EXPECT_TRUE(tip.contains(QStringLiteral("a\\u202eb"))) << tip.toStdString();
    const QString invisible = ShownText::ToolTip(QStringLiteral("BANK\u200B\u2066"));
    EXPECT_TRUE(invisible.contains(QStringLiteral("BANK\\u200b\\u2066"))) << invisible.toStdString();
    const QString lines = ShownText::ToolTip(QStringLiteral("First line\nsecond\tline"));
    EXPECT_TRUE(lines.contains(QStringLiteral("First line\nsecond\tline"))) << lines.toStdString();
    EXPECT_TRUE(ShownText::ToolTip(QString()).isEmpty());
}

} // namespace
