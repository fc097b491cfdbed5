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
// run goes on. The outermost transaction holds the messages raised while it is
// open and shows them, each text once, when it ends.
class DBTransaction
{
public:
    DBTransaction();
    ~DBTransaction();
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    // True when the transaction was begun and is still open.
    bool IsOpen() const { return m_open; }
    // True when this is a savepoint inside an open transaction.
    bool IsNested() const { return m_level > 0; }
    // True when the work is stored. On failure the engine's error describes it, and the
    // transaction is rolled back by Rollback or at the end of the object.
    bool Commit();
    void Rollback();

    // The number of transactions and savepoints open now.
    static int Depth();

private:
    bool m_open = false;
    int m_level = 0;
    std::unique_ptr<KVUtils::DialogHandler> m_held;   // the held messages, outermost only
};
