#include "ui/main/WidestLedger.h"

#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "db/imDBInterface.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The rows of the balance brought forward and carried on, which a month shows whatever its
// account: their texts stand in the payee's column.
const QStringList kBalanceRows = {QStringLiteral("Opening Balance"), QStringLiteral("Closing Balance")};

} // namespace

void WidestLedger::Extent::Take(Currency value)
{
    lowest = any ? std::min(lowest, value) : value;
    highest = any ? std::max(highest, value) : value;
    any = true;
}

std::optional<Currency> WidestLedger::Extent::End(qsizetype which) const
{
    if (!any || which > 1)
        return std::nullopt;
    return which == 0 ? lowest : highest;
}

QString WidestLedger::Figures::Shape() const
{
    QString shape;
    for (const Extent* extent : {&amounts, &balances}) {
        for (qsizetype end = 0; end < 2; ++end) {
            const std::optional<Currency> value = extent->End(end);
            if (!value) {
                shape += u'.';
                continue;
            }
            shape += value->IsNegative() ? u'-' : u'+';
            qint64 units = (value->IsNegative() ? -*value : *value).Raw() / Currency::Scale;
            int digits = 1;
            while (units >= 10) {
                units /= 10;
                ++digits;
            }
            shape += QString::number(digits);
        }
    }
    return shape;
}

// The movements of every account, whatever its type, as the look-ups compare its id, and the
// book's texts, with what tells the book they were read from.
struct WidestLedger::Book
{
    // One account of the chart: its id, its type letter as the pages compare it, and its
    // opening balance.
    struct Account
    {
        qint64 key = 0;
        QString id;
        QString type;   // null where the chart holds none
        Currency opening;
    };
    // What changes with the movements: the engine (another book), and their highest key and
    // number. This program only adds movements, a reversal too; one another program removes
    // changes their number, and one put in the last one's place gets a higher key. A movement
    // edited in place, which this program never does, is not seen.
    struct Signature
    {
        std::weak_ptr<imDBInterface> engine;
        qint64 lastMovement = 0;
        qint64 movements = 0;
        bool Same(const Signature& other) const;
    };
    // One account's movements, followed a day at a time from a balance of 0.
    struct Ledger
    {
        QString caseless;   // the id as the look-ups compare it
        Extent amounts;
        Extent reached;     // the balances from 0: its opening balance is added by the page
        int firstYear = 0;  // of its movements, 0 where none is dated
        int lastYear = 0;
    };

    // The signature of the open book's movements and its chart as it stands, in `chart`; none
    // when they could not be read.
    static std::optional<Signature> ReadSignature(QList<Account>& chart);
    // Each false when its query could not be read: the book is then read again next time.
    bool ReadLedgers();
    bool ReadTexts();

    Signature signature;
    QList<Account> chart;        // as it stood at the last read, in its order
    bool whole = false;          // every query read: kept while the movements stand
    bool ledgersRead = false;
    QList<Ledger> ledgers;       // in the order of the book's ids
    QStringList types;
    QStringList references;
    QStringList originators;
    QStringList payees;
};

bool WidestLedger::Book::Signature::Same(const Signature& other) const
{
    return engine.lock() == other.engine.lock() && lastMovement == other.lastMovement && movements == other.movements;
}

std::optional<WidestLedger::Book::Signature> WidestLedger::Book::ReadSignature(QList<Account>& chart)
{
    const RecordSetPtr rs = DBModule::RSfromSQL(QStringLiteral("WidestOpenings"));
    if (!rs)
        return std::nullopt;
    Signature signature;
    signature.engine = imDB::db;
    if (!rs->AtEnd()) {
        signature.lastMovement = rs->Field(QStringLiteral("LastMovement")).IntegerValue();
        signature.movements = rs->Field(QStringLiteral("Movements")).IntegerValue();
    }
    for (; !rs->AtEnd(); rs->MoveNext()) {
        const RecordField key = rs->Field(QStringLiteral("mKey"));
        if (key.IsNull())
            continue;   // the book's row alone: a chart without accounts
        const RecordField type = rs->Field(QStringLiteral("acType"));
        chart << Account{key.IntegerValue(), rs->Field(QStringLiteral("acctID")).StringValue(),
                                      type.IsNull() ? QString() : type.StringValue(),
                                      rs->Field(QStringLiteral("opBal")).CurrencyValue()};
    }
    return signature;
}

