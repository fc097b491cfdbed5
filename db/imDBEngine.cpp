#include "db/imDBEngine.h"

#include "db/RecordSetRow.h"

#include <new>

bool imDBEngine::Error() const { return m_error; }
qint64 imDBEngine::ErrorCode() const { return m_errorCode; }
QString imDBEngine::ErrorMessage() const { return m_errorMessage; }

RecordSetPtr imDBEngine::SQLSelect(const QString& sql)
{
    return SQLSelect(sql, QVariantList());
}

bool imDBEngine::SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    const RecordSetPtr rs = SQLSelect(sql, values);
    if (!rs)
        return false;
    RecordSetRow::HandOver(*rs, true, take);
    return true;
}

bool imDBEngine::SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    return SQLEach(sql, values, take);
}

bool imDBEngine::SQLEachByKey(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    return SQLEachLong(sql, values, take);
}

void imDBEngine::SQLExecuteBeside(const QString& sql)
{
    const bool failed = Error();
    const qint64 code = ErrorCode();
    const QString message = ErrorMessage();
    SQLExecute(sql, QVariantList());
    ClearError();
    if (failed)
        SetError(code, message);
}

qint64 imDBEngine::LastRowID()
{
    RecordSetPtr rs = SQLSelect(QStringLiteral("select last_insert_rowid() id"));
    if (!rs || rs->AtEnd())
        return 0;
    return rs->Field(QStringLiteral("id")).IntegerValue();
}

QString imDBEngine::GetLastErrorMsg() const
{
    return Error() ? ErrorMessage() : QString();
}

bool imDBEngine::RollBackOpen()
{
    // The failure that led here stays the one told: a copy of its words takes no room.
    const bool failed = Error();
    const qint64 code = ErrorCode();
    const QString message = ErrorMessage();
    m_rollbackOwed = false;
    bool ended = false;
    try {
        ended = EndOpenTransaction();
    } catch (const std::bad_alloc&) {
        ended = false;
    }
    m_rollbackOwed = !ended;
    if (failed)
        SetError(code, message);
    return ended;
}

bool imDBEngine::EndOpenTransaction()
{
    switch (InTransaction()) {
    case TransactionState::None:
        return true;
    case TransactionState::Open:
        SQLExecute(QStringLiteral("ROLLBACK"));
        return InTransaction() == TransactionState::None;
    case TransactionState::Unknown:
        break;
    }
    // An engine that cannot tell: a ROLLBACK taken ends whatever was open. One refused may have
    // found nothing open, which a BEGIN then taken shows; that one is ended in its turn.
    SQLExecute(QStringLiteral("ROLLBACK"));
    if (!Error())
        return true;
    SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (Error())
        return false;
    SQLExecute(QStringLiteral("ROLLBACK"));
    return !Error();
}

namespace {

// Reads a statement's words in place, one by one: it is asked after a failure, when room may be short.
class Words
{
public:
    explicit Words(const QString& sql) : m_sql(sql) {}

    QStringView Next()
    {
        while (m_at < m_sql.size() && !m_sql.at(m_at).isLetter())
            ++m_at;
        const qsizetype from = m_at;
        while (m_at < m_sql.size() && m_sql.at(m_at).isLetter())
            ++m_at;
        return QStringView(m_sql).sliced(from, m_at - from);
    }

    static bool Is(QStringView word, const char* text)
    {
        return word.compare(QLatin1StringView(text), Qt::CaseInsensitive) == 0;
    }

private:
    const QString& m_sql;
    qsizetype m_at = 0;
};

// "ROLLBACK TO" a savepoint: it ends no transaction.
bool RollsBackToSavepoint(const QString& sql)
{
    Words words(sql);
    if (!Words::Is(words.Next(), "ROLLBACK"))
        return false;
    for (QStringView word = words.Next(); !word.isEmpty(); word = words.Next()) {
        if (Words::Is(word, "TO"))
            return true;
    }
    return false;
}

// A statement that may write on its own, outside a transaction.
bool Changes(const QString& sql)
{
    Words words(sql);
    const QStringView first = words.Next();
    for (const char* change : {"INSERT", "UPDATE", "DELETE", "REPLACE", "MERGE", "CREATE", "ALTER", "DROP", "TRUNCATE",
                               "COPY", "DO", "CALL", "GRANT", "REVOKE"}) {
        if (Words::Is(first, change))
            return true;
    }
    return false;
}

} // namespace

