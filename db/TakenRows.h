#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <vector>

// The rows of a table that the open transaction takes for its writes before it writes any of
// them, so that no other user's write of a row falls between its reading and its writing, and
// a row another user removed or is writing is never written again.
//
// The rows are taken one by one in ascending key order. A row another open transaction holds is
// waited for through a LockWait (told, and bounded or ended by the user); a transaction that
// waits so holds only rows of lower keys, so that two of them never wait for each other. Once
// one wait has ended unfinished, every later row held is left to its holder at once.
//
// Where the engine's transaction holds the whole book from its beginning (SQLite), every row
// counts as taken without a statement: a row gone shows when it is read.
class TakenRows
{
public:
    enum class Row
    {
        Taken,    // the transaction holds it until it ends
        Gone,     // removed by another user, committed
        Held,     // another user's open transaction holds it, and the wait for it ended
        Unread,   // a statement failed before it was asked for
    };

    TakenRows(const QString& table, std::vector<qint64> keys);

    // What became of the row of `key`; Unread for a key not asked for.
    Row Of(qint64 key) const;
    // Some row was held by another user when first asked for, and waited for.
    bool Waited() const { return m_waited; }
    qsizetype HeldCount() const { return m_held; }
    // A statement failed (its error is the engine's): rows not yet asked for are Unread.
    bool Failed() const { return m_failed; }

private:
    QHash<qint64, Row> m_rows;
    qsizetype m_held = 0;
    bool m_waited = false;
    bool m_failed = false;
};
