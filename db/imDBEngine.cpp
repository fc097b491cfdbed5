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

imDBEngine::Ends imDBEngine::EndsTransaction(const QString& sql)
{
    // Read in place, word by word: it is asked after a failure, when room may be short.
    qsizetype at = 0;
    const auto nextWord = [&sql, &at]() {
        while (at < sql.size() && !sql.at(at).isLetter())
            ++at;
        const qsizetype from = at;
        while (at < sql.size() && sql.at(at).isLetter())
            ++at;
        return QStringView(sql).sliced(from, at - from);
    };
    const QStringView first = nextWord();
    const auto is = [](QStringView word, const char* text) {
        return word.compare(QLatin1StringView(text), Qt::CaseInsensitive) == 0;
    };
    if (is(first, "COMMIT") || is(first, "END"))
        return Ends::Commit;
    if (!is(first, "ROLLBACK"))
        return Ends::No;
    for (QStringView word = nextWord(); !word.isEmpty(); word = nextWord()) {
        if (is(word, "TO"))
            return Ends::No;
    }
    return Ends::Rollback;
}

void imDBEngine::EndedUnder(const QString& sql)
{
    // The statement that ends a transaction ends it as the program meant.
    m_endedUnder = EndsTransaction(sql) == Ends::No;
}

bool imDBEngine::AnsweredEndedUnder(const QString& sql)
{
    if (!m_endedUnder)
        return false;
    switch (EndsTransaction(sql)) {
    case Ends::Rollback:
        m_endedUnder = false;   // already rolled back: nothing is left to run
        ClearError();
        return true;
    case Ends::Commit:
        m_endedUnder = false;
        break;
    case Ends::No:
        break;
    }
    SetError(-1, RolledBack());
    return true;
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
