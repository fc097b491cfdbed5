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
    // True when the work is stored; on failure the transaction is rolled back.
    bool Commit();
    void Rollback();

private:
    bool m_open = false;
};
