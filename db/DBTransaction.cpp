#include "db/DBTransaction.h"

#include "db/HeldMessages.h"
#include "db/imDB.h"

namespace {
int g_depth = 0;

// A savepoint statement: one fixed statement (the name is ours), run as a statement with
// values, so that an engine which keeps prepared statements parses it once rather than at
// every posting.
void RunSavepointStatement(const QString& sql)
{
    imDB::db->SQLExecute(sql, QVariantList());
}

// The savepoint statements of each level, made once.
struct SavepointTexts
{
    QString begin;
    QString release;
    QString rollback;
};

const SavepointTexts& TextsOfLevel(int level)
{
    static QList<SavepointTexts> levels;
    while (levels.size() <= level) {
        const QString name = QStringLiteral("kelvora_step%1").arg(levels.size());
        levels.append({QStringLiteral("SAVEPOINT ") + name, QStringLiteral("RELEASE SAVEPOINT ") + name,
                       QStringLiteral("ROLLBACK TO SAVEPOINT ") + name});
    }
    return levels.at(level);
}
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
        RunSavepointStatement(TextsOfLevel(m_level).begin);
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

bool DBTransaction::Commit()
{
    if (!m_open || !imDB::db)
        return false;
    if (m_level == 0)
        imDB::db->SQLExecute(QStringLiteral("COMMIT"));
    else
        RunSavepointStatement(TextsOfLevel(m_level).release);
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
        RunSavepointStatement(TextsOfLevel(m_level).rollback);
        RunSavepointStatement(TextsOfLevel(m_level).release);
    }
}
