#include "core/NumberFormat.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QRegularExpression>
#include <cmath>

namespace {

// A section split into literal text before and after its number field.
struct Section
{
    QString before;          // literal text; '\x01' marks where a minus sign goes
    QString after;
    bool hasField = false;
    bool grouping = false;
    int minInt = 0;          // '0' digits before the point
    int minFrac = 0;         // '0' digits after it
    int maxFrac = 0;         // all digit places after it
    bool hasMinus = false;
};

constexpr QChar kMinusMark = QChar(0x01);

QStringList SplitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            current += c;
            if (i + 1 < mask.size())
                current += mask[++i];
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

bool IsDigitPlace(QChar c) { return c == u'#' || c == u'0'; }

Section ParseSection(const QString& text)
{
    Section s;
    enum { Before, InField, After } state = Before;
    bool afterPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            if (state == InField)
                state = After;
            if (i + 1 < text.size())
                (state == Before ? s.before : s.after) += text[++i];
            continue;   // a lone trailing escape shows nothing
        }
        const bool startsField = IsDigitPlace(c)
            || (c == u'.' && i + 1 < text.size() && IsDigitPlace(text[i + 1]));
        if (state == Before && startsField) {
            state = InField;
            s.hasField = true;
        }
        if (state == InField) {
            if (IsDigitPlace(c)) {
                if (afterPoint) {
                    ++s.maxFrac;
                    if (c == u'0')
                        s.minFrac = s.maxFrac;
                } else if (c == u'0') {
                    ++s.minInt;
                }
                continue;
            }
            if (c == u',' && !afterPoint) {
                s.grouping = true;
                continue;
            }
            if (c == u'.' && !afterPoint) {
                afterPoint = true;
                continue;
            }
            state = After;
        }
        if (c == u'-') {
            s.hasMinus = true;
            (state == Before ? s.before : s.after) += kMinusMark;
            continue;
        }
        (state == Before ? s.before : s.after) += c;
    }
    return s;
}

struct Separators
{
    QString group = QStringLiteral(",");
    QString point = QStringLiteral(".");
};

Separators SeparatorsFor(NumberFormat::Form form)
{
    Separators sep;
    if (form == NumberFormat::Form::UserLocale) {
        const QLocale locale;
        sep.group = locale.groupSeparator();
        sep.point = locale.decimalPoint();
    }
    return sep;
}

// Builds the text of one section from the unsigned digits of the value
// ("1234.5000" already rounded to the section's decimals).
QString Render(const Section& s, const QString& magnitude, bool negative, const Separators& sep)
{
    QString minus = negative ? QStringLiteral("-") : QString();
    QString result = s.before;
    if (s.hasField) {
        const qsizetype point = magnitude.indexOf(u'.');
        QString whole = point < 0 ? magnitude : magnitude.left(point);
        QString frac = point < 0 ? QString() : magnitude.mid(point + 1);
        while (whole.size() > 1 && whole.startsWith(u'0'))
            whole.remove(0, 1);
        if (whole == u"0")
            whole.clear();
        while (whole.size() < s.minInt)
            whole.prepend(u'0');
        while (frac.size() > s.minFrac && frac.endsWith(u'0'))
            frac.chop(1);
        if (s.grouping && whole.size() > 3) {
            QString grouped;
            const qsizetype lead = whole.size() % 3;
            for (qsizetype i = 0; i < whole.size(); ++i) {
                if (i > 0 && (i - lead) % 3 == 0)
                    grouped += sep.group;
                grouped += whole[i];
            }
            whole = grouped;
        }
        result += whole;
        if (!frac.isEmpty())
            result += sep.point + frac;
    }
    result += s.after;
    result.replace(kMinusMark, minus);
    return result;
}

// A list formats the same few masks for every figure it shows: each mask is read once
// (per thread) and its sections kept.
const QVector<Section>& SectionsOf(const QString& mask)
{
    thread_local QHash<QString, QVector<Section>> read;
    auto it = read.constFind(mask);
    if (it != read.constEnd())
        return *it;
    if (read.size() >= 256)
        read.clear();
    QVector<Section> sections;
    for (const QString& text : SplitSections(mask))
        sections.append(ParseSection(text));
    return *read.insert(mask, sections);
}

enum class Sign { Negative, Zero, Positive };

