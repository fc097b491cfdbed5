#pragma once

#include "core/Currency.h"
#include "db/KeptLedgers.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

class QWidget;
class SpecialListbox;

// The widest month, or range of dates, that any of a page's accounts can show, fitted into a
// list that is never shown: a ledger page judges its arrangement by that list, so that which
// account is picked never moves the page. It reads nothing itself: each Reread takes what the
// open database keeps of its movements (KeptLedgers, brought up to the book then by KeptBook),
// and each fill measures, in the list's own font and as it shows them, only the texts and
// references added since the fill before. No month or range of a listed account needs more room to read: of
// each column it fills what takes the most room in any of them (the references of the month
// or account that needs the most to tell them apart, the payees that read widest).
class WidestLedger
{
public:
    // The ledgers of the accounts whose type letter is one of `accountTypes` (one to three). A
    // read of every movement that runs long shows its progress over `shownOver`'s window.
    static WidestLedger Read(const QStringList& accountTypes, QWidget* shownOver = nullptr);
    // Reads as Read does and holds what it read; true when that differs from what this held
    // (or it held nothing yet), so that a list filled from it is to be filled again.
    bool Reread(const QStringList& accountTypes, QWidget* shownOver = nullptr);
    // Brings what the open database keeps of the ledgers up to the book (KeptBook), with one
    // read of what changed for every keeper that keeps it; a read of every movement that runs
    // long shows its progress over `shownOver`'s window.
    static void BringUp(QWidget* shownOver = nullptr);
    // As Reread, from what the open database keeps as it stands, reading nothing: for a page that
    // has just brought it up.
    bool Retake(const QStringList& accountTypes);

    // Fills a month's list (date, type, reference, payee, amount and balance) with the widest
    // month, by the list's own fitting.
    void FillMonth(SpecialListbox* list);
    // Fills a range's list (account id, originator, type, date, reference, payee, debit, credit
    // and balance) with the widest range; `accountID` stands for the id of every row.
    void FillRange(SpecialListbox* list, const QString& accountID);
    // Has a range's list (as FillRange's) keep room in its debit, credit and balance columns for
    // the widest figures any listed account of `accountID`'s type can show there between those
    // dates (SpecialListbox::SetFiguresRoom): its movements of those months and its balances of
    // any, so that a pick between accounts of one type moves no figure column where the room
    // holds them. None for an account not listed (or none).
    void HoldRange(SpecialListbox* list, const QString& accountID, const QDate& from, const QDate& to) const;

    // Alike: the same figures and years, and the same texts, references and months' movements of
    // the accounts listed.
    bool operator==(const WidestLedger& other) const;

private:
    using Extent = KeptLedgers::Extent;
    // What one account's ledgers can show of figures: its movements and bounds of its balances.
    struct Figures
    {
        Extent amounts;
        Extent balances;
        // Alike for two accounts whose figures take alike room: as many digits, the same signs,
        // the same beyond the range.
        QString Shape() const;
        bool operator==(const Figures&) const = default;
    };
    // What the fills measured, in one font, of one keeping of the book: kept from fill to fill.
    struct Measured;
    // Each object's own: a copy measures afresh, as what it holds may differ from what was measured.
    struct OwnMeasures
    {
        std::shared_ptr<Measured> measured;
        OwnMeasures() = default;
        OwnMeasures(const OwnMeasures&) {}
        OwnMeasures& operator=(const OwnMeasures&)
        {
            measured.reset();
            return *this;
        }
        OwnMeasures(OwnMeasures&&) = default;
        OwnMeasures& operator=(OwnMeasures&&) = default;
    };
    // The texts each column of a fill shows.
    using TextColumns = QList<std::pair<int, QStringList>>;

    // What the open database keeps of the accounts of those types, nothing read.
    static WidestLedger Kept(const QStringList& accountTypes);
    // The figures, years and texts of the accounts of those types, as kept.
    void Take(const KeptLedgers& kept, const QStringList& accountTypes);
    // A date of each month of the first and last years posted and of this year, for the dates'
    // widest texts.
    QList<QDate> Dates() const;
    // What the fills measured so far in the list's font, brought up to what this holds.
    Measured& MeasuredFor(SpecialListbox* list, bool ranges);
    // The rows a fill of these texts and the dates takes.
    qsizetype Rows(const TextColumns& texts) const;
    // Fills `list` with the dates (in `dateColumn`) and `texts`, and `row` writing the figures of
    // each row for an account's figures standing one of `ways`: those of the account and way
    // whose figures take the most room (each shape measured alone, its room kept in
    // `shapeWidths`).
    template <typename Row>
    void FillWidest(SpecialListbox* list, int dateColumn, const TextColumns& texts, int ways, Row row,
                    QHash<QString, int>& shapeWidths) const;

    QList<Figures> m_figures;   // of each account listed
    QHash<QString, Extent> m_typeBalances;   // of each type listed, all its accounts' balances together
    QHash<QString, QString> m_typeOf;        // the type of each account listed, by the id as the look-ups compare it
    QList<int> m_years;         // the first and the last posted
    int m_thisYear = 0;         // 0 until anything was read
    QList<KeptLedgers::Ledger> m_ledgers;   // of the accounts listed that hold movements
    KeptLedgers::TextList m_types;   // as kept when taken: read in place, never copied
    KeptLedgers::TextList m_originators;
    KeptLedgers::TextList m_payees;
    quint64 m_epoch = 0;        // of the keeping they were taken from
    OwnMeasures m_measures;
};
