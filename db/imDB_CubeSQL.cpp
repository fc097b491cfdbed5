/*
 * Runs the program's statements on a cubeSQL server through one client object, made by Connect. A
 * statement passes Ready, then Bound when it comes with values, then ToBeSent, which may answer or
 * refuse it without the client; after the client's call, Sent follows the program's transaction
 * and sorts out a failure. Errors have two sources: the engine's own state is asked first, and the
 * client's counts only while m_sent says that the last statement reached it.
 */
#include "db/imDB_CubeSQL.h"

#include "db/SQLText.h"
#include "db/imDB.h"

namespace {

imDB_CubeSQL::ServerFactory& Factory()
{
    // Made at first use, so a factory set during another file's static initialisation already
    // finds it there.
    static imDB_CubeSQL::ServerFactory factory;
    return factory;
}

} // namespace

void imDB_CubeSQL::SetServerFactory(ServerFactory factory)
{
    Factory() = std::move(factory);
}

imDB_CubeSQL::~imDB_CubeSQL()
{
    // Called while this class's members still live; from the base's destructor a virtual call
    // would no longer reach this Close.
    Close();
}

void imDB_CubeSQL::Close()
{
    if (myDB)
        myDB->Close();
    m_inTransaction = false;
    ConnectionClosed();
}

bool imDB_CubeSQL::Connect()
{
    ClearError();
    // Forgotten here, so that a later reconnection does not select a database chosen on an earlier
    // connection.
    m_database.clear();
    // Lets Error and ErrorMessage tell the client's own words when connecting fails.
    m_sent = true;
    myDB = Factory() ? Factory()() : std::make_unique<CubeSQLServer>();
    myDB->Host = imDB::Host;
    myDB->Port = imDB::Port;
    myDB->UserName = imDB::UserName;
    myDB->Password = imDB::Password;
    if (!myDB->Connect())
        return false;
    myDB->SQLExecute(QStringLiteral("SET AUTOCOMMIT TO ON"));
    if (Error()) {
        imDB::Report(myDB->ErrorMessage());
        return false;
    }
    // Only after the session took its setting: a connection that failed above gets no number.
    ConnectionMade(true);
    return true;
}

bool imDB_CubeSQL::ConnectionStands()
{
    return myDB->IsConnected();
}

QString imDB_CubeSQL::GoneDetails() const
{
    return myDB->Error() ? myDB->ErrorMessage() : QStringLiteral("The connection to the cubeSQL server was lost.");
}

bool imDB_CubeSQL::ConnectAgain(QString& details)
{
    m_inTransaction = false;
    // The client keeps the server, the user and the password it was first given; the session's
    // settings and its database are given again.
    const QStringList settings{QStringLiteral("SET AUTOCOMMIT TO ON"), m_database};
    // The first failure stops the rest; the database is skipped while no USE DATABASE has gone
    // through.
    bool made = myDB->Connect();
    for (const QString& setting : settings) {
        if (made && !setting.isEmpty()) {
            myDB->SQLExecute(setting);
            made = !myDB->Error();
        }
    }
    if (made)
        return true;
    // The words are taken before closing. A session lacking its setting or its database must not
    // serve the next statement.
    details = myDB->ErrorMessage();
    myDB->Close();
    return false;
}

bool imDB_CubeSQL::Error() const
{
    // After a ROLLBACK answered without the client, m_sent is false, so an older failure still
    // held by the client is not told as this statement's.
    return imDBEngine::Error() || (m_sent && myDB && myDB->Error());
}

qint64 imDB_CubeSQL::ErrorCode() const
{
    if (imDBEngine::Error() || !m_sent)
        return imDBEngine::ErrorCode();
    return myDB ? myDB->ErrorCode() : 0;
}

QString imDB_CubeSQL::ErrorMessage() const
{
    if (imDBEngine::Error() || !m_sent)
        return imDBEngine::ErrorMessage();
    return myDB ? myDB->ErrorMessage() : QString();
}

