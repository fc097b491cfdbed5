/*
 * Keeps two running sums for each account, one of everything and one since the start of the year,
 * so that balances can be given without a query. ReadWhole fills them, Take adds single movements,
 * and TakeChart supplies types and openings. While the sums are not whole, figures are read
 * through DBModule instead.
 */
#include "db/KeptBalances.h"

#include "db/DBModule.h"
#include "db/imDBInterface.h"

// A different year start rules out adding, since the sums since the old one cannot be turned into
// sums since the new one.
bool KeptBalances::Adds(const WidestReader::Signature& now, const QDate& yearStart) const
{
    return m_whole && now.Adds(m_signature) && yearStart == m_yearStart;
}

void KeptBalances::TakeChart(const QList<WidestReader::Account>& chart)
{
    if (chart == m_chart)
        return;
    m_chart = chart;
    m_accounts.clear();
    for (const WidestReader::Account& account : std::as_const(m_chart)) {
        const QString caseless = DBModule::CaselessID(account.id);
        // Of ids that differ only in case, the first in the chart gives the type and opening.
        if (!m_accounts.contains(caseless))
            m_accounts.insert(caseless, Account{account.type, account.opening});
    }
}

void KeptBalances::ReadWhole(const WidestReader::Signature& now, const QDate& yearStart)
{
    Forget();
    const QString sql = DBModule::GetSQL(QStringLiteral("KeptBalances"));
    if (sql.isEmpty())
        return;
    const auto bound = DBModule::BindPlaceholders(sql, {{QStringLiteral("[d]"), yearStart}, {QStringLiteral("[t]"), now.lastMovement}});
    int at[3] = {-1, -1, -1};
    // Stays true when the query gives no rows: a book without movements is whole, with no sums.
    bool named = true;
    const bool read = m_engine.SQLEach(bound.first, bound.second, [&](const RowValues& row) {
        if (at[0] < 0) {
            at[0] = row.ColumnIndex(QLatin1StringView("AcctID"));
            at[1] = row.ColumnIndex(QLatin1StringView("Total"));
            at[2] = row.ColumnIndex(QLatin1StringView("SinceYearStart"));
            named = at[0] >= 0 && at[1] >= 0 && at[2] >= 0;
            if (!named)
                return false;
        }
        // An id written in several ways is summed in one.
        Sums& sums = SumsOf(m_summed.Of(row.Utf8(at[0])));
        sums.total.Add(row, at[1]);
        sums.sinceYearStart.Add(row, at[2]);
        return true;
    });
    // Sums from a read that broke off are dropped, so that a part is not taken for the whole.
    if (!read || !named) {
        Forget();
        return;
    }
    m_whole = true;
    m_signature = now;
    m_yearStart = yearStart;
}

// Growing the list can move it, so the reference holds only until the next call that grows it.
KeptBalances::Sums& KeptBalances::SumsOf(qsizetype account)
{
    if (account >= m_sums.size())
        m_sums.resize(account + 1);
    return m_sums[account];
}

void KeptBalances::Take(const WidestReader::Movement& movement, qsizetype account)
{
    Sums& sums = SumsOf(account);
    if (movement.summed.amount) {
        // An amount as it is: added to each sum as it stands.
        sums.total.Add(movement.summed);
        if (movement.sinceYearStart)
            sums.sinceYearStart.Add(movement.summed);
        return;
    }
    // Its text read once, added to both sums.
    BookSum amount;
    amount.Add(movement.summed);
    sums.total += amount;
    if (movement.sinceYearStart)
        sums.sinceYearStart += amount;
}

void KeptBalances::Forget()
{
    m_whole = false;
    m_signature = WidestReader::Signature();
    // The account numbers in m_summed are kept, so a number may have no sums yet.
    m_sums.clear();
}

std::optional<Currency> KeptBalances::CurrentBalance(const QString& accountID) const
{
    return Figure(accountID, QStringLiteral("ALB"), false);
}

std::optional<Currency> KeptBalances::CurrentProfLoss(const QString& accountID) const
{
    return Figure(accountID, QStringLiteral("ER"), true);
}

std::optional<Currency> KeptBalances::Figure(const QString& accountID, const QString& letters, bool sinceYearStart) const
{
    const QString caseless = DBModule::CaselessID(accountID);
    const qsizetype number = m_summed.Find(caseless);
    const BookSum* sum = nullptr;
    // An account without a number, or numbered beyond the sums, has no movements summed; sum stays
    // null and the opening alone is its figure.
    if (number >= 0 && number < m_sums.size())
        sum = sinceYearStart ? &m_sums[number].sinceYearStart : &m_sums[number].total;
    if (!m_whole || (sum && !sum->Whole()))
        return sinceYearStart ? DBModule::ReadCurrentProfLoss(accountID) : DBModule::ReadCurrentBalance(accountID);
    const auto account = m_accounts.constFind(caseless);
    // A type the look-ups do not count, as an account the chart does not hold, has no figure.
    if (account == m_accounts.constEnd() || !letters.contains(account->type, Qt::CaseInsensitive))
        return Currency();
    // An opening of 100.00 and a sum of 25.50 give 125.50.
    return sum ? sum->Plus(account->opening) : account->opening;
}
