#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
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

    // An amount as banks write it, read whole: blanks around it, an optional sign, digits
    // and "." or "," as the decimal mark. Group marks stand only where both marks appear:
    // the last mark is then the decimal one, the other one groups the digits in threes
    // ("1,234.56", "1.234,56"). Decimals past the fourth round half away from zero.
    enum class AmountRead { Ok, Empty, Unreadable, TooLarge };
    static AmountRead ReadAmount(QStringView text, Currency& amount);
    static AmountRead ReadAmount(QByteArrayView text, Currency& amount);   // Latin-1

    // Hands the file's bytes to `read`, mapped where the file lies when it can be (valid
    // only during the call), else read whole. The reason in words when it cannot be read.
    static std::optional<QString> ReadFile(const QString& path, const std::function<void(QByteArray)>& read);
};
