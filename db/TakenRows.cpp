/*
 * Settles during construction what became of the requested rows and keeps the answers in a hash
 * for later lookup. Where the engine supplies a locking clause, a key is first selected with it;
 * if nothing comes back, a plain select tells a removed row from one held elsewhere. A held row is
 * asked for again until it is settled or the wait ends.
 */
#include "db/TakenRows.h"

#include "db/LockWait.h"
#include "db/imDB.h"

#include <algorithm>
#include <memory>

TakenRows::TakenRows(const QString& table, std::vector<qint64> keys)
{
    std::sort(keys.begin(), keys.end());
    // Keys {7, 3, 7} become {3, 7}, so a row given twice counts once in m_held.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    m_rows.reserve(qsizetype(keys.size()));
    const QString clause = imDB::db ? imDB::db->TakesRows() : QString();
    if (!imDB::db || clause.isEmpty()) {
        for (const qint64 key : keys)
            m_rows.insert(key, imDB::db ? Row::Taken : Row::Unread);
        m_failed = !imDB::db;
        return;
    }
    const QString take = QStringLiteral("SELECT mKey FROM %1 WHERE mKey = ?").arg(table) + clause;
    const QString there = QStringLiteral("SELECT mKey FROM %1 WHERE mKey = ?").arg(table);
    const auto found = [](const QString& sql, qint64 key, bool& row) {
        row = false;
        return imDB::db->SQLEach(sql, {key}, [&row](const RowValues&) {
                   row = true;
                   return false;
               })
            && !imDB::db->Error();
    };
    // Made at the first row held: its bound counts from then.
    std::unique_ptr<LockWait> wait;
    for (const qint64 key : keys) {
        Row row = Row::Unread;
        while (row == Row::Unread) {
            bool taken = false;
            bool stands = false;
            if (!found(take, key, taken) || (!taken && !found(there, key, stands))) {
                m_failed = true;
                return;
            }
            if (taken) {
                row = Row::Taken;
            } else if (!stands) {
                row = Row::Gone;
            } else {
                // Still in the book, and passed over: another open transaction holds it.
                m_waited = true;
                if (!wait)
                    wait = std::make_unique<LockWait>();
                // After a pause both selects run again, as the holder may have committed or
                // removed the row; once GaveUp() is true, no further pause is made.
                if (wait->GaveUp() || !wait->PauseAndGoOn())
                    row = Row::Held;
            }
        }
        m_held += row == Row::Held ? 1 : 0;
        m_rows.insert(key, row);
    }
}

TakenRows::Row TakenRows::Of(qint64 key) const
{
    // Keys not reached before a failed statement have no entry.
    return m_rows.value(key, Row::Unread);
}
