#include "db/KeptLedgers.h"

#include "db/DBModule.h"
#include "db/imDBInterface.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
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

// The days of a month of the calendar the dates are read in, worked out without a calendar
// reckoning of its own.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Whether a date's text is the day it reads as, "yyyy-MM-dd" (maybe with a time after it): the
// order of such texts is the order of their days.
bool Plain(QByteArrayView text, const QDate& day)
{
    if (!day.isValid() || text.size() < 10)
        return false;
    for (const qsizetype at : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[at] < '0' || text[at] > '9')
            return false;
    return text[4] == '-' && text[7] == '-';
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
    if (text.isEmpty() || NumberedTexts::Same(text, m_last))
        return;
    const auto [number, met] = m_seen.Number(text);
    m_last = m_seen.At(number);
    if (!met)
        return;
    // A copy of these texts that was added to has a list of its own from then on.
    if (m_list->size() != m_size)
        m_list = std::make_shared<QStringList>(m_list->mid(0, m_size));
    *m_list << QString::fromUtf8(text);
    ++m_size;
    m_digest += DigestOf(text);
}

KeptLedgers::TextList KeptLedgers::Texts::Kept() const
{
    TextList kept;
    kept.m_list = m_list;
    kept.m_size = m_size;
    kept.m_digest = m_digest;
    return kept;
}

void KeptLedgers::References::Append(int month, QByteArrayView reference)
{
    char length[10];
    qsizetype used = 0;
    for (quint64 size = quint64(reference.size());; size >>= 7) {
        const char byte = char(size & 0x7f);
        if (size < 0x80) {
            length[used++] = byte;
            break;
        }
        length[used++] = char(byte | 0x80);
    }
    const qint32 dated = month;
    // Written in place, in blocks from a few references' worth.
    constexpr qsizetype kFirstRoom = 256;
    constexpr qsizetype kLargestBlock = 64 * 1024;
    const qsizetype size = used + qsizetype(sizeof dated) + reference.size();
    if (!m_room) {
        m_room = std::make_shared<Room>();
    } else if (m_room->used != m_used) {
        // Its own bytes, in one block.
        auto own = std::make_shared<Room>();
        Block block;
        block.bytes.reserve(std::max(m_used + size, kFirstRoom));
        for (const Block& from : m_room->blocks) {
            if (from.start >= m_used)
                break;
            block.bytes.append(from.bytes.constData(), std::min(from.filled, m_used - from.start));
        }
        block.filled = block.bytes.size();
        block.bytes.resize(block.bytes.capacity());   // the rest is room for what follows
        own->blocks.push_back(std::move(block));
        own->used = m_used;
        m_room = std::move(own);
    }
    std::vector<Block>& blocks = m_room->blocks;
    if (blocks.empty() || blocks.back().filled + size > blocks.back().bytes.size()) {
        Block block;
        block.start = m_used;
        block.bytes.resize(std::max({size, kFirstRoom, std::min(m_used, kLargestBlock)}));
        blocks.push_back(std::move(block));
    }
    Block& block = blocks.back();   // held by the room alone: written without a copy
    char* to = block.bytes.data() + block.filled;
    std::memcpy(to, length, size_t(used));
    std::memcpy(to + used, &dated, sizeof dated);
    std::memcpy(to + used + sizeof dated, reference.data(), size_t(reference.size()));
    block.filled += size;
    m_used = m_room->used = m_used + size;
}

void KeptLedgers::Month::Reach(const QDate& day)
{
    if (first <= day && day <= last)
        return;
    int monthOfYear = 1;
    int dayOfMonth = 1;
    day.getDate(&year, &monthOfYear, &dayOfMonth);
    number = year * 12 + monthOfYear - 1;
    first = day.addDays(1 - dayOfMonth);
    last = first.addDays(DaysInMonth(year, monthOfYear) - 1);
}

