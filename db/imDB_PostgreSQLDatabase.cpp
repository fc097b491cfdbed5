#include "db/imDB_PostgreSQLDatabase.h"

#include "db/SQLText.h"
#include "db/imDB.h"

#include <QRegularExpression>
#include <QSet>
#include <libpq-fe.h>
#include <charconv>
#include <optional>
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

// Statements kept prepared on one connection; past this the least recently used is let go.
constexpr int kKeptStatements = 256;
// Texts remembered as run once; past this the memory starts again.
constexpr int kRememberedTexts = 1024;
// A read of this many rows or more is planned for its values every time it runs. A plan
// kept for any values guesses how many rows a value selects: for an account that holds a
// large share of the movements it reads them one by one through an index where the plan
// for that account reads them in bulk, at twice the time. Beside such a read, planning
// it costs nothing worth keeping.
constexpr int kLongRead = 1000;

// What an insert answers with: the value the key query would read straight after it.
constexpr auto kReturnedKey = " RETURNING last_insert_rowid()";

// The first word of a statement, after blanks and comments, in upper case.
QString FirstWord(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.at(i) == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (sql.at(i) == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && (sql.at(end).isLetter() || sql.at(end) == u'_'))
        ++end;
    return sql.mid(i, end - i).toUpper();
}

// Statements after which a prepared statement may read other columns, or no longer exist.
bool ChangesSchema(const QString& word)
{
    static const QSet<QString> words{QStringLiteral("ALTER"),   QStringLiteral("CREATE"),     QStringLiteral("DROP"),
                                     QStringLiteral("DISCARD"), QStringLiteral("DEALLOCATE"), QStringLiteral("SET"),
                                     QStringLiteral("RESET"),   QStringLiteral("IMPORT"),     QStringLiteral("DO"),
                                     QStringLiteral("CALL")};
    return words.contains(word);
}

// The same for a script: any of its statements may.
bool ScriptChangesSchema(const QString& sql)
{
    static const QRegularExpression change(
        QStringLiteral("(^|;)\\s*(ALTER|CREATE|DROP|DISCARD|DEALLOCATE|SET|RESET|IMPORT|DO|CALL)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return change.match(sql).hasMatch();
}

// A single insert whose end is plain to see, so that its key can be asked for in the same
// statement; anything less plain is left as written and its key asked for afterwards.
bool TakesReturnedKey(const QString& sql)
{
    return FirstWord(sql) == QLatin1String("INSERT") && !sql.contains(QLatin1String("--"))
        && !sql.contains(QLatin1String("/*")) && !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive)
        && SQLText::IsSingleStatement(sql);
}

QByteArray WithoutClosingSemicolons(QByteArray text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == ';' || QChar::isSpace(uchar(text.at(end - 1)))))
        --end;
    text.truncate(end);
    return text;
}

// A prepared statement that the server no longer holds in the form it was prepared:
// a table it reads changed its columns, or the statement was let go.
bool PreparedFormGone(PGresult* result)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
}

// A value as a record set holds it: whole numbers and floating point as numbers, numeric
// as its exact decimal text, everything else as text.
QVariant CellValue(PGresult* result, int r, int c)
{
    if (PQgetisnull(result, r, c))
        return QVariant();
    const char* raw = PQgetvalue(result, r, c);
    const int length = PQgetlength(result, r, c);
    switch (PQftype(result, c)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
        return QVariant::fromValue<qint64>(QByteArray::fromRawData(raw, length).toLongLong());
    case kFloat4Oid:
    case kFloat8Oid:
        return QByteArray::fromRawData(raw, length).toDouble();
    case kBoolOid:
        return QVariant::fromValue<qint64>(raw[0] == 't' ? 1 : 0);
    default:
        // numeric stays decimal text so that amounts are read back exactly
        return QString::fromUtf8(raw, length);
    }
}

