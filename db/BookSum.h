#pragma once

#include "core/Currency.h"
#include "db/imDBInterface.h"

// A sum of amounts as the book's engine sums them, kept between reads without losing any of
// what the engine handed over: terms the engine adds as doubles (SQLite's REAL) are added as
// doubles, as its Total() adds them, and decimal terms (PostgreSQL's numeric) exactly, to the
// millionth of a millionth and far beyond the range of an amount, so that terms beyond it may
// cancel out again. The engine's sum of some rows, added to the sums of the others, then gives
// what its one sum of them all gives, as an amount reads it: never a term rounded on its way.
class BookSum
{
public:
    void Add(const RowValues::Term& term);
    // A column's value of a row, as the engine's sums take it.
    void Add(const RowValues& row, int column) { Add(row.SumTerm(column)); }
    BookSum& operator+=(const BookSum& other);
    // The opening balance and the sum, as the engine's `opening + sum` reads as an amount:
    // Currency::OutOfRange beyond the range.
    Currency Plus(Currency opening) const;
    // False once a term could not be read as a number, or the sum grew beyond what it holds:
    // it then tells nothing.
    bool Whole() const { return !m_lost; }
    bool operator==(const BookSum&) const = default;

private:
    static constexpr int kPlaces = 12;   // the decimals of the exact part
    // The exact part's units in an amount's ten-thousandth.
    static constexpr __int128 kPerRaw = [] {
        __int128 units = 1;
        for (int place = 0; place < kPlaces; ++place)
            units *= 10;
        return units / Currency::Scale;
    }();

    double m_binary = 0;
    bool m_anyBinary = false;
    __int128 m_exact = 0;   // in units of 10^-kPlaces
    bool m_lost = false;
};
