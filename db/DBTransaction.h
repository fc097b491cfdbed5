#pragma once

#include "core/KVUtils.h"

#include <QString>
#include <memory>

// One database transaction on the open database, for work that must be written
// whole or not at all. Begins at construction; rolls back at destruction unless
// Commit succeeded.
//
// Nested: made while another is open, it is a savepoint inside that one, so that
// one piece of a long run (one posting) is written whole or not at all while the
// run goes on. A savepoint that cannot be rolled back leaves the outermost transaction
// unable to commit: it is rolled back whole instead. The outermost transaction holds the
// messages raised while it is open and shows them, each text once, when it ends.
//
// A COMMIT that fails never leaves its transaction open: the engine is asked whether it
// still is, and what is open is rolled back (or, when the engine cannot now, owed a rollback
// that no later statement passes). What the book then holds is Outcome. A transaction whose
// server connection was lost went with it: the engine refuses its later statements, answers
// its savepoints' rollbacks and refuses its COMMIT as having written nothing (NotWritten).
class DBTransaction
{
public:
    // What the book holds of the work.
    enum class Outcome
    {
        Pending,      // still open, or never begun
        Written,      // committed
        NotWritten,   // rolled back, or left open and owed a rollback: nothing of it is in the book
        InDoubt,      // the COMMIT failed and the engine ended the transaction itself, and cannot say
                      // whether it was written
    };

    DBTransaction();
    ~DBTransaction();
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    // True when the transaction was begun and is still open.
    bool IsOpen() const { return m_open; }
    // True when this is a savepoint inside an open transaction.
    bool IsNested() const { return m_level > 0; }
    // True when the work is stored. Otherwise Failure says why and Ended what the book holds;
    // a savepoint whose release failed is rolled back by Rollback or at the end of the object.
    bool Commit();
    void Rollback();
    Outcome Ended() const { return m_outcome; }
    // Why the commit failed, in the engine's words.
    QString Failure() const { return m_failure; }

    // The number of transactions and savepoints open now.
    static int Depth();

private:
    bool CommitOutermost();

    bool m_open = false;
    int m_level = 0;
    Outcome m_outcome = Outcome::Pending;
    QString m_failure;
    std::unique_ptr<KVUtils::DialogHandler> m_held;   // the held messages, outermost only
};