bool WidestLedger::Book::ReadLedgers()
{
    const QString days = DBModule::GetSQL(QStringLiteral("WidestDays"));
    if (days.isEmpty())
        return false;
    // Each account's balances are followed from 0 through its days: every balance its ledgers
    // show lies within a day's bounds, once its opening balance is added.
    QByteArray id;            // as the row gave it
    Ledger ledger;
    bool counted = false;     // the first run of rows of its id: a later one is not its ledger
    QSet<QString> seen;
    QList<Ledger> read;
    Currency earlier;         // the movements of the days before
    const auto close = [&] {
        if (counted)
            read << ledger;
    };
    int lowest = -1;
    int highest = -1;
    int debits = -1;
    int credits = -1;
    bool named = true;   // the statement names the columns read
    const bool stepped = imDB::db->SQLEach(days, {}, [&](const RowValues& row) {
        if (lowest < 0) {
            lowest = row.ColumnIndex(QLatin1StringView("Lowest"));
            highest = row.ColumnIndex(QLatin1StringView("Highest"));
            debits = row.ColumnIndex(QLatin1StringView("Debits"));
            credits = row.ColumnIndex(QLatin1StringView("Credits"));
            named = std::min({lowest, highest, debits, credits}) >= 0;
            if (!named)
                return false;
        }
        // The engine groups an account's days whatever the letter case of its id on each.
        if (const QByteArrayView rowID = row.Utf8(0); rowID != id) {
            const QString caseless = DBModule::CaselessID(QString::fromUtf8(rowID));
            id = rowID.toByteArray();
            if (caseless != ledger.caseless) {
                close();
                ledger = Ledger();
                ledger.caseless = caseless;
                ledger.reached.Take(Currency());
                earlier = Currency();
                counted = !seen.contains(caseless);
                seen.insert(caseless);
            }
        }
        if (!counted)
            return true;
        const Currency dayDebits = row.Amount(debits);
        const Currency dayCredits = row.Amount(credits);
        ledger.amounts.Take(row.Amount(lowest));
        ledger.amounts.Take(row.Amount(highest));
        ledger.reached.Take(earlier + dayDebits);
        ledger.reached.Take(earlier + dayCredits);
        earlier += dayDebits + dayCredits;
        if (const QDate date = row.Date(1); date.isValid()) {
            ledger.firstYear = ledger.firstYear ? std::min(ledger.firstYear, date.year()) : date.year();
            ledger.lastYear = std::max(ledger.lastYear, date.year());
        }
        return true;
    });
    if (!stepped || !named)
        return false;
    close();
    ledgers = read;
    ledgersRead = true;
    return true;
}

bool WidestLedger::Book::ReadTexts()
{
    const RecordSetPtr rs = DBModule::RSfromSQL(QStringLiteral("WidestTexts"));
    if (!rs)
        return false;
    if (rs->AtEnd())
        return true;
    const auto texts = [&rs](const char* what) {
        QStringList found;
        for (const char* which : {"First", "Last", "Longest"}) {
            const QString text = rs->Field(QLatin1StringView(which) + QLatin1StringView(what)).StringValue();
            if (!text.isEmpty() && !found.contains(text))
                found << text;
        }
        return found;
    };
    types = texts("Type");
    references = texts("Reference");
    originators = texts("Originator");
    payees = texts("Payee");
    return true;
}

const WidestLedger::Book& WidestLedger::KeptBook()
{
    static Book kept;
    QList<Book::Account> chart;
    const std::optional<Book::Signature> now = Book::ReadSignature(chart);
    // The chart is read whole each time: its accounts and their opening balances change no
    // movement.
    if (now && kept.whole && now->Same(kept.signature)) {
        kept.chart = chart;
        return kept;
    }
    kept = Book();
    kept.chart = chart;
    if (now)
        kept.signature = *now;
    const bool ledgers = now && kept.ReadLedgers();
    const bool texts = kept.ReadTexts();
    kept.whole = ledgers && texts;
    return kept;
}

WidestLedger WidestLedger::Read(const QStringList& accountTypes)
{
    WidestLedger widest;
    widest.m_thisYear = kvExtendsDate::Today().year();
    if (!imDB::db || accountTypes.isEmpty())
        return widest;
    const Book& book = KeptBook();
    widest.TakeFigures(book, accountTypes);
    widest.m_types = book.types;
    widest.m_references = book.references;
    widest.m_originators = book.originators;
    widest.m_payees = book.payees;
    return widest;
}

bool WidestLedger::Reread(const QStringList& accountTypes)
{
    WidestLedger read = Read(accountTypes);
    if (m_thisYear != 0 && read == *this)
        return false;
    *this = std::move(read);
    return true;
}

