#include "db/KeptLedgers.h"

#include "db/DBModule.h"
#include "db/imDBInterface.h"

#include <QHashFunctions>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>

namespace {

// Numbers each keeping anew: one number is never two keepings, whichever book they are of.
std::atomic<quint64> g_keepings{0};

constexpr qint64 kProgressEvery = 4096;   // movements read between two words to a progress

// A digest part of a text, apart from the place it stands in (a month, say): summed, the parts
// are alike for alike texts whatever the order they were met in.
quint64 DigestOf(QByteArrayView text, quint64 place = 0)
{
    quint64 hash = qHash(text, size_t(0x5bd1e995)) ^ (place * 0x9E3779B97F4A7C15ULL);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

void KeptLedgers::Extent::Take(SignedAmount taken)
{
    const Currency value = taken.Value();
    if (!value.InRange()) {
        (taken.BelowZero() ? beyondBelow : beyondAbove) = true;
        return;
    }
    lowest = any ? std::min(lowest, value) : value;
    highest = any ? std::max(highest, value) : value;
    any = true;
}

std::optional<Currency> KeptLedgers::Extent::End(qsizetype which) const
{
    if (which == 2 && Beyond())
        return Currency::OutOfRange();
    if (!any || which > 1)
        return std::nullopt;
    return which == 0 ? lowest : highest;
}

void KeptLedgers::Texts::Add(QByteArrayView text)
{
    if (text.isEmpty() || text == QByteArrayView(m_last))
        return;
    // Looked up in place; the one kept stands for the last met, without a copy of its own.
    const auto found = m_seen.constFind(QByteArray::fromRawData(text.data(), text.size()));
    if (found != m_seen.constEnd()) {
        m_last = *found;
        return;
    }
    m_last = *m_seen.insert(text.toByteArray());
    m_list << QString::fromUtf8(text);
    m_digest += DigestOf(text);
}

void KeptLedgers::References::Append(QByteArrayView reference)
{
    for (quint64 size = quint64(reference.size());; size >>= 7) {
        const char byte = char(size & 0x7f);
        if (size < 0x80) {
            m_bytes += byte;
            break;
        }
        m_bytes += char(byte | 0x80);
    }
    m_bytes += reference;
}

void KeptLedgers::Ledger::Take(const WidestReader::Movement& movement)
{
    const Currency amount = movement.amount.Value();
    ++movements;
    amounts.Take(movement.amount);
    const QDate& day = movement.date;   // a null date comes before every other
    if (movements == 1) {
        reached.Take(Currency());
        lastDay = day;
    } else if (lastDay < day) {
        beforeLastDay = total;
        dayDebits = Currency();
        dayCredits = Currency();
        lastDay = day;
    } else if (day < lastDay) {
        // Every balance from its day on moves by it, the last day's too.
        if (movement.amount.BelowZero())
            reached.Take(SignedAmount(reached.lowest) + movement.amount);
        else
            reached.Take(SignedAmount(reached.highest) + movement.amount);
        beforeLastDay += amount;
        total += amount;
    }
    if (!(day < lastDay)) {
        // Whatever the order of a day's movements, every balance it shows lies between the day
        // before with its debits and with its credits.
        (amount.IsNegative() ? dayDebits : dayCredits) += amount;
        reached.Take(beforeLastDay + dayDebits);
        reached.Take(beforeLastDay + dayCredits);
        total += amount;
    }
    if (day.isValid()) {
        // The year and month worked out once: each is a calendar reckoning of its own.
        int year = 0;
        int monthOfYear = 0;
        day.getDate(&year, &monthOfYear, nullptr);
        firstYear = firstYear ? std::min(firstYear, year) : year;
        lastYear = std::max(lastYear, year);
        if (!movement.reference.isEmpty()) {
            const int month = year * 12 + monthOfYear - 1;
            references[month].Append(movement.reference);
            digest += DigestOf(movement.reference, quint64(month) + 1);
        }
    }
    ids.Add(movement.account);
}

void KeptLedgers::Update(const Progress& progress)
{
    if (m_updating)
        return;
    m_updating = true;
    const auto done = qScopeGuard([this] { m_updating = false; });
    WidestReader reader(m_engine);
    QList<WidestReader::Account> chart;
    const std::optional<WidestReader::Signature> now = reader.ReadSignature(chart);
    // The chart is read whole each time: its accounts and their opening balances change no movement.
    m_chart = chart;
    if (!now) {
        Forget();
        return;
    }
    if (!m_whole || now->changed != m_signature.changed || now->lastMovement < m_signature.lastMovement) {
        ReadWhole(*now, progress);
        return;
    }
    if (*now == m_signature)
        return;
    // Added since: a posting of ours or of another program. Their number tells whether the keys
    // above the last read hold them all; one whose key was given before another's but
    // committed after it (on a server) lies below, and the book is read whole.
    const std::optional<qint64> added = reader.ReadAdded(m_signature.lastMovement, now->lastMovement,
                                                         [this](const WidestReader::Movement& m) { Take(m); });
    if (!added || m_signature.movements + *added != now->movements) {
        ReadWhole(*now, progress);
        return;
    }
    m_signature = *now;
}

const KeptLedgers::Ledger* KeptLedgers::LedgerOf(const QString& caseless) const
{
    const auto found = m_ledgerAt.constFind(caseless);
    return found == m_ledgerAt.constEnd() ? nullptr : &m_ledgers.at(*found);
}

void KeptLedgers::ReadWhole(const WidestReader::Signature& now, const Progress& progress)
{
    Forget();
    m_epoch = ++g_keepings;
    const WidestReader reader(m_engine);
    qint64 read = 0;
    const auto take = [&](const WidestReader::Movement& m) {
        Take(m);
        // Told every few thousand movements: far less than the reading costs.
        if (progress && ++read % kProgressEvery == 0)
            progress(read, now.movements);
    };
    if (!reader.ReadEvery(now.lastMovement, take)) {
        Forget();
        return;
    }
    for (Ledger& ledger : m_ledgers)
        for (References& month : ledger.references)
            month.Settle();
    m_whole = true;
    m_signature = now;
}

void KeptLedgers::Forget()
{
    m_epoch = ++g_keepings;
    m_whole = false;
    m_signature = WidestReader::Signature();
    m_ledgers.clear();
    m_ledgerAt.clear();
    m_ledgerOfWritten.clear();
    m_lastAccount.clear();
    m_lastLedger = -1;
    m_types = Texts();
    m_originators = Texts();
    m_payees = Texts();
}

void KeptLedgers::Take(const WidestReader::Movement& movement)
{
    if (m_lastLedger < 0 || movement.account != QByteArrayView(m_lastAccount)) {
        // Looked up as written first: movements of a few accounts taking turns, as an entry's
        // lines do, need no caseless id made for each.
        const auto written = m_ledgerOfWritten.constFind(QByteArray::fromRawData(movement.account.data(), movement.account.size()));
        if (written != m_ledgerOfWritten.constEnd()) {
            m_lastAccount = written.key();
            m_lastLedger = *written;
        } else {
            m_lastAccount = movement.account.toByteArray();
            const QString caseless = DBModule::CaselessID(QString::fromUtf8(movement.account));
            const auto found = m_ledgerAt.constFind(caseless);
            if (found != m_ledgerAt.constEnd()) {
                m_lastLedger = *found;
            } else {
                m_lastLedger = m_ledgers.size();
                m_ledgerAt.insert(caseless, m_lastLedger);
                Ledger ledger;
                ledger.caseless = caseless;
                m_ledgers << ledger;
            }
            m_ledgerOfWritten.insert(m_lastAccount, m_lastLedger);
        }
    }
    m_ledgers[m_lastLedger].Take(movement);
    m_types.Add(movement.type);
    m_originators.Add(movement.originator);
    m_payees.Add(movement.payee);
}
