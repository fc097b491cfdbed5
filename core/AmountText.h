// Widget-free: needs no window and no database.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <optional>

// The one reader of amounts typed by the user (sheets, grid cells, opening balances).
// Currency signs and blanks are ignored; brackets or a leading minus make the amount
// negative; a comma is read only as the separator of whole groups of three digits.
// Anything else that is not one plain decimal number is unreadable, never guessed at;
// so is an amount beyond Currency::Largest, which is never wrapped round.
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
    // An amount typed into a field that shows `decimals` places: brought to those places
    // once, so that what is kept is what shows (0.0049 in a cents field is 0.00). Nothing
    // for empty or unreadable text (too large included).
    static std::optional<Currency> ReadShown(const QString& text, int decimals);
};
