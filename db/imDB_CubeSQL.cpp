#include "db/imDB_CubeSQL.h"

#include "db/SQLText.h"
#include "db/imDB.h"

namespace {

imDB_CubeSQL::ServerFactory& Factory()
{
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
    return true;
}

bool imDB_CubeSQL::Error() const
{
    return imDBEngine::Error() || (myDB && myDB->Error());
}

qint64 imDB_CubeSQL::ErrorCode() const
{
    if (imDBEngine::Error())
        return imDBEngine::ErrorCode();
    return myDB ? myDB->ErrorCode() : 0;
}

QString imDB_CubeSQL::ErrorMessage() const
{
    if (imDBEngine::Error())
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
    if (!Settled())
        return false;
    ClearError();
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
}

void imDB_CubeSQL::SQLExecute(const QString& sql, const QVariantList& values)
{
    if (!Ready())
        return;
    if (const std::optional<QVariantList> bound = Bound(sql, values); bound && ToBeSent(sql)) {
        myDB->SQLExecute(sql, *bound);
        Sent(sql);
    }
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
    if (!AnsweredEndedUnder(sql))
        return true;
    if (EndsTransaction(sql) != Ends::No)
        m_inTransaction = false;
    return false;
}

void imDB_CubeSQL::Sent(const QString& sql)
{
    if (EndsTransaction(sql) != Ends::No) {
        m_inTransaction = false;
        return;
    }
    if (!myDB->Error()) {
        m_inTransaction = m_inTransaction || QStringView(sql).trimmed().startsWith(QLatin1StringView("BEGIN"), Qt::CaseInsensitive);
        return;
    }
    if (!m_inTransaction)
        return;
    const qint64 code = myDB->ErrorCode();
    const QString message = myDB->ErrorMessage();
    myDB->SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (!myDB->Error()) {
        myDB->SQLExecute(QStringLiteral("ROLLBACK"));
        EndedUnder(sql);
    }
    SetError(code, message);
}

bool imDB_CubeSQL::SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    if (!Ready())
        return false;
    const std::optional<QVariantList> bound = Bound(sql, values);
    return bound && myDB->SQLEach(sql, *bound, take);
}

bool imDB_CubeSQL::IsConnected() const
{
    return myDB && myDB->IsConnected();
}

bool imDB_CubeSQL::ParkedLinesWrittenElsewhere(QByteArray& mark)
{
    mark.clear();
    return true;
}

imDBInterface::TransactionState imDB_CubeSQL::InTransaction() const
{
    if (IsEndedUnder())
        return TransactionState::Open;
    return IsConnected() ? TransactionState::Unknown : TransactionState::None;
}

QString imDB_CubeSQL::GetTypeName() const
{
    return QStringLiteral("C");
}