void KeptLedgers::Ledger::Take(const WidestReader::Movement& movement, const Month& month)
{
    ++movements;
    // No ledger lists one without a date, and none counts it in a balance.
    if (!movement.dated)
        return;
    listed = true;
    ids.Add(movement.account);
    const Currency amount = movement.amount.Value();
    amounts.Take(movement.amount);
    const QDate& day = movement.date;
    if (!Plain(movement.dateText, day)) {
        // Its text is not the day it reads as, or reads as none: a ledger places it by its text
        // among the others, and within a month or range listed by the day it reads as (one of none
        // first). It may move any balance, by the side of its amount.
        (movement.amount.BelowZero() ? floatingBelow : floatingAbove) += movement.amount;
    } else if (day < lastDay) {
        // Every balance from its day on moves by it, the last day's too.
        if (movement.amount.BelowZero())
            reached.Take(SignedAmount(reached.lowest) + movement.amount);
        else
            reached.Take(SignedAmount(reached.highest) + movement.amount);
        beforeLastDay += amount;
        total += amount;
    } else {
        if (lastDay < day) {
            // A later day than every other: its balances start from all of them.
            beforeLastDay = total;
            dayDebits = Currency();
            dayCredits = Currency();
            lastDay = day;
        }
        // Whatever the order of a day's movements, every balance it shows lies between the day
        // before with its debits and with its credits.
        (amount.IsNegative() ? dayDebits : dayCredits) += amount;
        reached.Take(beforeLastDay + dayDebits);
        reached.Take(beforeLastDay + dayCredits);
        total += amount;
    }
    if (day.isValid()) {
        firstYear = firstYear ? std::min(firstYear, month.year) : month.year;
        lastYear = std::max(lastYear, month.year);
        months[month.number].Take(movement.amount);
        if (!movement.reference.isEmpty()) {
            references.Append(month.number, movement.reference);
            digest += DigestOf(movement.reference, quint64(month.number) + 1);
        }
    }
}

KeptLedgers::Extent KeptLedgers::Ledger::Reached() const
{
    // The balance before its first movement shows too, as each month's opening.
    Extent all = reached;
    all.Take(Currency());
    if (!floatingBelow.Value().IsZero() || floatingBelow.BelowZero())
        all.Take(SignedAmount(all.lowest) + floatingBelow);
    if (!floatingAbove.Value().IsZero())
        all.Take(SignedAmount(all.highest) + floatingAbove);
    return all;
}

const KeptLedgers::Ledger* KeptLedgers::LedgerOf(const QString& caseless) const
{
    const qsizetype number = m_accounts.Find(caseless);
    if (number < 0 || number >= m_ledgers.size() || !m_ledgers.at(number).listed)
        return nullptr;
    return &m_ledgers.at(number);
}

void KeptLedgers::ReadWhole(const WidestReader::Signature& now, const Progress& progress)
{
    Forget();
    const WidestReader reader(m_engine);
    qint64 read = 0;
    const auto take = [&](const WidestReader::Movement& m) {
        Take(m, m_accounts.Of(m.account));
        // Told every few thousand movements: far less than the reading costs.
        if (progress && ++read % kProgressEvery == 0)
            progress(read, now.movements);
    };
    if (!reader.ReadEvery(now.lastMovement, take)) {
        Forget();
        return;
    }
    for (Ledger& ledger : m_ledgers)
        ledger.references.Settle();
    m_whole = true;
    m_signature = now;
}

void KeptLedgers::Forget()
{
    m_epoch = ++g_keepings;
    m_whole = false;
    m_signature = WidestReader::Signature();
    m_ledgers.clear();
    m_types = Texts();
    m_originators = Texts();
    m_payees = Texts();
}

void KeptLedgers::Take(const WidestReader::Movement& movement, qsizetype account)
{
    if (account >= m_ledgers.size())
        m_ledgers.resize(account + 1);
    Ledger& ledger = m_ledgers[account];
    if (ledger.movements == 0)
        ledger.caseless = m_accounts.Caseless(account);
    if (movement.date.isValid())
        m_month.Reach(movement.date);
    ledger.Take(movement, m_month);
    m_types.Add(movement.type);
    m_originators.Add(movement.originator);
    m_payees.Add(movement.payee);
}
