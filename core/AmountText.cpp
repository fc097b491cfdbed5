/*
 * Turns typed text into a Currency in stages: blanks and currency signs go first, then brackets or
 * a sign, then group commas, and Currency::FromText reads the plain number left. A stage that
 * fails returns the outcome set so far. ReadShown builds on Read and rounds its value.
 */
#include "core/AmountText.h"

#include <QStringList>

namespace {

bool IsCurrencySign(QChar c)
{
    return c.category() == QChar::Symbol_Currency;
}

// Digits with commas only between complete groups of three ("1,234,567"): the commas go.
bool StripGroupCommas(QString& whole)
{
    if (!whole.contains(QLatin1Char(',')))
        return true;
    const QStringList groups = whole.split(QLatin1Char(','));
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    whole.remove(QLatin1Char(','));
    return true;
}

} // namespace

AmountText::Result AmountText::Read(const QString& text)
{
    Result result;
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace() && !IsCurrencySign(c))
            t.append(c);
    }
    if (t.isEmpty())
        return result;

    // Text of blanks or currency signs alone has returned as Empty; the early returns below report
    // Unreadable.
    result.outcome = Outcome::Unreadable;
    bool negative = false;
    // The size test leaves "()" whole, for the digit check to refuse.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')) && t.size() > 2) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        // "(-5)" would carry two signs.
        if (negative)
            return result;
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if (!StripGroupCommas(whole))
        return result;
    for (QChar c : whole) {
        // isDigit also takes digits of other scripts; the bound keeps ASCII ones only.
        if (!c.isDigit() || c.unicode() > 127)
            return result;
    }
    // A second point or a late comma is refused here: "1.2,3" leaves "2,3".
    for (QChar c : fraction) {
        if (!c.isDigit() || c.unicode() > 127)
            return result;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return result;
    const QString plain = whole + (point < 0 ? QString() : QStringLiteral(".") + fraction);
    const std::optional<Currency> value = Currency::FromText(plain);
    if (!value)
        return result;
    result.outcome = Outcome::Amount;
    result.value = negative ? -*value : *value;
    return result;
}

std::optional<Currency> AmountText::ReadShown(const QString& text, int decimals)
{
    const Result read = Read(text);
    if (!read.IsAmount())
        return std::nullopt;
    // Rounding can leave the range: 999,999,999,999.99 at 0 decimals becomes OutOfRange.
    const Currency shown = read.value.RoundedTo(decimals);
    if (!shown.InRange())
        return std::nullopt;
    return shown;
}