// Chooses the section by sign and renders it. magnitudeFor gives the unsigned digits
// rounded to a number of decimals.
template <typename MagnitudeFn>
QString FormatBy(Sign sign, const QString& mask, NumberFormat::Form form, MagnitudeFn magnitudeFor)
{
    const QVector<Section>& sections = SectionsOf(mask);
    qsizetype index = 0;
    if (sign == Sign::Negative && sections.size() >= 2)
        index = 1;
    else if (sign == Sign::Zero && sections.size() >= 3)
        index = 2;
    const Section& s = sections[index];
    QString text = Render(s, magnitudeFor(s.maxFrac), sign == Sign::Negative && s.hasMinus, SeparatorsFor(form));
    // A one-section mask without a minus sign would hide the sign of a negative value.
    if (sign == Sign::Negative && index == 0 && !s.hasMinus)
        text.prepend(u'-');
    return text;
}

QString CurrencyMagnitude(Currency value, int decimals)
{
    QString text = value.Abs().ToText(std::min(decimals, 4));
    if (decimals > 4)
        text += QString(decimals - 4, u'0');
    return text;
}

// Normalises typed text to plain "-1234.5" form, or nothing when it is not a number.
std::optional<QString> PlainDecimal(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        if (text.front() == u'-')
            negative = !negative;
        text = text.mid(1);
    }
    // Group separators only between whole groups of three: "1,23" is a decimal comma,
    // not one hundred and twenty-three, and is refused.
    const QStringView whole = text.left(text.indexOf(u'.') < 0 ? text.size() : text.indexOf(u'.'));
    static const QRegularExpression groupedWhole(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    if (whole.contains(u',') && !groupedWhole.match(whole.toString()).hasMatch())
        return std::nullopt;
    QString plain;
    bool seenPoint = false;
    int digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            ++digits;
        } else if (c == u',' && !seenPoint && i > 0 && text[i - 1].isDigit()
                   && i + 1 < text.size() && text[i + 1].isDigit()) {
            continue;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return negative ? u'-' + plain : plain;
}

} // namespace

QString NumberFormat::Format(double value, const QString& mask, Form form)
{
    if (std::isnan(value))
        value = 0.0;
    const Sign sign = value < 0 ? Sign::Negative : (value > 0 ? Sign::Positive : Sign::Zero);
    return FormatBy(sign, mask, form, [value](int decimals) {
        return QString::number(std::fabs(value), 'f', decimals);
    });
}

QString NumberFormat::Format(Currency value, const QString& mask, Form form)
{
    // Its own words, never taken through a mask for digits: grouped and bracketed they would
    // read as some figure.
    if (!value.InRange())
        return value.ToText();
    const Sign sign = value.IsNegative() ? Sign::Negative : (value.IsZero() ? Sign::Zero : Sign::Positive);
    return FormatBy(sign, mask, form, [value](int decimals) { return CurrencyMagnitude(value, decimals); });
}

QString NumberFormat::Format(qint64 value, const QString& mask, Form form)
{
    const Sign sign = value < 0 ? Sign::Negative : (value > 0 ? Sign::Positive : Sign::Zero);
    return FormatBy(sign, mask, form, [value](int decimals) {
        const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        QString text = QString::number(magnitude);
        if (decimals > 0)
            text += u'.' + QString(decimals, u'0');
        return text;
    });
}

int NumberFormat::Decimals(const QString& mask)
{
    return SectionsOf(mask).first().maxFrac;
}

QString NumberFormat::PlainText(Currency value, int minDecimals)
{
    QString text = value.ToText(4);
    const int keep = std::clamp(minDecimals, 0, 4);
    int decimals = 4;
    while (decimals > keep && text.endsWith(u'0')) {
        text.chop(1);
        --decimals;
    }
    if (decimals == 0 && text.endsWith(u'.'))
        text.chop(1);
    if (minDecimals > 4)
        text += QString(minDecimals - 4, u'0');
    return text;
}

QString NumberFormat::PlainText(double value, int minDecimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    if (decimals < minDecimals) {
        if (point < 0)
            text += u'.';
        text += QString(minDecimals - decimals, u'0');
    }
    return text;
}

std::optional<Currency> NumberFormat::ReadCurrency(QStringView text)
{
    const auto plain = PlainDecimal(text);
    if (!plain)
        return std::nullopt;
    return Currency::FromText(*plain);
}

std::optional<QString> NumberFormat::ReadPlain(QStringView text)
{
    return PlainDecimal(text);
}

std::optional<double> NumberFormat::ReadNumber(QStringView text)
{
    const auto plain = PlainDecimal(text);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(*plain, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> NumberFormat::ReadInteger(QStringView text)
{
    auto plain = PlainDecimal(text);
    if (!plain)
        return std::nullopt;
    const qsizetype point = plain->indexOf(u'.');
    if (point >= 0)
        plain->truncate(point);
    if (*plain == u"-" || plain->isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 value = plain->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
