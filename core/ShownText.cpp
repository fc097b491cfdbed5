#include "core/ShownText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>

namespace {

constexpr char16_t kNonJoiner = 0x200C;
constexpr char16_t kJoiner = 0x200D;
constexpr unsigned char kVirama = 9;   // the canonical combining class of a virama

// The character at i, a pair of surrogates read as one; i is moved past it.
char32_t NextCharacter(QStringView text, qsizetype& i)
{
    const QChar first = text.at(i++);
    if (first.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(i++));
    return first.unicode();
}

// The character that ends just before i, a pair of surrogates read as one; i is moved to its start.
char32_t PreviousCharacter(QStringView text, qsizetype& i)
{
    const QChar last = text.at(--i);
    if (last.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
        --i;
        return QChar::surrogateToUcs4(text.at(i), last);
    }
    return last.unicode();
}

// A character of no width of its own, drawn as nothing, so that two different texts would read
// the same: every format character (the direction marks, embeddings, overrides and isolates
// among them, the zero-width blanks and joiners, the soft hyphen, the byte-order mark, the tag
// characters) and the other code points a renderer ignores (the grapheme joiner, the Hangul
// fillers, the Khmer inherent vowels, the unassigned ones kept for more of them). The
// variation selectors are not among them: each picks a glyph of the character before.
bool HasNoWidth(char32_t c)
{
    if (c < 0xAD)
        return false;
    if (QChar::category(c) == QChar::Other_Format)
        return true;
    switch (c) {
    case 0x034F:
    case 0x115F:
    case 0x1160:
    case 0x17B4:
    case 0x17B5:
    case 0x3164:
    case 0xFFA0: return true;
    default: break;
    }
    return (c >= 0x2060 && c <= 0x206F) || (c >= 0xFFF0 && c <= 0xFFF8)
           || (c >= 0xE0000 && c <= 0xE0FFF && !(c >= 0xE0100 && c <= 0xE01EF));
}

// Whether the character must not reach the screen raw, wherever it stands.
bool NeedsEscape(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Breaks that start a line.
    const bool lineBreak = c == 0x2028 || c == 0x2029;
    return control || lineBreak || HasNoWidth(c);
}

// The pictographic characters an emoji sequence joins (Unicode's Extended_Pictographic, as of
// Unicode 14). Qt finds where such a sequence ends but does not say which characters are
// pictographic, so they are listed here: a few symbols, then blocks of emoji.
struct Range
{
    char32_t first;
    char32_t last;
};
constexpr Range kPictographic[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C},   {0x2049, 0x2049},   {0x2122, 0x2122},
    {0x2139, 0x2139},   {0x2194, 0x2199},   {0x21A9, 0x21AA},   {0x231A, 0x231B},   {0x2328, 0x2328},
    {0x2388, 0x2388},   {0x23CF, 0x23CF},   {0x23E9, 0x23F3},   {0x23F8, 0x23FA},   {0x24C2, 0x24C2},
    {0x25AA, 0x25AB},   {0x25B6, 0x25B6},   {0x25C0, 0x25C0},   {0x25FB, 0x25FE},   {0x2600, 0x2605},
    {0x2607, 0x2612},   {0x2614, 0x2685},   {0x2690, 0x2705},   {0x2708, 0x2712},   {0x2714, 0x2714},
    {0x2716, 0x2716},   {0x271D, 0x271D},   {0x2721, 0x2721},   {0x2728, 0x2728},   {0x2733, 0x2734},
    {0x2744, 0x2744},   {0x2747, 0x2747},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2763, 0x2767},   {0x2795, 0x2797},   {0x27A1, 0x27A1},   {0x27B0, 0x27B0},
    {0x27BF, 0x27BF},   {0x2934, 0x2935},   {0x2B05, 0x2B07},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x3030, 0x3030},   {0x303D, 0x303D},   {0x3297, 0x3297},   {0x3299, 0x3299},
    {0x1F000, 0x1F0FF}, {0x1F10D, 0x1F10F}, {0x1F12F, 0x1F12F}, {0x1F16C, 0x1F171}, {0x1F17E, 0x1F17F},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1AD, 0x1F1E5}, {0x1F201, 0x1F20F}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F23A}, {0x1F23C, 0x1F23F}, {0x1F249, 0x1F3FA}, {0x1F400, 0x1F53D},
    {0x1F546, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F774, 0x1F77F}, {0x1F7D5, 0x1F7FF}, {0x1F80C, 0x1F80F},
    {0x1F848, 0x1F84F}, {0x1F85A, 0x1F85F}, {0x1F888, 0x1F88F}, {0x1F8AE, 0x1F8FF}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1FAFF}, {0x1FC00, 0x1FFFD},
};