// A row of a result read in place, each value taken as a record set would read it.
class ResultRow final : public RowValues
{
public:
    explicit ResultRow(PGresult* result) : m_result(result)
    {
        // Names and types are looked up once, not on every row.
        for (int c = 0; c < PQnfields(result); ++c) {
            m_names.append(QString::fromUtf8(PQfname(result, c)));
            m_types.push_back(PQftype(result, c));
        }
        m_utf8.resize(size_t(m_names.size()));
    }

    int ColumnIndex(QLatin1StringView name) const override { return RecordSet::IndexOf(m_names, name); }
    bool IsNull(int column) const override { return !InRange(column) || PQgetisnull(m_result, row, column); }
    qint64 Integer(int column) const override
    {
        if (IsWhole(column)) {
            const QByteArrayView s = Utf8(column);
            qint64 n = 0;
            if (std::from_chars(s.data(), s.data() + s.size(), n).ec == std::errc())
                return n;
        }
        return RecordField::IntegerOf(Value(column));
    }
    Currency Amount(int column) const override
    {
        // Amounts are numeric: their plain decimal text is read in place.
        if (!IsNull(column) && IsText(column))
            if (const std::optional<Currency> amount = PlainDecimal(Utf8(column)))
                return *amount;
        return RecordField::CurrencyOf(Value(column));
    }
    QDate Date(int column) const override
    {
        // A date the digits do not make is left to the full reading.
        if (const std::optional<QDate> date = RecordField::DateDigits(Utf8(column)); date && date->isValid())
            return *date;
        return RecordField::DateOf(Value(column));
    }
    QString Text(int column) const override
    {
        if (!IsNull(column) && IsText(column))
            return QString::fromUtf8(Utf8(column));
        return RecordField::StringOf(Value(column));
    }
    QByteArrayView Utf8(int column) const override
    {
        if (!InRange(column) || PQgetisnull(m_result, row, column))
            return {};
        switch (m_types[size_t(column)]) {
        case kBoolOid:
        case kFloat4Oid:
        case kFloat8Oid:
            // Their text is the number's, as a record set gives it.
            m_utf8[size_t(column)] = Text(column).toUtf8();
            return m_utf8[size_t(column)];
        default:
            return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
        }
    }
    int RowsKnown() const override { return PQntuples(m_result); }

    int row = 0;

private:
    bool InRange(int column) const { return column >= 0 && column < m_names.size(); }
    bool IsWhole(int column) const
    {
        if (!InRange(column))
            return false;
        const Oid type = m_types[size_t(column)];
        return type == kInt2Oid || type == kInt4Oid || type == kInt8Oid || type == kOidOid;
    }
    // Held as text by a record set: everything but numbers and truth values.
    bool IsText(int column) const
    {
        if (!InRange(column))
            return false;
        const Oid type = m_types[size_t(column)];
        return !IsWhole(column) && type != kFloat4Oid && type != kFloat8Oid && type != kBoolOid;
    }
    // "-1234.56": an optional minus, at most twelve whole digits, at most four decimals.
    static std::optional<Currency> PlainDecimal(QByteArrayView s)
    {
        qsizetype i = 0;
        const bool negative = !s.isEmpty() && s[0] == '-';
        if (negative)
            ++i;
        qint64 whole = 0;
        const qsizetype wholeFrom = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - wholeFrom < 12)
            whole = whole * 10 + (s[i++] - '0');
        if (i == wholeFrom)
            return std::nullopt;
        qint64 fraction = 0;
        qint64 scale = Currency::Scale;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9' && scale > 1) {
                scale /= 10;
                fraction += (s[i++] - '0') * scale;
            }
        }
        if (i != s.size())
            return std::nullopt;
        const qint64 raw = whole * Currency::Scale + fraction;
        if (raw > Currency::LargestRaw)
            return std::nullopt;
        return Currency::FromRaw(negative ? -raw : raw);
    }
    QVariant Value(int column) const { return InRange(column) ? CellValue(m_result, row, column) : QVariant(); }

    PGresult* m_result;
    QStringList m_names;
    std::vector<Oid> m_types;
    mutable std::vector<QByteArray> m_utf8;
};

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
    // A new connection starts with nothing prepared.
    m_prepared.clear();
    m_seenOnce.clear();
    m_plannedEach.clear();
    m_forgetPending = false;
    m_lastIdKnown = false;
}

