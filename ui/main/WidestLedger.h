#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class SpecialListbox;

// The widest month, or range of dates, that any of a page's accounts can show, read from the
// book: of each account its lowest and highest movement and bounds of every balance its
// ledgers show; of the book the first and last years posted and, of the types, references,
// originators and payees, the first, the last and a longest. A ledger page fills a list that
// is never shown with these, fitted by the rule of the ledger it stands for, and judges its
// arrangement by that list: so which account is picked never moves the page. The movements
// are read for every account at once, in two queries ("WidestDays", "WidestTexts"), and kept
// while they stand as they were read: each read asks the engine for the book's chart with the
// opening balances, and the highest key and number of the movements ("WidestOpenings"), a
// small part of reading them, and reads the movements again only when those numbers changed
// (a posting and a reversal add movements) or another book was opened. What could not be read
// is left out, without a message, and read again at the next read.
class WidestLedger
{
public:
    // The ledgers of the accounts whose type letter is one of `accountTypes` (one to three).
    static WidestLedger Read(const QStringList& accountTypes);
    // Reads as Read does and holds what it read; true when that differs from what this held
    // (or it held nothing yet), so that a list filled from it is to be filled again.
    bool Reread(const QStringList& accountTypes);

    // Fills a month's list (date, type, reference, payee, amount and balance) with the widest
    // month, by the list's own fitting.
    void FillMonth(SpecialListbox* list) const;
    // Fills a range's list (account id, originator, type, date, reference, payee, debit, credit
    // and balance) with the widest range; `accountID` stands for the id of every row.
    void FillRange(SpecialListbox* list, const QString& accountID) const;

    bool operator==(const WidestLedger&) const = default;

private:
    // The lowest and highest of some figures, once any was taken.
    struct Extent
    {
        bool any = false;
        Currency lowest;
        Currency highest;
        void Take(Currency value);
        // The lowest (0) or the highest (1), once any was taken.
        std::optional<Currency> End(qsizetype which) const;
        bool operator==(const Extent&) const = default;
    };
    // What one account's ledgers can show of figures: its movements and bounds of its balances.
    struct Figures
    {
        Extent amounts;
        Extent balances;
        // Alike for two accounts whose figures take alike room: as many digits, the same signs.
        QString Shape() const;
        bool operator==(const Figures&) const = default;
    };
    // The movements of every account as last read, and the book they were read from.
    struct Book;
    // The book's movements, read again only when the book changed since they were.
    static const Book& KeptBook();

    // The figures and years of the accounts of those types.
    void TakeFigures(const Book& book, const QStringList& accountTypes);
    // A date of each month of the first and last years posted and of this year, for the dates'
    // widest texts.
    QList<QDate> Dates() const;
    // Columns of a list's texts and what each holds, row by row.
    using TextColumns = QList<std::pair<int, QStringList>>;
    // Fills `list` with the dates (in `dateColumn`) and `texts`, and `row` writing the rest of
    // each row for an account's figures standing one of `ways`, for each account and way whose
    // figures take their own room; leaves it filled with the widest.
    template <typename Row>
    void FillWidest(SpecialListbox* list, int dateColumn, const TextColumns& texts, int ways, Row row) const;

    QList<Figures> m_figures;   // of each account listed
    QList<int> m_years;         // the first and the last posted
    int m_thisYear = 0;         // 0 until anything was read
    QStringList m_types;
    QStringList m_references;
    QStringList m_originators;
    QStringList m_payees;
};
