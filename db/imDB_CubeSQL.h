#pragma once

#include "db/CubeSQLServer.h"
#include "db/imDBEngine.h"

#include <functional>
#include <memory>
#include <optional>

// A database on a cubeSQL server. The server runs SQLite underneath: bound values
// travel as the values of the server's prepared statements, never inside the text,
// and a script goes one statement per request, since the server takes one at a time.
class imDB_CubeSQL : public imDBEngine
{
public:
    // Makes the client object of each Connect; tests put a stand-in here.
    using ServerFactory = std::function<std::unique_ptr<CubeSQLServer>()>;
    static void SetServerFactory(ServerFactory factory);

    imDB_CubeSQL() = default;
    ~imDB_CubeSQL() override;

    void Close() override;
    bool Connect() override;
    bool Error() const override;
    qint64 ErrorCode() const override;
    QString ErrorMessage() const override;
    qint64 LastInsertID(const QString& tableName) override;
    void SQLExecute(const QString& sql) override;
    void SQLExecute(const QString& sql, const QVariantList& values) override;
    using imDBEngine::SQLSelect;
    RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) override;
    // Hands each piece of a chunked answer over as it arrives, holding that piece alone. The
    // plain SQLEach keeps gathering the whole answer first: its callers may send a statement of
    // their own from `take` (a daybook reads an entry's movements at its first header), which
    // cannot go while the server is still sending the rows.
    bool SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take) override;
    bool IsConnected() const override;
    QString GetTypeName() const override;
    // The server's answer tells no count: its SQLite is asked, with "SELECT changes()".
    qint64 RowsChanged() override;
    // The protocol has no question for it: a live connection may or may not be in one.
    TransactionState InTransaction() const override;
    // The server may have committed when its answer is lost; a COMMIT refused unsent, its
    // transaction gone with a lost connection, wrote nothing.
    bool FailedCommitWritesNothing() const override { return CommitRefusedUnsent(); }
    // The protocol tells nothing of what other connections wrote: always "may have".
    bool ParkedLinesWrittenElsewhere(QByteArray& mark) override;

    CubeSQLServer* Server() const { return myDB.get(); }

protected:
    bool ConnectionStands() override;
    bool OpenOnConnection() const override { return m_inTransaction; }
    QString GoneDetails() const override;
    // Connects the client again, as it was first connected, and selects the database again.
    bool ConnectAgain(QString& details) override;

private:
    bool Ready();
    // The checks of a statement with bound values, and the values in the forms the
    // SQLite engine binds, so that both engines store the same.
    std::optional<QVariantList> Bound(const QString& sql, const QVariantList& values);
    // A failure found before the text reached the server (no connection, an unwritable value).
    void OwnError(const QString& message);
    // Before a statement: false when it is not to be sent (answered while a transaction the
    // server ended is not yet ended by the program, or refused while the connection is gone).
    bool ToBeSent(const QString& sql);
    // After it: follows the program's transaction, and after a failure inside it asks the server
    // whether its SQLite gave the transaction up: a BEGIN it takes shows that it did.
    void Sent(const QString& sql);

    std::unique_ptr<CubeSQLServer> myDB;
    bool m_inTransaction = false;   // the program began a transaction and has not ended it
    bool m_sent = false;            // the last statement reached the client: its error is the client's
    QString m_database;             // the "USE DATABASE" the session took last
    bool m_executed = false;        // the last SQLExecute went through: the server can count its rows
};