void WidestLedger::TakeFigures(const Book& book, const QStringList& accountTypes)
{
    if (!book.ledgersRead)
        return;
    // Three letters are compared: the last given stands in for those not given.
    QStringList letters;
    for (int i = 0; i < 3; ++i)
        letters << accountTypes.value(i, accountTypes.last()).toUpper();
    QHash<QString, Currency> openings;   // by the id as the look-ups compare it; the last of an id stands
    QStringList chart;                   // those ids in the chart's order
    for (const Book::Account& account : book.chart) {
        if (account.type.isNull() || !letters.contains(account.type))
            continue;
        const QString caseless = DBModule::CaselessID(account.id);
        if (!openings.contains(caseless))
            chart << caseless;
        openings.insert(caseless, account.opening);
    }
    int firstYear = 0;
    int lastYear = 0;
    for (const Book::Ledger& ledger : book.ledgers) {
        const auto found = openings.constFind(ledger.caseless);
        if (found == openings.constEnd())
            continue;
        Figures account;
        account.amounts = ledger.amounts;
        account.balances.Take(*found + ledger.reached.lowest);
        account.balances.Take(*found + ledger.reached.highest);
        m_figures << account;
        openings.erase(found);
        if (ledger.firstYear) {
            firstYear = firstYear ? std::min(firstYear, ledger.firstYear) : ledger.firstYear;
            lastYear = std::max(lastYear, ledger.lastYear);
        }
    }
    // An account without movements shows its opening balance alone.
    for (const QString& caseless : std::as_const(chart)) {
        if (const auto found = openings.constFind(caseless); found != openings.constEnd()) {
            Figures account;
            account.balances.Take(*found);
            m_figures << account;
        }
    }
    for (const int year : {firstYear, lastYear})
        if (year && !m_years.contains(year))
            m_years << year;
}

QList<QDate> WidestLedger::Dates() const
{
    // The years' digits are alike wide in most fonts; the months' names are not.
    QList<int> years = m_years;
    if (!years.contains(m_thisYear))
        years << m_thisYear;
    QList<QDate> dates;
    for (const int year : std::as_const(years))
        for (int month = 1; month <= 12; ++month)
            dates << QDate(year, month, 28);
    return dates;
}

template <typename Row>
void WidestLedger::FillWidest(SpecialListbox* list, int dateColumn, const TextColumns& texts, int ways, Row row) const
{
    const QList<QDate> dates = Dates();
    qsizetype rows = std::max(dates.size(), qsizetype(2));   // the figures take two
    for (const auto& [column, values] : texts)
        rows = std::max(rows, values.size());
    const auto write = [&](const Figures& figures, int way) {
        list->DeleteAllRows();
        {
            SpecialListbox::Filler fill(*list, list->ColType().join(QString()));   // the types it was given
            for (qsizetype r = 0; r < rows; ++r) {
                fill.AddRow();
                if (r < dates.size())
                    fill.Date(dateColumn, dates[r]);
                for (const auto& [column, values] : texts)
                    if (r < values.size())
                        fill.Text(column, values[r]);
                row(fill, r, figures, way);
            }
        }
        ColumnFitting::Refit(list);
        return ColumnFitting::ReadableWidth(list);
    };
    if (m_figures.isEmpty()) {
        write(Figures(), 0);   // the texts and dates alone
        return;
    }
    // The widest of one account, not each column's widest of any: no ledger shows those.
    QSet<QString> shapes;
    qsizetype widest = -1;
    qsizetype last = -1;
    int widestWidth = -1;
    for (qsizetype i = 0; i < m_figures.size() * ways; ++i) {
        const QString shape = m_figures[i / ways].Shape() + QString::number(i % ways);
        if (shapes.contains(shape))
            continue;
        shapes.insert(shape);
        const int width = write(m_figures[i / ways], int(i % ways));
        last = i;
        if (width > widestWidth) {
            widest = i;
            widestWidth = width;
        }
    }
    if (widest != last)
        write(m_figures[widest / ways], int(widest % ways));
}

void WidestLedger::FillMonth(SpecialListbox* list) const
{
    const TextColumns texts = {{1, m_types}, {2, m_references}, {3, m_payees + kBalanceRows}};
    FillWidest(list, 0, texts, 1, [](SpecialListbox::Filler& fill, qsizetype r, const Figures& figures, int) {
        if (const std::optional<Currency> amount = figures.amounts.End(r))
            fill.Amount(4, *amount);
        if (const std::optional<Currency> balance = figures.balances.End(r))
            fill.Amount(5, *balance);
    });
}

void WidestLedger::FillRange(SpecialListbox* list, const QString& accountID) const
{
    const TextColumns texts = {{1, m_originators}, {2, m_types}, {4, m_references}, {5, m_payees + kBalanceRows.mid(0, 1)}};
    // The balance brought forward shows as a debit where it is below zero (the first way) or as
    // a credit where it is above (the second), never both in one range.
    FillWidest(list, 3, texts, 2, [&](SpecialListbox::Filler& fill, qsizetype r, const Figures& figures, int way) {
        if (!accountID.isEmpty())
            fill.Text(0, accountID);   // one account's: the same on every row
        // A movement below zero shows as a debit without its sign, one above as a credit.
        const Extent& shown = r == 0 ? figures.amounts : figures.balances;
        if ((r == 0 || (r == 1 && way == 0)) && shown.any && shown.lowest.IsNegative())
            fill.Amount(6, -shown.lowest);
        if ((r == 0 || (r == 1 && way == 1)) && shown.any && Currency() < shown.highest)
            fill.Amount(7, shown.highest);
        if (const std::optional<Currency> balance = figures.balances.End(r))
            fill.Amount(8, *balance);
    });
}
