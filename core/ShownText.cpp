#include "core/ShownText.h"

#include <algorithm>

namespace {

// Whether the character must not reach the screen raw.
bool NeedsEscape(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Marks and formatting that turn the direction of what follows, and breaks that start a line.
    const bool direction = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
                           || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
    return control || direction;
}

// The escape that stands for a character that must not reach the screen raw; empty for one
// shown as it is.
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
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// Hands the text on a piece per character, its escape or the character itself, until take
// says it needs no more. Quoted: a quote and a backslash are escaped too.
template <typename Take>
void EachPiece(const QString& text, bool quoted, Take take)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        ++i;
        QString piece = Escape(c);
        if (piece.isEmpty() && quoted && (c == '"' || c == '\\'))
            piece = QString(QLatin1Char('\\')) + QChar(char16_t(c));
        if (!take(piece.isEmpty() ? QStringView(text).mid(start, i - start) : QStringView(piece)))
            return;
    }
}

// The text with its escapes, cut to `longest` characters ending in "…" when longer (and
// longest is not negative).
QString Shown(const QString& text, bool quoted, int longest)
{
    QString whole;
    whole.reserve(longest < 0 ? text.size() : std::min<qsizetype>(text.size(), longest + 1));
    // Nothing past the first piece that does not fit is needed.
    EachPiece(text, quoted, [&whole, longest](QStringView piece) {
        whole += piece;
        return longest < 0 || whole.size() <= longest;
    });
    if (longest < 0 || whole.size() <= longest)
        return whole;
    QString cut;
    EachPiece(text, quoted, [&cut, longest](QStringView piece) {
        if (cut.size() + piece.size() > longest - 1)
            return false;
        cut += piece;
        return true;
    });
    return cut + QChar(0x2026);
}

} // namespace

QString ShownText::Visible(const QString& text, int longest)
{
    return Shown(text, false, longest);
}

bool ShownText::IsPlain(QStringView text)
{
    // Every character escaped lies in the first plane: a surrogate is never one of them.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return NeedsEscape(c.unicode()); });
}

QString ShownText::Name(const QString& name, int longest)
{
    return Shown(name, true, longest);
}

QString ShownText::ToolTip(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // A tip that reads as markup is shown as markup; one held in a paragraph of escaped text is
    // shown as written.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
