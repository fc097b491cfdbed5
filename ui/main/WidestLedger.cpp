#include "ui/main/WidestLedger.h"

#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include <QHash>
#include <QSet>

#include <algorithm>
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

WidestLedger WidestLedger::Read(const QStringList& accountTypes)
{
    WidestLedger widest;
    if (!imDB::db || accountTypes.isEmpty())
        return widest;
    widest.ReadFigures(accountTypes);
    widest.ReadTexts();
    return widest;
}

void WidestLedger::ReadFigures(const QStringList& accountTypes)
{
    // The query names three letters: the last given stands in for those not given.
    DBModule::Placeholders types;
    for (int i = 0; i < 3; ++i)
        types.append({QStringLiteral("[t]"), accountTypes.value(i, accountTypes.last()).toUpper()});
    const RecordSetPtr accounts = DBModule::RSfromSQL(QStringLiteral("WidestOpenings"), types);
    const QString days = DBModule::GetSQL(QStringLiteral("WidestDays"));
    if (!accounts || days.isEmpty())
        return;
    QHash<QString, Currency> openings;   // by the id as the look-ups compare it
    for (; !accounts->AtEnd(); accounts->MoveNext())
        openings.insert(DBModule::CaselessID(accounts->Field(QStringLiteral("acctID")).StringValue()),
                        accounts->Field(QStringLiteral("opBal")).CurrencyValue());

    // Each account's balances are followed from 0 through its days, and its opening balance
    // added at its end: every balance its ledgers show lies within a day's bounds.
    struct Ledger
    {
        QByteArray id;      // as the row gave it
        QString caseless;   // as the look-ups compare it
        bool listed = false;
        Currency opening;
        Currency earlier;   // the movements of the days before
        Extent reached;
        Extent amounts;
    } ledger;
    QList<Figures> figures;
    int firstYear = 0;
    int lastYear = 0;
    const auto close = [&] {
        if (!ledger.listed)
            return;
        Figures account;
        account.amounts = ledger.amounts;
        account.balances.Take(ledger.opening + ledger.reached.lowest);
        account.balances.Take(ledger.opening + ledger.reached.highest);
        figures << account;
    };
    int lowest = -1;
    int highest = -1;
    int debits = -1;
    int credits = -1;
    bool named = true;   // the statement names the columns read
    const bool read = imDB::db->SQLEach(days, {}, [&](const RowValues& row) {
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
        if (const QByteArrayView id = row.Utf8(0); id != ledger.id) {
            const QString caseless = DBModule::CaselessID(QString::fromUtf8(id));
            ledger.id = id.toByteArray();
            if (caseless != ledger.caseless) {
                close();
                ledger = Ledger();
                ledger.id = id.toByteArray();
                ledger.caseless = caseless;
                const auto found = openings.constFind(caseless);
                ledger.listed = found != openings.constEnd();
                if (ledger.listed) {
                    ledger.opening = *found;
                    openings.erase(found);
                }
                ledger.reached.Take(Currency());
            }
        }
        if (!ledger.listed)
            return true;
        const Currency dayDebits = row.Amount(debits);
        const Currency dayCredits = row.Amount(credits);
        ledger.amounts.Take(row.Amount(lowest));
        ledger.amounts.Take(row.Amount(highest));
        ledger.reached.Take(ledger.earlier + dayDebits);
        ledger.reached.Take(ledger.earlier + dayCredits);
        ledger.earlier += dayDebits + dayCredits;
        if (const QDate date = row.Date(1); date.isValid()) {
            firstYear = firstYear ? std::min(firstYear, date.year()) : date.year();
            lastYear = std::max(lastYear, date.year());
        }
        return true;
    });
    if (!read || !named)
        return;
    close();
    // An account without movements shows its opening balance alone.
    for (const Currency opening : std::as_const(openings)) {
        Figures account;
        account.balances.Take(opening);
        figures << account;
    }
    m_figures = figures;
    for (const int year : {firstYear, lastYear})
        if (year && !m_years.contains(year))
            m_years << year;
}

void WidestLedger::ReadTexts()
{
    const RecordSetPtr rs = DBModule::RSfromSQL(QStringLiteral("WidestTexts"));
    if (!rs || rs->AtEnd())
        return;
    const auto texts = [&rs](const char* what) {
        QStringList found;
        for (const char* which : {"First", "Last", "Longest"}) {
            const QString text = rs->Field(QLatin1StringView(which) + QLatin1StringView(what)).StringValue();
            if (!text.isEmpty() && !found.contains(text))
                found << text;
        }
        return found;
    };
    m_types = texts("Type");
    m_references = texts("Reference");
    m_originators = texts("Originator");
    m_payees = texts("Payee");
}

QList<QDate> WidestLedger::Dates() const
{
    // The years' digits are alike wide in most fonts; the months' names are not.
    QList<int> years = m_years;
    if (const int now = kvExtendsDate::Today().year(); !years.contains(now))
        years << now;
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
