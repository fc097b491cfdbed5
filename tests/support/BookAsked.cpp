/*
 * Counts a piece of work in one of two ways, chosen by the open book's engine. For PostgreSQL,
 * Watch must come first: it reopens the book through a local relay, whose running totals During
 * compares. For SQLite, During sets a trace on the connection just while the work runs.
 */
#include "support/BookAsked.h"

#include "support/PgRoundTrips.h"

#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "db/imDB_SQLITE.h"

#include <QByteArrayView>
#include <sqlite3.h>

BookAsked::BookAsked() = default;
BookAsked::~BookAsked() = default;

bool BookAsked::Watch()
{
    if (dynamic_cast<const imDB_SQLITE*>(imDB::db.get()))
        return true;
    if (!dynamic_cast<const imDB_PostgreSQLDatabase*>(imDB::db.get()))
        return false;
    m_relay = std::make_unique<PgRoundTrips>(imDB::Host, quint16(imDB::Port));
    return m_relay->IsListening()
        && imDB::OpenDatabase(2, imDB::DBName, QStringLiteral("127.0.0.1"), m_relay->Port(), imDB::UserName,
                              imDB::Password);
}

BookAsked::Counts BookAsked::During(const std::function<void()>& work) const
{
    Counts counts;
    if (m_relay) {
        // The relay's totals keep growing, so only the difference counts: 40 runs before and 43
        // after give 3.
        const qsizetype statements = m_relay->Runs().size();
        const qint64 rows = m_relay->Rows();
        work();
        counts.statements = m_relay->Runs().size() - statements;
        counts.rows = m_relay->Rows() - rows;
        return counts;
    }
    auto* sqlite = dynamic_cast<imDB_SQLITE*>(imDB::db.get());
    if (!sqlite) {
        work();
        // The work still runs, but -1 marks it as uncounted, unlike a true zero.
        return {-1, -1};
    }
    sqlite3_trace_v2(
        sqlite->Handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_ROW,
        [](unsigned event, void* counted, void*, void* text) {
            auto& c = *static_cast<Counts*>(counted);
            // A trigger's part of a statement begins with a comment naming it: not a statement sent.
            if (event == SQLITE_TRACE_ROW)
                ++c.rows;
            else if (!QByteArrayView(static_cast<const char*>(text)).startsWith("--"))
                ++c.statements;
            return 0;
        },
        &counts);
    work();
    // The trace points at the local counts, so it is removed before they go.
    sqlite3_trace_v2(sqlite->Handle(), 0, nullptr, nullptr);
    return counts;
}
