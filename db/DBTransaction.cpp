#include "db/DBTransaction.h"

#include "db/imDB.h"

DBTransaction::DBTransaction()
{
    if (!imDB::db)
        return;
    imDB::db->SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    m_open = !imDB::db->Error();
}

DBTransaction::~DBTransaction()
{
    Rollback();
}

bool DBTransaction::Commit()
{
    if (!m_open || !imDB::db)
        return false;
    imDB::db->SQLExecute(QStringLiteral("COMMIT"));
    // The rollback waits for the end of the object, so that the caller can still read
    // the engine's message of the failed commit.
    if (imDB::db->Error())
        return false;
    m_open = false;
    return true;
}

void DBTransaction::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (imDB::db)
        imDB::db->SQLExecute(QStringLiteral("ROLLBACK"));
}
