#pragma once

// One database transaction on the open database, for work that must be written
// whole or not at all. Begins at construction; rolls back at destruction unless
// Commit succeeded.
class DBTransaction
{
public:
    DBTransaction();
    ~DBTransaction();
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    // True when the transaction was begun and is still open.
    bool IsOpen() const { return m_open; }
    // True when the work is stored. On failure the engine's error describes it, and the
    // transaction is rolled back by Rollback or at the end of the object.
    bool Commit();
    void Rollback();

private:
    bool m_open = false;
};