qint64 imDB_CubeSQL::LastInsertID(const QString&)
{
    RecordSetPtr rs = SQLSelect(QStringLiteral("SELECT Last_Insert_RowID() AS id"));
    if (Error() || !rs || rs->AtEnd())
        return 0;
    return rs->Field(QStringLiteral("id")).IntegerValue();
}

bool imDB_CubeSQL::Ready()
{
    // Before ClearError, so that the error set by a refused rollback is still there for the
    // caller.
    if (!Settled())
        return false;
    ClearError();
    m_sent = false;
    if (!myDB) {
        OwnError(QStringLiteral("No database is open."));
        return false;
    }
    return true;
}

void imDB_CubeSQL::OwnError(const QString& message)
{
    SetError(-1, message);
}

std::optional<QVariantList> imDB_CubeSQL::Bound(const QString& sql, const QVariantList& values)
{
    if (const QString refusal = SQLText::NulRefusal(sql, values); !refusal.isEmpty()) {
        OwnError(refusal);
        return std::nullopt;
    }
    if (!SQLText::IsSingleStatement(sql)) {
        OwnError(QStringLiteral("Only one statement may be run at a time."));
        return std::nullopt;
    }
    // Two markers with three values are refused here, before the client sees the statement.
    const qsizetype markers = SQLText::MarkerPositions(sql).size();
    if (markers != values.size()) {
        OwnError(QStringLiteral("The statement has %1 markers but %2 values were given.").arg(markers).arg(values.size()));
        return std::nullopt;
    }
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant& value : values) {
        const SQLText::Value v = SQLText::Normalise(value);
        switch (v.kind) {
        case SQLText::Kind::Null:
            bound.append(QVariant());
            break;
        case SQLText::Kind::Integer:
            bound.append(QVariant::fromValue<qint64>(v.integer));
            break;
        case SQLText::Kind::Double:
        case SQLText::Kind::Amount:
            bound.append(v.number);
            break;
        case SQLText::Kind::Text:
            bound.append(v.text);
            break;
        case SQLText::Kind::Blob:
            bound.append(v.blob);
            break;
        }
    }
    return bound;
}

void imDB_CubeSQL::SQLExecute(const QString& sql)
{
    // Cleared before any check, so that RowsChanged answers -1 after a statement that was refused
    // or failed.
    m_executed = false;
    if (!Ready())
        return;
    if (const QString refusal = SQLText::NulRefusal(sql); !refusal.isEmpty()) {
        OwnError(refusal);
        return;
    }
    // The server takes one statement per request: a script goes piece by piece and
    // stops at the first failure, which is then the engine's error.
    for (const QString& statement : SQLText::SplitStatements(sql)) {
        if (!ToBeSent(statement))
            return;
        myDB->SQLExecute(statement);
        Sent(statement);
        if (Error())
            return;
    }
    m_executed = true;
}

void imDB_CubeSQL::SQLExecute(const QString& sql, const QVariantList& values)
{
    m_executed = false;
    if (!Ready())
        return;
    // Bound comes first: a statement refused for its values leaves the transaction state
    // untouched.
    if (const std::optional<QVariantList> bound = Bound(sql, values); bound && ToBeSent(sql)) {
        myDB->SQLExecute(sql, *bound);
        Sent(sql);
        m_executed = !Error();
    }
}

qint64 imDB_CubeSQL::RowsChanged()
{
    // Without this, changes() would give the count of some earlier statement.
    if (!m_executed)
        return -1;
    // A read: the count of the last change stays as it was for the next ask.
    RecordSetPtr rs = SQLSelect(QStringLiteral("SELECT changes() AS n"));
    if (!rs || rs->AtEnd())
        return -1;
    return rs->Field(QStringLiteral("n")).IntegerValue();
}

RecordSetPtr imDB_CubeSQL::SQLSelect(const QString& sql, const QVariantList& values)
{
    if (!Ready())
        return nullptr;
    const std::optional<QVariantList> bound = Bound(sql, values);
    if (!bound || !ToBeSent(sql))
        return nullptr;
    RecordSetPtr rs = myDB->SQLSelect(sql, *bound);
    Sent(sql);
    return Error() ? nullptr : rs;
}

