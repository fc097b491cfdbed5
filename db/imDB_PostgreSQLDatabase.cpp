#include "db/imDB_PostgreSQLDatabase.h"

#include "db/SQLText.h"
#include "db/imDB.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type numbers of the built-in types whose values are read as numbers.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;

void IgnoreNotice(void*, const char*) {}

// PostgreSQL answers a COMMIT of a transaction that an earlier failure aborted with a
// rollback and no error: that must not pass for a stored write.
bool CommitRolledBack(const QString& sql, PGresult* result)
{
    static const QRegularExpression commit(QStringLiteral("(^|;)\\s*(COMMIT|END)(\\s+(WORK|TRANSACTION))?\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return qstrcmp(PQcmdStatus(result), "ROLLBACK") == 0 && commit.match(sql).hasMatch();
}

constexpr auto kRolledBack = "The transaction was rolled back because a statement in it failed.";

QString DatabaseNameOnServer()
{
    QString name = imDB::DBName;
    name.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
    return name;
}

} // namespace

imDB_PostgreSQLDatabase::~imDB_PostgreSQLDatabase()
{
    Close();
}

void imDB_PostgreSQLDatabase::Close()
{
    if (myDB) {
        PQfinish(myDB);
        myDB = nullptr;
    }
}

bool imDB_PostgreSQLDatabase::Connect()
{
    ClearError();
    Close();
    // Each setting travels as its own parameter: nothing in a value is read as connection syntax.
    const QByteArray host = imDB::Host.toUtf8();
    const QByteArray port = imDB::Port > 0 ? QByteArray::number(imDB::Port) : QByteArray();
    const QByteArray dbname = DatabaseNameOnServer().toUtf8();
    const QByteArray user = imDB::UserName.toUtf8();
    const QByteArray password = imDB::Password.toUtf8();
    const char* keywords[] = {"host", "port", "dbname", "user", "password",
                              "connect_timeout", "client_encoding", "application_name", nullptr};
    const char* values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                            password.constData(), "10", "UTF8", "Kelvora", nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    if (!conn) {
        SetError(-1, QStringLiteral("out of memory"));
        return false;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        PQfinish(conn);
        return false;
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    myDB = conn;
    return true;
}

qint64 imDB_PostgreSQLDatabase::LastInsertID(const QString& tableName)
{
    if (tableName.isEmpty())
        return 0;
    RecordSetPtr rs = SQLSelect(QStringLiteral("SELECT currval(pg_get_serial_sequence(?, 'mkey')) AS id"),
                                {tableName});
    if (Error() || !rs || rs->AtEnd())
        return 0;
    return rs->Field(QStringLiteral("id")).IntegerValue();
}

bool imDB_PostgreSQLDatabase::TakeResult(pg_result* result)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return true;
    QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(myDB)).trimmed();
    SetError(static_cast<qint64>(status), message);
    return false;
}

void imDB_PostgreSQLDatabase::SQLExecute(const QString& sql)
{
    ClearError();
    if (!myDB) {
        SetError(-1, QStringLiteral("No database is open."));
        return;
    }
    if (const QString refusal = SQLText::NulRefusal(sql); !refusal.isEmpty()) {
        SetError(-1, refusal);
        return;
    }
    // The simple protocol runs every statement of a script.
    PGresult* result = PQexec(myDB, sql.toUtf8().constData());
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        return;
    }
    if (TakeResult(result) && CommitRolledBack(sql, result))
        SetError(-1, QString::fromLatin1(kRolledBack));
    PQclear(result);
}

pg_result* imDB_PostgreSQLDatabase::Run(const QString& sql, const QVariantList& values)
{
    ClearError();
    if (!myDB) {
        SetError(-1, QStringLiteral("No database is open."));
        return nullptr;
    }
    if (const QString refusal = SQLText::NulRefusal(sql, values); !refusal.isEmpty()) {
        SetError(-1, refusal);
        return nullptr;
    }
    const qsizetype markers = SQLText::MarkerPositions(sql).size();
    if (markers != values.size()) {
        SetError(-1, QStringLiteral("The statement has %1 markers but %2 values were given.")
                         .arg(markers).arg(values.size()));
        return nullptr;
    }
    const int n = static_cast<int>(values.size());
    std::vector<QByteArray> buffers(n);
    std::vector<const char*> params(n, nullptr);
    std::vector<int> lengths(n, 0);
    std::vector<int> formats(n, 0);
    std::vector<Oid> types(n, 0);   // untyped: each value takes the type its place asks for
    for (int i = 0; i < n; ++i) {
        const SQLText::Value v = SQLText::Normalise(values.at(i));
        switch (v.kind) {
        case SQLText::Kind::Null:
            continue;
        case SQLText::Kind::Integer:
            buffers[i] = QByteArray::number(v.integer);
            break;
        case SQLText::Kind::Double:
            buffers[i] = QByteArray::number(v.number, 'g', 17);
            break;
        case SQLText::Kind::Amount:
        case SQLText::Kind::Text:
            buffers[i] = v.text.toUtf8();
            break;
        case SQLText::Kind::Blob:
            buffers[i] = v.blob;
            formats[i] = 1;
            types[i] = kByteaOid;
            break;
        }
        params[i] = buffers[i].constData();
        lengths[i] = static_cast<int>(buffers[i].size());
    }
    // The extended protocol runs exactly one statement.
    const QByteArray text = SQLText::NumberedMarkers(sql).toUtf8();
    PGresult* result = PQexecParams(myDB, text.constData(), n, types.data(), params.data(), lengths.data(),
                                    formats.data(), 0);
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        return nullptr;
    }
    if (!TakeResult(result)) {
        PQclear(result);
        return nullptr;
    }
    if (CommitRolledBack(sql, result)) {
        SetError(-1, QString::fromLatin1(kRolledBack));
        PQclear(result);
        return nullptr;
    }
    return result;
}

void imDB_PostgreSQLDatabase::SQLExecute(const QString& sql, const QVariantList& values)
{
    if (PGresult* result = Run(sql, values))
        PQclear(result);
}

RecordSetPtr imDB_PostgreSQLDatabase::SQLSelect(const QString& sql, const QVariantList& values)
{
    PGresult* result = Run(sql, values);
    if (!result)
        return nullptr;
    const int columns = PQnfields(result);
    const int count = PQntuples(result);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(PQfname(result, c)));
    QVector<QVector<QVariant>> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.append(QVariant());
                continue;
            }
            const char* raw = PQgetvalue(result, r, c);
            const int length = PQgetlength(result, r, c);
            switch (PQftype(result, c)) {
            case kInt2Oid:
            case kInt4Oid:
            case kInt8Oid:
            case kOidOid:
                row.append(QVariant::fromValue<qint64>(QByteArray(raw, length).toLongLong()));
                break;
            case kFloat4Oid:
            case kFloat8Oid:
                row.append(QByteArray(raw, length).toDouble());
                break;
            case kBoolOid:
                row.append(QVariant::fromValue<qint64>(raw[0] == 't' ? 1 : 0));
                break;
            default:
                // numeric stays decimal text so that amounts are read back exactly
                row.append(QString::fromUtf8(raw, length));
                break;
            }
        }
        rows.append(std::move(row));
    }
    PQclear(result);
    return std::make_shared<RecordSet>(std::move(names), std::move(rows));
}

bool imDB_PostgreSQLDatabase::IsConnected() const
{
    return myDB != nullptr;
}

QString imDB_PostgreSQLDatabase::GetTypeName() const
{
    return QStringLiteral("P");
}