bool imDB_PostgreSQLDatabase::CanTidy() const
{
    const PGTransactionStatusType status = PQtransactionStatus(myDB);
    return status == PQTRANS_IDLE || status == PQTRANS_INTRANS;
}

void imDB_PostgreSQLDatabase::ForgetPrepared()
{
    m_prepared.clear();
    m_seenOnce.clear();
    if (!myDB)
        return;
    // A failed transaction refuses every statement but its end: the server's copies go later.
    m_forgetPending = true;
    if (CanTidy()) {
        PQclear(PQexec(myDB, "DEALLOCATE ALL"));
        m_forgetPending = false;
    }
}

void imDB_PostgreSQLDatabase::Trim()
{
    while (m_prepared.size() > kKeptStatements && CanTidy()) {
        auto oldest = m_prepared.begin();
        for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        PQclear(PQexec(myDB, "DEALLOCATE " + oldest->name));
        m_prepared.erase(oldest);
    }
}

void imDB_PostgreSQLDatabase::NoteRows(const QByteArray& text, pg_result* result, bool keep)
{
    if (!keep || PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) < kLongRead
        || m_plannedEach.contains(text))
        return;
    if (m_plannedEach.size() >= kRememberedTexts)
        m_plannedEach.clear();
    m_plannedEach.insert(text);
    m_seenOnce.remove(text);
    const auto found = m_prepared.constFind(text);
    if (found == m_prepared.cend())
        return;
    // The server's copy goes now when it can; otherwise with the rest, at the latest when
    // the connection closes. It is never run again.
    if (CanTidy())
        PQclear(PQexec(myDB, "DEALLOCATE " + found->name));
    m_prepared.erase(found);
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

qint64 imDB_PostgreSQLDatabase::LastRowID()
{
    if (m_lastIdKnown)
        return m_lastId;
    return imDBEngine::LastRowID();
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
    m_lastIdKnown = false;
    // The simple protocol runs every statement of a script.
    PGresult* result = PQexec(myDB, sql.toUtf8().constData());
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        if (PQstatus(myDB) == CONNECTION_BAD)
            m_prepared.clear();
        return;
    }
    if (TakeResult(result) && CommitRolledBack(sql, result))
        SetError(-1, QString::fromLatin1(kRolledBack));
    PQclear(result);
    // Whether or not the script got through, what was prepared before it is prepared again.
    if (ScriptChangesSchema(sql))
        ForgetPrepared();
}

pg_result* imDB_PostgreSQLDatabase::Prepare(const QByteArray& text, int count, const unsigned* types, Prepared& entry)
{
    entry.name = "kelvora_" + QByteArray::number(++m_names);
    return PQprepare(myDB, entry.name.constData(), text.constData(), count, types);
}

