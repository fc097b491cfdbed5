#include "db/DBTransaction.h"

#include "core/RoomSetAside.h"
#include "db/HeldMessages.h"
#include "db/imDB.h"

#include <new>

namespace {
int g_depth = 0;
// A savepoint of the open transaction could not be rolled back: its work stays in the
// transaction, which must then not be committed.
bool g_spoiled = false;

// The words for room refused around a statement, when the engine could not give its own.
const QString& NoRoom()
{
    static const QString words = QStringLiteral("out of memory");
    return words;
}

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
        g_spoiled = false;
        try {
            // Every transaction of the program's writes: the engine's beginning of one that does.
            imDB::db->SQLExecute(imDB::db->BeginWriting());
        } catch (const std::bad_alloc&) {
            RoomSetAside::LetGo();
            // Refused room after the engine may have begun it: none is left open behind us.
            imDB::db->RollBackOpen();
            throw;
        }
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
        return CommitOutermost();
    RunSavepointStatement(TextsOfLevel(m_level).release);
    // The rollback waits for the end of the object, so that the caller can still read
    // the engine's message of the failed release.
    if (imDB::db->Error()) {
        m_failure = imDB::db->ErrorMessage();
        return false;
    }
    m_open = false;
    --g_depth;
    m_outcome = Outcome::Written;
    return true;
}

bool DBTransaction::CommitOutermost()
{
    m_open = false;
    --g_depth;
    if (g_spoiled) {
        g_spoiled = false;
        imDB::db->RollBackOpen();
        m_outcome = Outcome::NotWritten;
        m_failure = QStringLiteral("a step of the work could not be undone, so none of it was written");
        return false;
    }
    bool failed = true;
    try {
        imDB::db->SQLExecute(QStringLiteral("COMMIT"));
        failed = imDB::db->Error();
        m_failure = imDB::db->ErrorMessage();
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        // Refused room before the COMMIT was sent, or after its answer came.
        m_failure = NoRoom();
    }
    if (!failed) {
        m_failure.clear();
        m_outcome = Outcome::Written;
        return true;
    }
    // Still open, nothing of it is written: it is rolled back, or owed a rollback that nothing
    // passes. Ended by the engine, it was rolled back or written, and only some engines say which.
    const bool open = imDB::db->InTransaction() == imDBInterface::TransactionState::Open;
    imDB::db->RollBackOpen();
    m_outcome = open || imDB::db->FailedCommitWritesNothing() ? Outcome::NotWritten : Outcome::InDoubt;
    return false;
}

void DBTransaction::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --g_depth;
    m_outcome = Outcome::NotWritten;
    if (!imDB::db)
        return;
    if (m_level == 0) {
        g_spoiled = false;
        imDB::db->RollBackOpen();
        return;
    }
    // Back to the savepoint, which is then let go: the outer transaction goes on. One that
    // cannot be gone back to leaves its work in the outer transaction, which then may not commit.
    try {
        RunSavepointStatement(TextsOfLevel(m_level).rollback);
        if (imDB::db->Error()) {
            g_spoiled = true;
            return;
        }
        RunSavepointStatement(TextsOfLevel(m_level).release);
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        g_spoiled = true;
    }
}
