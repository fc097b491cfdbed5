// Widget-free: needs no window and no database.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringView>
#include <optional>

// The one formatter of number masks such as "#,###,###,##0.00\ ;(#,###,###,##0.00);\ "
// and "-#0.00": up to three sections (positive; negative; zero), "#" a digit shown when
// significant, "0" a digit always shown, "," grouping, "." the decimal point, "\" the next
// character literally, "-" a minus sign for a negative value, anything else as it stands.
// Currency is formatted from its exact value, never through a double.
class NumberFormat
{
public:
    // Fixed form keeps "," and "."; the user's locale form takes the locale's separators.
    enum class Form { Fixed, UserLocale };

    static QString Format(double value, const QString& mask, Form form = Form::Fixed);
    static QString Format(Currency value, const QString& mask, Form form = Form::Fixed);
    static QString Format(qint64 value, const QString& mask, Form form = Form::Fixed);
    static QString Format(int value, const QString& mask, Form form = Form::Fixed)
    {
        return Format(static_cast<qint64>(value), mask, form);
    }

    // Decimals of the first section of a mask ("#,##0.00\ ;..." gives 2).
    static int Decimals(const QString& mask);

    // Plain text for editing: "-" when negative, no grouping, at least minDecimals decimals
    // and every further decimal the value holds, so that reading it back gives the same value.
    static QString PlainText(Currency value, int minDecimals);
    static QString PlainText(double value, int minDecimals);

    // Typed numbers: optional sign or surrounding parentheses (negative), digits with ","
    // between them as group separators, "." as the decimal point. Anything else is refused.
    static std::optional<Currency> ReadCurrency(QStringView text);
    // The typed number in plain "-1234.5" form, for readers that take its decimals exactly.
    static std::optional<QString> ReadPlain(QStringView text);
    static std::optional<double> ReadNumber(QStringView text);
    // The whole part, cut toward zero ("-12.9" gives -12).
    static std::optional<qint64> ReadInteger(QStringView text);
};
