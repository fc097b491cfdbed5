#include "db/KeptBalances.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/imDBInterface.h"


#include <atomic>

namespace {

// Numbers each version anew: one number is never two, whichever book it is of.
std::atomic<quint64> g_versions{0};

} // namespace

void KeptBalances::Update()
{
    WidestReader reader(m_engine);
    QList<WidestReader::Account> chart;
    const std::optional<WidestReader::Signature> now = reader.ReadSignature(chart);
    // The chart is read whole each time: its types and opening balances change no movement.
    bool changed = chart != m_chart;
    if (changed) {
        m_chart = chart;
        m_accounts.clear();
        for (const WidestReader::Account& account : std::as_const(m_chart)) {
            const QString caseless = DBModule::CaselessID(account.id);
            if (!m_accounts.contains(caseless))
                m_accounts.insert(caseless, Account{account.type, account.opening});
        }
    }
    if (!now) {
        Forget();
        m_version = ++g_versions;
        return;
    }
    if (!m_whole || now->changed != m_signature.changed || now->lastMovement < m_signature.lastMovement
        || m_yearStart != Common::YearStart) {
        ReadWhole(*now);
        m_version = ++g_versions;
        return;
    }
    if (*now != m_signature) {
        // Added since: their number tells whether the keys above the last read hold them all
        // (one committed on a server after another whose key came later lies below).
        const std::optional<qint64> added =
            reader.ReadAdded(m_signature.lastMovement, now->lastMovement, [this](const WidestReader::Movement& m) {
                Sums& sums = m_sums[DBModule::CaselessID(QString::fromUtf8(m.account))];
                sums.total += m.amount.Value();
                if (m_yearStart.isValid() && m.date >= m_yearStart)
                    sums.sinceYearStart += m.amount.Value();
            });
        if (!added || m_signature.movements + *added != now->movements)
            ReadWhole(*now);
        else
            m_signature = *now;
        changed = true;
    }
    if (changed)
        m_version = ++g_versions;
}

void KeptBalances::ReadWhole(const WidestReader::Signature& now)
{
    Forget();
    const QString sql = DBModule::GetSQL(QStringLiteral("KeptBalances"));
    if (sql.isEmpty())
        return;
    const QDate yearStart = Common::YearStart;
    const auto bound = DBModule::BindPlaceholders(sql, {{QStringLiteral("[d]"), yearStart}, {QStringLiteral("[t]"), now.lastMovement}});
    int at[3] = {-1, -1, -1};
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
        Sums& sums = m_sums[DBModule::CaselessID(row.Text(at[0]))];
        sums.total += row.Amount(at[1]);
        sums.sinceYearStart += row.Amount(at[2]);
        return true;
    });
    if (!read || !named) {
        Forget();
        return;
    }
    m_whole = true;
    m_signature = now;
    m_yearStart = yearStart;
}

void KeptBalances::Forget()
{
    m_whole = false;
    m_signature = WidestReader::Signature();
    m_sums.clear();
}

std::optional<Currency> KeptBalances::CurrentBalance(const QString& accountID) const
{
    if (!m_whole)
        return DBModule::ReadCurrentBalance(accountID);
    return Figure(accountID, QStringLiteral("ALB"), false);
}

std::optional<Currency> KeptBalances::CurrentProfLoss(const QString& accountID) const
{
    if (!m_whole)
        return DBModule::ReadCurrentProfLoss(accountID);
    return Figure(accountID, QStringLiteral("ER"), true);
}

Currency KeptBalances::Figure(const QString& accountID, const QString& letters, bool sinceYearStart) const
{
    const QString caseless = DBModule::CaselessID(accountID);
    const auto account = m_accounts.constFind(caseless);
    // A type the look-ups do not count, as an account the chart does not hold, has no figure.
    if (account == m_accounts.constEnd() || !letters.contains(account->type, Qt::CaseInsensitive))
        return Currency();
    const Sums sums = m_sums.value(caseless);
    return account->opening + (sinceYearStart ? sums.sinceYearStart : sums.total);
}