imDBEngine::Ends imDBEngine::EndsTransaction(const QString& sql)
{
    Words words(sql);
    const QStringView first = words.Next();
    if (Words::Is(first, "COMMIT") || Words::Is(first, "END"))
        return Ends::Commit;
    if (!Words::Is(first, "ROLLBACK") || RollsBackToSavepoint(sql))
        return Ends::No;
    return Ends::Rollback;
}

void imDBEngine::EndedUnder(const QString& sql)
{
    // The statement that ends a transaction ends it as the program meant.
    if (EndsTransaction(sql) == Ends::No)
        m_endedUnder = Under::RolledBack;
}

bool imDBEngine::AnsweredEndedUnder(const QString& sql)
{
    if (m_endedUnder == Under::No)
        return false;
    const bool lost = m_endedUnder == Under::Lost;
    m_commitUnsent = false;
    switch (EndsTransaction(sql)) {
    case Ends::Rollback:
        m_endedUnder = Under::No;   // already rolled back: nothing is left to run
        ClearError();
        return true;
    case Ends::Commit:
        m_endedUnder = Under::No;
        m_commitUnsent = lost;
        break;
    case Ends::No:
        // Back to a savepoint of a transaction the server has given up whole: nothing of the
        // step is left, and the statements after it are refused in their turn.
        if (lost && RollsBackToSavepoint(sql)) {
            ClearError();
            return true;
        }
        break;
    }
    if (lost)
        SetError(kConnectionLost, ConnectionLoss::Words(ConnectionLoss::Met::Nothing, m_loss.Details()));
    else
        SetError(-1, RolledBack());
    return true;
}

void imDBEngine::ConnectionClosed()
{
    m_endedUnder = Under::No;
    m_reconnects = false;
    m_loss.Ended();
}

void imDBEngine::ConnectionMade(bool reconnects)
{
    m_endedUnder = Under::No;
    m_reconnects = reconnects;
    m_loss.Ended();
    NumberConnection();
}

bool imDBEngine::ConnectAgain(QString&)
{
    return false;
}

bool imDBEngine::ConnectionReady(const QString& sql)
{
    m_commitUnsent = false;
    if (!m_loss.IsLost()) {
        if (ConnectionStands())
            return true;
        // Found gone before the statement was sent: nothing of it ran. The transaction open on
        // it went with it, this statement its first to be answered for it.
        const bool inTransaction = OpenOnConnection();
        m_loss.Lost(GoneDetails());
        if (inTransaction) {
            m_endedUnder = Under::Lost;
            AnsweredEndedUnder(sql);
            return false;
        }
    }
    if (!m_reconnects || !m_loss.MayTry()) {
        SetError(kConnectionLost, ConnectionLoss::Words(ConnectionLoss::Met::Unreachable, m_loss.Details()));
        return false;
    }
    QString details;
    if (!ConnectAgain(details)) {
        m_loss.TryFailed(details);
        SetError(kConnectionLost, ConnectionLoss::Words(ConnectionLoss::Met::Unreachable, details));
        return false;
    }
    ConnectionMade(true);
    return true;
}

void imDBEngine::ConnectionGone(const QString& sql, bool inTransaction, const QString& details, bool ownWords)
{
    // Told already, by the statement that found it (a read's end meets the loss its read met).
    if (m_loss.IsLost())
        return;
    m_loss.Lost(details);
    const Ends ends = EndsTransaction(sql);
    // A COMMIT, or a change on its own, may have been written before the connection ended.
    const bool writing = ends == Ends::Commit || (!inTransaction && Changes(sql));
    if (inTransaction && ends == Ends::No)
        m_endedUnder = Under::Lost;
    if (ownWords)
        return;
    SetError(kConnectionLost,
             ConnectionLoss::Words(writing ? ConnectionLoss::Met::Writing : ConnectionLoss::Met::Nothing, details));
}

QString imDBEngine::RolledBack()
{
    return QStringLiteral("The transaction was rolled back because a statement in it failed.");
}

bool imDBEngine::Settled()
{
    if (!m_rollbackOwed || RollBackOpen())
        return true;
    SetError(-1, QStringLiteral("A transaction that failed could not be rolled back yet, so nothing is read or "
                                "written until it is; close the books and open them again."));
    return false;
}

void imDBEngine::SetError(qint64 code, const QString& message)
{
    m_error = true;
    m_errorCode = code;
    m_errorMessage = message;
}

void imDBEngine::ClearError()
{
    m_error = false;
    m_errorCode = 0;
}
