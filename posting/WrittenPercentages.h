#pragma once

#include "posting/VATSplit.h"

#include <QByteArray>
#include <QString>
#include <map>

// The "Percentage" members of a control file's list as they are written in the file: the shares
// of a daybook definition, the VAT rates. A JSON number is held as a double once read, which
// cannot tell 50.0000004 written with seven decimals from a neighbour of six, nor show 1e308 or
// 1e400 as it was written; the file's own text can.
class WrittenPercentages
{
public:
    struct Written
    {
        QString text;    // the number's digits, or the text inside the quotes
        QString shown;   // as written in the file: a text in its quotes
    };
    // The "Percentage" of each element of the file's "Body" / list, by the element's place; a
    // member written twice counts as the reader takes it, the last. Empty for a text that is no
    // JSON.
    static std::map<qsizetype, Written> Of(const QByteArray& fileText, const char* list);

    // A percentage judged as written, by the one rule of shares and rates: six decimals at
    // most, from -10,000 to 10,000. units (millionths of a percent) is set when it is Kept.
    static VATSplit::ShareText Read(const std::map<qsizetype, Written>& written, qsizetype place, qint64& units);
    // The one message for the "Percentage" value at this place of the file at path, read as
    // neither Kept nor NotANumber: its text as written is not "a number of six decimals at most",
    // or not "a number from -10000 to 10000".
    static QString Refused(const QString& path, const std::map<qsizetype, Written>& written, qsizetype place,
                           VATSplit::ShareText read);
};
