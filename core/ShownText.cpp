#include "core/ShownText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The character at i, a pair of surrogates read as one; i is moved past it.
char32_t NextCharacter(QStringView text, qsizetype& i)
{
    const QChar first = text.at(i++);
    if (first.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(i++));
    return first.unicode();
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

// Whether the character must not reach the screen raw.
bool NeedsEscape(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Breaks that start a line.
    const bool lineBreak = c == 0x2028 || c == 0x2029;
    return control || lineBreak || HasNoWidth(c);
}

// The escape that stands for a character that must not reach the screen raw; empty for one
// shown as it is. Beyond the first plane, its two UTF-16 halves, as a JSON text writes them.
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
    if (!NeedsEscape(c))
        return QString();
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

// The text with its escapes appended to shown; whether any character was escaped.
bool Write(QStringView text, Writing how, QString& shown)
{
    bool escaped = false;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        const char32_t c = NextCharacter(text, i);
        QString piece;
        if (how.quoted && (c == '"' || c == '\\'))
            piece = QString(QLatin1Char('\\')) + QChar(char16_t(c));
        else if (!how.keepLines || (c != '\n' && c != '\t'))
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
        Write(text, how, whole);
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
            const qsizetype end = finder.toNextBoundary();
            if (end < 0 || (end == stretch && !all))
                break;
            QString piece;
            const bool escaped = Write(QStringView(text).mid(start, end - start), how, piece);
            count += escaped ? Characters(piece) : 1;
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
        if (NeedsEscape(NextCharacter(text, i)))
            return false;
    }
    return true;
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
    Write(text, Writing{false, true}, shown);
    // A tip that reads as markup is shown as markup; one held in a paragraph of escaped text is
    // shown as written.
    return QStringLiteral("<p style='white-space:pre'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}
