#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The text of a statement file: byte-order marks, the two code pages that bank
// files are written in, character references and the amounts as written.
// Widget-free and database-free.
class StatementText
{
public:
    enum class Codec { Utf8, Windows1252 };

    // Removes a byte-order mark. Text in UTF-16 or UTF-32 is brought to UTF-8.
    // True when a mark was found: the text is then UTF-8 whatever it declares.
    static bool TakeByteOrderMark(QByteArray& bytes);
    static bool IsValidUtf8(QByteArrayView bytes);
    // UTF-8 when the bytes are valid UTF-8, otherwise code page 1252.
    static Codec Guess(QByteArrayView bytes);
    static QString Decode(QByteArrayView bytes, Codec codec);
    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#n;" and "&#xh;" become their characters;
    // anything else after "&" stays as written.
    static QString DecodeReferences(const QString& text);

    // The leading decimal number of a text, trimmed: an optional sign, digits and at most one
    // decimal point, which is "." or also "," when commaIsPoint. Reading stops at the first
    // character that cannot continue it; a text that does not begin with a number gives 0.
    // Decimals past the fourth round half away from zero. None when it does not fit.
    static std::optional<Currency> LeadingAmount(QStringView text, bool commaIsPoint);
};
