#pragma once

#include "app/Currency.h"

#include <QString>

// The one reader of amounts typed by the user (sheets, grid cells, opening balances).
// Currency signs and blanks are ignored; brackets or a leading minus make the amount
// negative; a comma is read only as the separator of whole groups of three digits.
// Anything else that is not one plain decimal number is unreadable, never guessed at.
class AmountText
{
public:
    enum class Outcome { Empty, Unreadable, Amount };

    struct Result
    {
        Outcome outcome = Outcome::Empty;
        Currency value;
        bool IsAmount() const { return outcome == Outcome::Amount; }
    };

    static Result Read(const QString& text);
};
