#pragma once

#include <QString>
#include <optional>

// A share or a VAT rate typed in an editor, judged on its text as typed by the rule its file is
// read by: six decimals at most, from -10,000 to 10,000. A double could not tell a seventh
// decimal from none.
class TypedPercentage
{
public:
    // The percent typed ("1,000.5", "(20)", as the lists show numbers), exact to its six
    // decimals; none, after a message that names it as typed, when it has more decimals or lies
    // beyond 10,000 % either way. noun says what it is: "share", "VAT rate".
    static std::optional<double> Read(const QString& typed, const QString& noun);

    // "The share 50.0000004 has more than six decimals; shares are kept to six."
    static QString TooFineMessage(const QString& noun, const QString& typed);
    // "The share 20000 is not from -10,000 to 10,000; shares are kept within that range."
    static QString OutOfRangeMessage(const QString& noun, const QString& typed);
};
