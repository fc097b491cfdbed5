#include "db/DBTransaction.h"

#include "db/HeldMessages.h"
#include "db/imDB.h"

namespace {
int g_depth = 0;
}

int DBTransaction::Depth()
{
    return g_depth;
}

DBTransaction::DBTransaction()
{
    if (!imDB::db)
        return;
    m_level = g_depth;
    if (m_level == 0) {
        m_held = std::make_unique<HeldMessages>();
        imDB::db->SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    } else {
        imDB::db->SQLExecute(QStringLiteral("SAVEPOINT ") + SavepointName());
    }
    m_open = !imDB::db->Error();
    if (m_open)
        ++g_depth;
}

DBTransaction::~DBTransaction()
{
    Rollback();
    // The held messages are shown now, after the transaction has ended.
    m_held.reset();
}

QString DBTransaction::SavepointName() const
{
    return QStringLiteral("kelvora_step%1").arg(m_level);
}

bool DBTransaction::Commit()
{
    if (!m_open || !imDB::db)
        return false;
    imDB::db->SQLExecute(m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + SavepointName());
    // The rollback waits for the end of the object, so that the caller can still read
    // the engine's message of the failed commit.
    if (imDB::db->Error())
        return false;
    m_open = false;
    --g_depth;
    return true;
}

void DBTransaction::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --g_depth;
    if (!imDB::db)
        return;
    if (m_level == 0) {
        imDB::db->SQLExecute(QStringLiteral("ROLLBACK"));
    } else {
        // Back to the savepoint, which is then let go: the outer transaction goes on.
        imDB::db->SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName());
        imDB::db->SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + SavepointName());
    }
}