pg_result* imDB_PostgreSQLDatabase::RunText(const QByteArray& text, int count, const char* const* params,
                                              const int* lengths, const int* formats, const unsigned* types, bool keep)
{
    if (m_forgetPending && CanTidy()) {
        PQclear(PQexec(myDB, "DEALLOCATE ALL"));
        m_forgetPending = false;
    }
    auto found = keep && !m_forgetPending ? m_prepared.find(text) : m_prepared.end();
    if (found == m_prepared.end()) {
        if (!keep || m_forgetPending || !m_seenOnce.contains(text) || m_plannedEach.contains(text)) {
            if (keep && !m_forgetPending && !m_plannedEach.contains(text)) {
                if (m_seenOnce.size() >= kRememberedTexts)
                    m_seenOnce.clear();
                m_seenOnce.insert(text);
            }
            return PQexecParams(myDB, text.constData(), count, types, params, lengths, formats, 0);
        }
        // Its second run: from now on parsed and planned once.
        Prepared entry;
        PGresult* prepared = Prepare(text, count, types, entry);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            return prepared;   // the failure is the statement's own, reported as such
        PQclear(prepared);
        m_seenOnce.remove(text);
        found = m_prepared.insert(text, entry);
    }
    found->used = ++m_uses;
    PGresult* result = PQexecPrepared(myDB, found->name.constData(), count, params, lengths, formats, 0);
    if (!result || !PreparedFormGone(result))
        return result;
    // Prepared before a change of the tables it reads, or let go by a statement of a script:
    // prepared again. Outside a transaction the failed run changed nothing and is run again;
    // inside one the transaction has failed, and the next run prepares afresh.
    const QByteArray oldName = found->name;
    m_prepared.erase(found);
    if (PQtransactionStatus(myDB) != PQTRANS_IDLE)
        return result;
    PQclear(result);
    PQclear(PQexec(myDB, "DEALLOCATE " + oldName));   // answers an error when it is already gone
    Prepared entry;
    PGresult* prepared = Prepare(text, count, types, entry);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        return prepared;
    PQclear(prepared);
    entry.used = ++m_uses;
    found = m_prepared.insert(text, entry);
    return PQexecPrepared(myDB, found->name.constData(), count, params, lengths, formats, 0);
}

pg_result* imDB_PostgreSQLDatabase::Run(const QString& sql, const QVariantList& values, bool forEffect)
{
    ClearError();
    m_lastIdKnown = false;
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
    // A statement that changes tables runs once, unprepared, and what was prepared is prepared again.
    const bool changesSchema = ChangesSchema(FirstWord(sql));
    bool keep = !changesSchema;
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
            keep = false;   // prepared statements are kept for the untyped values only
            break;
        }
        params[i] = buffers[i].constData();
        lengths[i] = static_cast<int>(buffers[i].size());
    }
    // The extended protocol runs exactly one statement.
    QByteArray text = SQLText::NumberedMarkers(sql).toUtf8();
    const bool returnsKey = forEffect && TakesReturnedKey(sql);
    if (returnsKey)
        text = WithoutClosingSemicolons(std::move(text)) + kReturnedKey;
    PGresult* result = RunText(text, n, params.data(), lengths.data(), formats.data(), types.data(), keep);
    if (changesSchema)
        ForgetPrepared();
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        if (PQstatus(myDB) == CONNECTION_BAD)
            m_prepared.clear();
        return nullptr;
    }
    if (!TakeResult(result)) {
        PQclear(result);
        if (PQstatus(myDB) == CONNECTION_BAD)
            m_prepared.clear();
        return nullptr;
    }
    Trim();
    NoteRows(text, result, keep);
    if (returnsKey && PQntuples(result) > 0 && !PQgetisnull(result, PQntuples(result) - 1, 0)) {
        m_lastId = QByteArray(PQgetvalue(result, PQntuples(result) - 1, 0)).toLongLong(&m_lastIdKnown);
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
    if (PGresult* result = Run(sql, values, true))
        PQclear(result);
}

RecordSetPtr imDB_PostgreSQLDatabase::SQLSelect(const QString& sql, const QVariantList& values)
{
    PGresult* result = Run(sql, values, false);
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
        for (int c = 0; c < columns; ++c)
            row.append(CellValue(result, r, c));
        rows.append(std::move(row));
    }
    PQclear(result);
    return std::make_shared<RecordSet>(std::move(names), std::move(rows));
}

bool imDB_PostgreSQLDatabase::SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    PGresult* result = Run(sql, values, false);
    if (!result)
        return false;
    ResultRow row(result);
    const int count = PQntuples(result);
    for (int r = 0; r < count; ++r) {
        row.row = r;
        if (!take(row))
            break;
    }
    PQclear(result);
    return true;
}

bool imDB_PostgreSQLDatabase::IsConnected() const
{
    return myDB != nullptr;
}

QString imDB_PostgreSQLDatabase::GetTypeName() const
{
    return QStringLiteral("P");
}