bool imDB_CubeSQL::ToBeSent(const QString& sql)
{
    // The order matters: the ROLLBACK of a transaction already gone is answered without making the
    // connection again.
    if (!AnsweredEndedUnder(sql) && ConnectionReady(sql)) {
        m_sent = true;
        return true;
    }
    // A COMMIT or ROLLBACK ends the program's transaction even when unsent; ROLLBACK TO a
    // savepoint does not.
    if (EndsTransaction(sql) != Ends::No)
        m_inTransaction = false;
    return false;
}

void imDB_CubeSQL::Sent(const QString& sql)
{
    // Read before it is cleared: ConnectionGone must know that a failing COMMIT had a transaction
    // open.
    const bool wasInTransaction = m_inTransaction;
    if (EndsTransaction(sql) != Ends::No)
        m_inTransaction = false;
    // A failure the client met on its side ends the connection: made again at the next statement.
    // A connection that went away is told as lost; one the client ended on an answer it could not
    // read (or wait for) keeps the client's words.
    if (myDB->Error() && !myDB->IsConnected()) {
        const qint64 code = myDB->ErrorCode();
        const bool lost = code == CubeSQLServer::ErrorNotConnected || code == CubeSQLServer::ErrorWrite
                          || code == CubeSQLServer::ErrorConnectionLost;
        ConnectionGone(sql, wasInTransaction, myDB->ErrorMessage(), !lost);
        // Stays set only while the base holds the transaction as ended under the program, which
        // must still end it.
        m_inTransaction = m_inTransaction && IsEndedUnder();
        return;
    }
    if (EndsTransaction(sql) != Ends::No)
        return;
    if (!myDB->Error()) {
        const QStringView statement = QStringView(sql).trimmed();
        m_inTransaction = m_inTransaction || statement.startsWith(QLatin1StringView("BEGIN"), Qt::CaseInsensitive);
        // The database the session uses, given again to a connection made again.
        if (statement.startsWith(QLatin1StringView("USE DATABASE "), Qt::CaseInsensitive))
            m_database = sql;
        return;
    }
    if (!m_inTransaction)
        return;
    // Copied now, since the statements below replace the client's error.
    const qint64 code = myDB->ErrorCode();
    const QString message = myDB->ErrorMessage();
    // SQLite refuses a BEGIN inside a transaction. If an insert fails on a full disk and SQLite
    // rolled everything back, this BEGIN is taken, ROLLBACK closes it again, and EndedUnder has
    // later statements refused. If the insert only broke a constraint and the transaction stands,
    // BEGIN is refused and the transaction goes on.
    myDB->SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (!myDB->Error()) {
        myDB->SQLExecute(QStringLiteral("ROLLBACK"));
        EndedUnder(sql);
    }
    // The engine's own error is asked first, so the first failure is told, not the refused BEGIN.
    SetError(code, message);
}

bool imDB_CubeSQL::SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    if (!Ready())
        return false;
    const std::optional<QVariantList> bound = Bound(sql, values);
    if (!bound || !ToBeSent(sql))
        return false;
    const bool read = myDB->SQLEach(sql, *bound, take);
    // Only once the reading is over, since Sent may send statements of its own.
    Sent(sql);
    return read && !Error();
}

bool imDB_CubeSQL::IsConnected() const
{
    return myDB && myDB->IsConnected();
}

bool imDB_CubeSQL::ParkedLinesWrittenElsewhere(QByteArray& mark)
{
    // An empty mark counts as none taken, so the page reads again each time.
    mark.clear();
    return true;
}

imDBInterface::TransactionState imDB_CubeSQL::InTransaction() const
{
    // Asked before the connection: the server holds nothing any more, but the program has yet to
    // end its transaction.
    if (IsEndedUnder())
        return TransactionState::Open;
    return IsConnected() ? TransactionState::Unknown : TransactionState::None;
}

QString imDB_CubeSQL::GetTypeName() const
{
    return QStringLiteral("C");
}