static_assert(std::is_sorted(std::begin(kPictographic), std::end(kPictographic),
                             [](const Range& a, const Range& b) { return a.last < b.first; }),
              "the ranges are looked up by halving");

bool IsPictographic(char32_t c)
{
    const auto after = std::upper_bound(std::begin(kPictographic), std::end(kPictographic), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kPictographic) && c <= std::prev(after)->last;
}

// What may follow an emoji and change only its look: a skin tone, the text or the emoji form.
bool ChangesEmoji(char32_t c)
{
    return (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0xFE0E || c == 0xFE0F;
}

// A mark that letters join across (joining type T), shown as written: an escape between two
// letters stands between them on the screen, so no join reaches across it.
bool JoinedAcross(char32_t c)
{
    return QChar::joiningType(c) == QChar::Joining_Transparent && !NeedsEscape(c);
}

// Whether the non-joiner at `at` stands between two letters that would join without it: before
// it one that joins to the next (L or D), after it one that joins to the one before (R or D),
// with only marks between.
bool BetweenJoiningLetters(QStringView text, qsizetype at)
{
    qsizetype i = at;
    char32_t before = 0;
    do {
        if (i == 0)
            return false;
        before = PreviousCharacter(text, i);
    } while (JoinedAcross(before));
    const QChar::JoiningType left = QChar::joiningType(before);
    if (left != QChar::Joining_Left && left != QChar::Joining_Dual)
        return false;
    i = at + 1;
    char32_t after = 0;
    do {
        if (i == text.size())
            return false;
        after = NextCharacter(text, i);
    } while (JoinedAcross(after));
    const QChar::JoiningType right = QChar::joiningType(after);
    return right == QChar::Joining_Right || right == QChar::Joining_Dual;
}

// Whether the joiner at `at` joins two pictographic characters into one emoji, the first one
// perhaps with its skin tone or form.
bool InEmojiSequence(QStringView text, qsizetype at)
{
    qsizetype i = at;
    char32_t before = PreviousCharacter(text, i);
    if (ChangesEmoji(before) && i > 0)
        before = PreviousCharacter(text, i);
    qsizetype next = at + 1;
    return IsPictographic(before) && next < text.size() && IsPictographic(NextCharacter(text, next));
}

// Whether the character c, standing at `at` in the text, must not reach the screen raw there.
bool NeedsEscapeAt(QStringView text, qsizetype at, char32_t c)
{
    return NeedsEscape(c) && !ShownText::IsKeptJoiner(text, at);
}

// The escape that stands for a character that must not reach the screen raw. Beyond the first
// plane, its two UTF-16 halves, as a JSON text writes them.
QString Escape(char32_t c)
{
    switch (c) {
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    case '\b': return QStringLiteral("\\b");
    case '\f': return QStringLiteral("\\f");
    default: break;
    }
    const auto unit = [](char16_t u) { return QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0')); };
    if (QChar::requiresSurrogates(c))
        return unit(QChar::highSurrogate(c)) + unit(QChar::lowSurrogate(c));
    return unit(char16_t(c));
}

// How a piece of text is written out: Visible's escapes, with a quote and a backslash escaped
// too when quoted, and a line end and a tab kept when the lines are.
struct Writing
{
    bool quoted = false;
    bool keepLines = false;
};

// The text's characters from `from` to `to` with their escapes appended to shown, each judged
// where it stands in the whole text; whether any character was escaped.
bool Write(QStringView text, qsizetype from, qsizetype to, Writing how, QString& shown)
{
    bool escaped = false;
    for (qsizetype i = from; i < to;) {
        const qsizetype start = i;
        const char32_t c = NextCharacter(text, i);
        QString piece;
        if (how.quoted && (c == '"' || c == '\\'))
            piece = QString(QLatin1Char('\\')) + QChar(char16_t(c));
        else if ((!how.keepLines || (c != '\n' && c != '\t')) && NeedsEscapeAt(text, start, c))
            piece = Escape(c);
        if (piece.isEmpty()) {
            shown += text.mid(start, i - start);
        } else {
            shown += piece;
            escaped = true;
        }
    }
    return escaped;
}

// The characters a reader counts in a shown piece: a letter with its accents, a character
// beyond the first plane, each one.
qsizetype Characters(const QString& shown)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The text with its escapes, cut between whole characters to `longest` characters ending in
// "…" when longer (and longest is not negative). The characters of the text are found in a
// stretch of its start that grows until it holds what is shown: nothing past that is read.
QString Shown(const QString& text, Writing how, int longest)
{
    QString whole;
    if (longest < 0) {
        whole.reserve(text.size());
        Write(text, 0, text.size(), how, whole);
        return whole;
    }
    qsizetype stretch = std::min<qsizetype>(text.size(), 2 * qsizetype(longest) + 16);
    for (;; stretch = std::min(text.size(), stretch * 2)) {
        // The last boundary of a stretch shorter than the text may fall inside a character.
        const bool all = stretch == text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), stretch);
        whole.clear();
        QString cut;
        bool cutDone = false;
        qsizetype count = 0;
        qsizetype start = 0;
        while (start < stretch) {
            // One character, or the characters a kept joiner holds together: the joiner is no
            // character of its own, and no cut parts it from either neighbour.
            qsizetype end = start;
            qsizetype characters = 0;
            do {
                end = finder.toNextBoundary();
                ++characters;
            } while (end > 0 && end < stretch
                     && (ShownText::IsKeptJoiner(text, end - 1) || ShownText::IsKeptJoiner(text, end)));
            if (end < 0 || (end == stretch && !all))
                break;
            QString piece;
            const bool escaped = Write(text, start, end, how, piece);
            count += escaped ? Characters(piece) : characters;
            whole += piece;
            // No character and no escape is split: one that does not fit is left out whole.
            if (!cutDone && count <= longest - 1)
                cut += piece;
            else
                cutDone = true;
            if (count > longest)
                return cut + QChar(0x2026);
            start = end;
        }
        if (all)
            return whole;
    }
}

} // namespace

QString ShownText::Visible(const QString& text, int longest)
{
    return Shown(text, Writing{}, longest);
}

bool ShownText::IsPlain(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        if (NeedsEscapeAt(text, at, NextCharacter(text, i)))
            return false;
    }
    return true;
}

bool ShownText::IsKeptJoiner(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size() || (text.at(at) != kNonJoiner && text.at(at) != kJoiner))
        return false;
    qsizetype before = at;
    if (QChar::combiningClass(PreviousCharacter(text, before)) == kVirama)
        return true;
    return text.at(at) == kNonJoiner ? BetweenJoiningLetters(text, at) : InEmojiSequence(text, at);
}

QString ShownText::Name(const QString& name, int longest)
{
    return Shown(name, Writing{true, false}, longest);
}

QString ShownText::ToolTip(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString shown;
    shown.reserve(text.size());
    Write(text, 0, text.size(), Writing{false, true}, shown);
    // A tip that reads as markup is shown as markup; one held in a paragraph of escaped text is
    // shown as written.
    return QStringLiteral("<p style='white-space:pre'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}
