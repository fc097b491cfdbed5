#include "db/imDB_PostgreSQLDatabase.h"

#include <QSocketNotifier>

#include "db/PostgreSQLText.h"
#include "db/RepeatedDates.h"
#include "db/SQLText.h"
#include "db/imDB.h"

#include <QSet>
#include <QVarLengthArray>
#include <libpq-fe.h>
#include <poll.h>
#include <algorithm>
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

// A name written as a quoted identifier, so that it is read exactly as given; empty when
// libpq cannot write it (no memory), and then nothing is sent.
QByteArray Identifier(PGconn* conn, const QByteArray& name)
{
    char* quoted = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
    if (!quoted)
        return QByteArray();
    const QByteArray text(quoted);
    PQfreemem(quoted);
    return text;
}

// True when the server reads a backslash in a plain literal as an escape.
bool BackslashEscapes(const PGconn* conn)
{
    return qstrcmp(PQparameterStatus(conn, "standard_conforming_strings"), "off") == 0;
}

// PostgreSQL answers a COMMIT of a transaction that an earlier failure aborted with a
// rollback and no error: that must not pass for a stored write.
// backslashEscapes: as the server read the text.
bool CommitRolledBack(const QString& sql, PGresult* result, bool backslashEscapes)
{
    if (qstrcmp(PQcmdStatus(result), "ROLLBACK") != 0)
        return false;
    // The status is the text's last statement's.
    const QStringList words = PostgreSQLText::FirstWords(sql, backslashEscapes);
    return !words.isEmpty() && (words.last() == QLatin1String("COMMIT") || words.last() == QLatin1String("END"));
}

QString DatabaseNameOnServer()
{
    QString name = imDB::DBName;
    name.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
    return name;
}

// What an insert answers with: the value the key query would read straight after it.
constexpr auto kReturnedKey = " RETURNING last_insert_rowid()";

// Statements after which a prepared statement may read other columns, or no longer exist.
bool ChangesSchema(const QString& word)
{
    static const QSet<QString> words{QStringLiteral("ALTER"),   QStringLiteral("CREATE"),     QStringLiteral("DROP"),
                                     QStringLiteral("DISCARD"), QStringLiteral("DEALLOCATE"), QStringLiteral("SET"),
                                     QStringLiteral("RESET"),   QStringLiteral("IMPORT"),     QStringLiteral("DO"),
                                     QStringLiteral("CALL")};
    return words.contains(word);
}

// Statements that run or describe a statement or cursor the server holds by name: their
// error that the name is unknown is their own, never a sign that one of ours is gone. Never kept.
bool NamesServerStatement(const QString& word)
{
    return word == QLatin1String("EXECUTE") || word == QLatin1String("EXPLAIN") || word == QLatin1String("DECLARE")
        || word == QLatin1String("FETCH") || word == QLatin1String("CLOSE");
}

// The same for a script: any of its statements may.
bool ScriptChangesSchema(const QString& sql, bool backslashEscapes)
{
    const QStringList words = PostgreSQLText::FirstWords(sql, backslashEscapes);
    return std::any_of(words.begin(), words.end(), ChangesSchema);
}

// A single insert whose end is plain to see, so that its key can be asked for in the same
// statement; anything less plain is left as written and its key asked for afterwards.
bool TakesReturnedKey(const QString& sql)
{
    return PostgreSQLText::FirstWord(sql) == QLatin1String("INSERT") && !sql.contains(QLatin1String("--"))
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

// True when a run of one of our prepared statements failed for no fault of the statement's
// own: the plan the server kept for it went stale (a table it reads now gives other columns
// or other types), or the server no longer holds it (let go by a "DEALLOCATE ALL" we did not
// see). Both are raised by the server itself before the statement runs, with no context; a
// statement's own error of the same code (a function raising 0A000 or 26000) comes with the
// context it was raised in, and is reported as it is. The server's words are translated into
// the language it is set to speak: only the code and the function that raised the error
// decide. No statement we keep looks a prepared statement up itself (NamesServerStatement),
// so a missing one found by name is ours.
bool PreparedFormGone(PGresult* result)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* function = PQresultErrorField(result, PG_DIAG_SOURCE_FUNCTION);
    if (!state || !function || PQresultErrorField(result, PG_DIAG_CONTEXT))
        return false;
    return (qstrcmp(state, "0A000") == 0 && qstrcmp(function, "RevalidateCachedQuery") == 0)
        || (qstrcmp(state, "26000") == 0 && qstrcmp(function, "FetchPreparedStatement") == 0);
}

// A statement's values as libpq sends them: as text, each taking the type its place asks for,
// but for a blob, sent as bytes. On the stack for the values of any record: a posting runs
// several statements each.
class BoundValues
{
public:
    explicit BoundValues(const QVariantList& values)
        : m_buffers(values.size()), m_params(values.size(), nullptr), m_lengths(values.size(), 0),
          m_formats(values.size(), 0), m_types(values.size(), 0)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            Set(i, values.at(i));
    }

    // Puts `value` in the place `i`; what was sent before keeps its own copy.
    void Set(qsizetype i, const QVariant& value)
    {
        const SQLText::Value v = SQLText::Normalise(value);
        m_buffers[i].clear();
        switch (v.kind) {
        case SQLText::Kind::Null:
            m_params[i] = nullptr;
            m_lengths[i] = 0;
            return;
        case SQLText::Kind::Integer:
            m_buffers[i] = QByteArray::number(v.integer);
            break;
        case SQLText::Kind::Double:
            m_buffers[i] = QByteArray::number(v.number, 'g', 17);
            break;
        case SQLText::Kind::Amount:
        case SQLText::Kind::Text:
            m_buffers[i] = v.text.toUtf8();
            break;
        case SQLText::Kind::Blob:
            m_buffers[i] = v.blob;
            m_formats[i] = 1;
            m_types[i] = kByteaOid;
            m_typed = true;
            break;
        }
        m_params[i] = m_buffers[i].constData();
        m_lengths[i] = static_cast<int>(m_buffers[i].size());
    }

    int Count() const { return static_cast<int>(m_params.size()); }
    const char* const* Params() const { return m_params.data(); }
    const int* Lengths() const { return m_lengths.data(); }
    const int* Formats() const { return m_formats.data(); }
    const Oid* Types() const { return m_types.data(); }
    // Whether a value was given a type of its own (a blob's).
    bool Typed() const { return m_typed; }

private:
    static constexpr qsizetype kOnStack = 16;
    QVarLengthArray<QByteArray, kOnStack> m_buffers;
    QVarLengthArray<const char*, kOnStack> m_params;
    QVarLengthArray<int, kOnStack> m_lengths;
    QVarLengthArray<int, kOnStack> m_formats;
    QVarLengthArray<Oid, kOnStack> m_types;   // 0: untyped
    bool m_typed = false;
};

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
            const Oid type = PQftype(result, c);
            const bool whole = type == kInt2Oid || type == kInt4Oid || type == kInt8Oid || type == kOidOid;
            const bool number = type == kFloat4Oid || type == kFloat8Oid;
            m_columns.push_back(Column{type, !number && type != kBoolOid, whole, !whole && !number && type != kBoolOid});
        }
        m_utf8.resize(m_columns.size());
        m_texts.resize(m_columns.size());
    }

    // Moves to the row `r`, the texts the server sent of it found once: a reader asks for most
    // of them, and for some more than once. Only an empty one is asked whether it is a null.
    void Seek(int r)
    {
        m_row = r;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].inPlace)
                continue;
            const int length = PQgetlength(m_result, r, int(c));
            m_texts[c] = length == 0 && PQgetisnull(m_result, r, int(c)) ? QByteArrayView()
                                                                         : QByteArrayView(PQgetvalue(m_result, r, int(c)), length);
        }
    }

    int ColumnIndex(QLatin1StringView name) const override { return RecordSet::IndexOf(m_names, name); }
    bool IsNull(int column) const override { return !InRange(column) || PQgetisnull(m_result, m_row, column); }
    qint64 Integer(int column) const override
    {
        if (IsWhole(column)) {
            const QByteArrayView s = m_texts[size_t(column)];
            qint64 n = 0;
            if (std::from_chars(s.data(), s.data() + s.size(), n).ec == std::errc())
                return n;
        }
        return RecordField::IntegerOf(Value(column));
    }
    Currency Amount(int column) const override
    {
        // Amounts are numeric: their plain decimal text is read in place.
        if (IsText(column)) {
            const QByteArrayView text = m_texts[size_t(column)];
            if (text.isNull())
                return Currency();
            if (const std::optional<Currency> amount = PlainDecimal(text))
                return *amount;
        }
        return RecordField::CurrencyOf(Value(column));
    }
    QDate Date(int column) const override
    {
        // A date the digits do not make is left to the full reading.
        if (const std::optional<QDate> date = m_dates.Of(Utf8(column)); date && date->isValid())
            return *date;
        return RecordField::DateOf(Value(column));
    }
    QString Text(int column) const override
    {
        if (!IsNull(column) && IsText(column))
            return QString::fromUtf8(m_texts[size_t(column)]);
        return RecordField::StringOf(Value(column));
    }
    QByteArrayView Utf8(int column) const override
    {
        if (!InRange(column))
            return {};
        if (m_columns[size_t(column)].inPlace)
            return m_texts[size_t(column)];
        if (PQgetisnull(m_result, m_row, column))
            return {};
        // Their text is the number's, as a record set gives it.
        m_utf8[size_t(column)] = Text(column).toUtf8();
        return m_utf8[size_t(column)];
    }
    int RowsKnown() const override { return PQntuples(m_result); }
    Term SumTerm(int column) const override
    {
        if (!InRange(column))
            return {};
        const Oid type = m_columns[size_t(column)].type;
        if (type == kFloat4Oid || type == kFloat8Oid) {
            if (PQgetisnull(m_result, m_row, column))
                return {};
            return {Term::Kind::Binary, QByteArrayView(PQgetvalue(m_result, m_row, column)).toDouble(), {}, {}};
        }
        const QByteArrayView text = Utf8(column);
        if (text.isNull())
            return {};
        // Read as Amount reads it first.
        return {Term::Kind::Decimal, 0, text, IsText(column) ? PlainDecimal(text) : std::nullopt};
    }

private:
    struct Column
    {
        Oid type;
        bool inPlace;   // its text is the one the server sent
        bool whole;     // a whole number
        bool text;      // held as text by a record set: everything but numbers and truth values
    };

    bool InRange(int column) const { return column >= 0 && size_t(column) < m_columns.size(); }
    bool IsWhole(int column) const { return InRange(column) && m_columns[size_t(column)].whole; }
    bool IsText(int column) const { return InRange(column) && m_columns[size_t(column)].text; }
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
    QVariant Value(int column) const { return InRange(column) ? CellValue(m_result, m_row, column) : QVariant(); }

    PGresult* m_result;
    int m_row = 0;
    QStringList m_names;
    std::vector<Column> m_columns;
    std::vector<QByteArrayView> m_texts;   // of the row, where in place
    mutable std::vector<QByteArray> m_utf8;
    mutable RepeatedDates m_dates;
};

} // namespace

imDB_PostgreSQLDatabase::~imDB_PostgreSQLDatabase()
{
    Close();
}

void imDB_PostgreSQLDatabase::Close()
{
    TakeBeside(true);
    if (myDB) {
        PQfinish(myDB);
        myDB = nullptr;
    }
    // A new connection starts with nothing prepared.
    m_cache.Reset();
    m_lastIdKnown = false;
    m_open = false;
    ConnectionClosed();
}

bool imDB_PostgreSQLDatabase::CanTidy() const
{
    const PGTransactionStatusType status = PQtransactionStatus(myDB);
    return status == PQTRANS_IDLE || status == PQTRANS_INTRANS;
}

void imDB_PostgreSQLDatabase::ForgetPrepared()
{
    m_cache.ForgetAll();
    TidyForgotten();
}

void imDB_PostgreSQLDatabase::TidyForgotten()
{
    // A failed transaction refuses every statement but its end: the server's copies go later.
    // Only the cache's own go, found by the prefix of its names: a statement the user prepared
    // on the connection stays, and one the server has already let go is not asked for. A
    // statement let go is not brought back by a rollback.
    if (!m_cache.ToBeForgotten() || !myDB || !CanTidy())
        return;
    if (LetGoAllOnServer() || LetGoAllByName())
        m_cache.AllForgotten();
}

bool imDB_PostgreSQLDatabase::LetGoAllOnServer()
{
    // The server walks its own list and lets ours go, in one round trip however many it
    // holds. The prefix is the cache's own (letters, digits and "_"), written as a literal;
    // each name is quoted as an identifier.
    const QByteArray prefix = m_cache.NamePrefix();
    char* escaped = PQescapeLiteral(myDB, prefix.constData(), size_t(prefix.size()));
    if (!escaped)
        return false;
    const QByteArray literal(escaped);
    PQfreemem(escaped);
    Q_ASSERT(!literal.contains('$'));
    const QByteArray letGo = "DO $kelvora$ DECLARE n text; BEGIN FOREACH n IN ARRAY ARRAY("
                             "SELECT name FROM pg_catalog.pg_prepared_statements "
                             "WHERE pg_catalog.left(name, pg_catalog.length(" + literal + ")) = " + literal
                             + ") LOOP EXECUTE pg_catalog.format('DEALLOCATE %I', n); END LOOP; END $kelvora$";
    // Inside a transaction it stands in a savepoint of its own: should the server refuse it
    // (no PL/pgSQL there), the transaction goes on as it was.
    const bool inTransaction = PQtransactionStatus(myDB) == PQTRANS_INTRANS;
    const QByteArray savepoint = Identifier(myDB, prefix + "tidy");
    if (savepoint.isEmpty())
        return false;
    PGresult* result = PQexec(myDB, inTransaction ? "SAVEPOINT " + savepoint + "; " + letGo + "; RELEASE SAVEPOINT "
                                                        + savepoint
                                                  : letGo);
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!done && inTransaction && PQtransactionStatus(myDB) == PQTRANS_INERROR)
        PQclear(PQexec(myDB, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint));
    return done;
}

bool imDB_PostgreSQLDatabase::LetGoAllByName()
{
    const QByteArray prefix = m_cache.NamePrefix();
    const char* const values[] = {prefix.constData()};
    PGresult* names = PQexecParams(myDB,
                                   "SELECT name FROM pg_catalog.pg_prepared_statements "
                                   "WHERE left(name, length($1)) = $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
    const bool listed = PQresultStatus(names) == PGRES_TUPLES_OK;
    if (listed) {
        for (int row = 0; row < PQntuples(names); ++row) {
            if (const QByteArray name = Identifier(myDB, QByteArray(PQgetvalue(names, row, 0))); !name.isEmpty())
                PQclear(PQexec(myDB, "DEALLOCATE " + name));
        }
    }
    PQclear(names);
    return listed;
}

void imDB_PostgreSQLDatabase::LetGo(const QByteArray& name)
{
    if (const QByteArray quoted = Identifier(myDB, name); CanTidy() && !quoted.isEmpty())
        PQclear(PQexec(myDB, "DEALLOCATE " + quoted));
    else
        ForgetPrepared();   // no copy is left behind on the server
}

bool imDB_PostgreSQLDatabase::Connect()
{
    TakeBeside(true);
    ClearError();
    Close();
    // Each setting travels as its own parameter: nothing in a value is read as connection syntax.
    const QByteArray host = imDB::Host.toUtf8();
    const QByteArray port = imDB::Port > 0 ? QByteArray::number(imDB::Port) : QByteArray();
    const QByteArray dbname = DatabaseNameOnServer().toUtf8();
    const QByteArray user = imDB::UserName.toUtf8();
    const QByteArray password = imDB::Password.toUtf8();
    // A network cut under a statement waiting for its answer is found by TCP's probes within a
    // minute or so, rather than after the system's two hours, so that the statement ends and the
    // loss is told. (A bound on unanswered writes would find a cut during a send too, but it
    // slowed every statement of a long posting.)
    const char* keywords[] = {"host", "port", "dbname", "user", "password",
                              "connect_timeout", "client_encoding", "application_name",
                              "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", nullptr};
    const char* values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                            password.constData(), "10", "UTF8", "Kelvora",
                            "1", "30", "10", "3", nullptr};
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
    ConnectionMade(true);
    return true;
}

bool imDB_PostgreSQLDatabase::ConnectionStands()
{
    if (PQstatus(myDB) != CONNECTION_OK)
        return false;
    NoteTransaction();
    // Between statements the server owes nothing: what it sent meanwhile is its last word as it
    // ended the connection (or a notice), and the end itself shows on the socket. A few looks at
    // what is waiting, each without waiting.
    pollfd socket{PQsocket(myDB), POLLIN, 0};
    for (int look = 0; look < 3 && ::poll(&socket, 1, 0) > 0; ++look) {
        if (!PQconsumeInput(myDB))
            break;
    }
    return PQstatus(myDB) == CONNECTION_OK;
}

void imDB_PostgreSQLDatabase::NoteTransaction()
{
    if (!myDB || PQstatus(myDB) != CONNECTION_OK)
        return;
    switch (PQtransactionStatus(myDB)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        m_open = true;
        break;
    case PQTRANS_IDLE:
        m_open = false;
        break;
    case PQTRANS_ACTIVE:
    case PQTRANS_UNKNOWN:
        break;
    }
}

QString imDB_PostgreSQLDatabase::GoneDetails() const
{
    return myDB ? QString::fromUtf8(PQerrorMessage(myDB)).trimmed() : QString();
}

bool imDB_PostgreSQLDatabase::ConnectAgain(QString& details)
{
    TakeBeside(true);
    // Nothing the server held for the lost connection is held for the new one.
    m_cache.Reset();
    m_open = false;
    m_lastIdKnown = false;
    // With every setting of the first connection, the password among them; none is written anywhere.
    PQreset(myDB);
    if (PQstatus(myDB) != CONNECTION_OK) {
        details = QString::fromUtf8(PQerrorMessage(myDB)).trimmed();
        return false;
    }
    PQsetNoticeProcessor(myDB, IgnoreNotice, nullptr);
    return true;
}

bool imDB_PostgreSQLDatabase::Begins(const QString& sql)
{
    TakeBeside(true);
    m_state.clear();
    if (!Settled())
        return false;
    ClearError();
    m_lastIdKnown = false;
    if (!myDB) {
        SetError(-1, QStringLiteral("No database is open."));
        return false;
    }
    return !AnsweredEndedUnder(sql) && ConnectionReady(sql);
}

void imDB_PostgreSQLDatabase::Failed(const QString& sql)
{
    if (PQstatus(myDB) != CONNECTION_BAD)
        return;
    m_cache.Reset();
    ConnectionGone(sql, m_open, ErrorMessage());
}

qint64 imDB_PostgreSQLDatabase::LastRowID()
{
    TakeBeside(true);
    if (m_lastIdKnown)
        return m_lastId;
    return imDBEngine::LastRowID();
}

qint64 imDB_PostgreSQLDatabase::LastInsertID(const QString& tableName)
{
    TakeBeside(true);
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
    m_state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(myDB)).trimmed();
    SetError(static_cast<qint64>(status), message);
    return false;
}

namespace {

// The rows an insert, update or delete changed, as its answer counts them; 0 for any other
// statement (a SELECT's answer counts the rows it read).
qint64 CountedRows(PGresult* result)
{
    const QByteArrayView command(PQcmdStatus(result));
    for (const char* change : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "}) {
        if (command.startsWith(change))
            return QByteArray(PQcmdTuples(result)).toLongLong();
    }
    return 0;
}

} // namespace

void imDB_PostgreSQLDatabase::SQLExecute(const QString& sql)
{
    m_changed = -1;
    if (!Begins(sql))
        return;
    if (const QString refusal = SQLText::NulRefusal(sql); !refusal.isEmpty()) {
        SetError(-1, refusal);
        return;
    }
    const bool backslashEscapes = BackslashEscapes(myDB);
    // The simple protocol runs every statement of a script.
    PGresult* result = PQexec(myDB, sql.toUtf8().constData());
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        Failed(sql);
        return;
    }
    if (TakeResult(result) && CommitRolledBack(sql, result, backslashEscapes))
        SetError(-1, RolledBack());
    if (!Error())
        m_changed = CountedRows(result);
    PQclear(result);
    if (Error())
        Failed(sql);
    NoteTransaction();
    // Whether or not the script got through, what was prepared before it is prepared again;
    // a "DEALLOCATE ALL" behind a comment or after another statement is seen too.
    if (ScriptChangesSchema(sql, backslashEscapes))
        ForgetPrepared();
}

pg_result* imDB_PostgreSQLDatabase::PrepareAndRun(const QByteArray& text, int count, const char* const* params,
                                                   const int* lengths, const int* formats, const unsigned* types)
{
    const QByteArray name = m_cache.NewName();
    PGresult* prepared = PQprepare(myDB, name.constData(), text.constData(), count, types);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        return prepared;   // the failure is the statement's own, reported as such; it did not run
    PQclear(prepared);
    m_cache.Prepared(text, name);
    return PQexecPrepared(myDB, name.constData(), count, params, lengths, formats, 0);
}

pg_result* imDB_PostgreSQLDatabase::RunText(const QString& sql, const QByteArray& text, int count,
                                              const char* const* params, const int* lengths, const int* formats,
                                              const unsigned* types, bool keep)
{
    TidyForgotten();
    const PreparedStatements::Next next =
        keep ? m_cache.Run(text, [&] { return !PostgreSQLText::HoldsResultStar(sql, BackslashEscapes(myDB)); })
             : PreparedStatements::Next{};
    switch (next.step) {
    case PreparedStatements::Step::Unprepared:
        return PQexecParams(myDB, text.constData(), count, types, params, lengths, formats, 0);
    case PreparedStatements::Step::Prepare:
        // Its second run: from now on parsed and planned once.
        return PrepareAndRun(text, count, params, lengths, formats, types);
    case PreparedStatements::Step::ByName:
        break;
    }
    PGresult* result = PQexecPrepared(myDB, next.name.constData(), count, params, lengths, formats, 0);
    if (!result || !PreparedFormGone(result))
        return result;
    // Whatever made this one's plan stale, or let it go behind our back, may hold for every
    // other: all are forgotten, so that none fails a later transaction in its turn. Inside a
    // transaction the transaction has failed, and the error is reported as it is; outside
    // one the failed run did nothing, and the text is prepared again and run this once more.
    ForgetPrepared();
    if (PQtransactionStatus(myDB) != PQTRANS_IDLE || m_cache.ToBeForgotten())
        return result;
    PQclear(result);
    return PrepareAndRun(text, count, params, lengths, formats, types);
}

const imDB_PostgreSQLDatabase::TextFacts& imDB_PostgreSQLDatabase::FactsOf(const QString& sql)
{
    // Texts with their values written in could make the memory grow without end.
    constexpr qsizetype kTextsKept = 512;
    if (const auto found = m_facts.constFind(sql); found != m_facts.constEnd())
        return *found;
    if (m_facts.size() >= kTextsKept)
        m_facts.clear();
    TextFacts facts;
    facts.holdsNul = sql.contains(QChar(0));
    facts.markers = SQLText::MarkerPositions(sql).size();
    const QString firstWord = PostgreSQLText::FirstWord(sql);
    facts.changesSchema = ChangesSchema(firstWord);
    facts.keep = !facts.changesSchema && !NamesServerStatement(firstWord);
    facts.text = SQLText::NumberedMarkers(sql).toUtf8();
    if (TakesReturnedKey(sql))
        facts.textReturningKey = WithoutClosingSemicolons(facts.text) + kReturnedKey;
    return *m_facts.insert(sql, std::move(facts));
}

bool imDB_PostgreSQLDatabase::Refused(const QString& sql, const TextFacts& facts, const QVariantList& values)
{
    if (const QString refusal = SQLText::NulRefusal(facts.holdsNul ? sql : QString(), values); !refusal.isEmpty()) {
        SetError(-1, refusal);
        return true;
    }
    if (facts.markers != values.size()) {
        SetError(-1, QStringLiteral("The statement has %1 markers but %2 values were given.")
                         .arg(facts.markers).arg(values.size()));
        return true;
    }
    return false;
}

pg_result* imDB_PostgreSQLDatabase::Run(const QString& sql, const QVariantList& values, bool forEffect)
{
    if (!Begins(sql))
        return nullptr;
    // A copy (its texts shared, not copied): a run may read other texts, and the memory of them
    // may be emptied meanwhile.
    const TextFacts facts = FactsOf(sql);
    if (Refused(sql, facts, values))
        return nullptr;
    const BoundValues bound(values);
    const int n = bound.Count();
    // A statement that changes tables runs once, unprepared, and what was prepared is prepared again.
    const bool changesSchema = facts.changesSchema;
    // Prepared statements are kept for the untyped values only.
    const bool keep = facts.keep && !bound.Typed();
    // The extended protocol runs exactly one statement.
    const bool returnsKey = forEffect && !facts.textReturningKey.isEmpty();
    const QByteArray text = returnsKey ? facts.textReturningKey : facts.text;
    PGresult* result = RunText(sql, text, n, bound.Params(), bound.Lengths(), bound.Formats(), bound.Types(), keep);
    if (changesSchema)
        ForgetPrepared();
    if (!result) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        Failed(sql);
        return nullptr;
    }
    if (!TakeResult(result)) {
        PQclear(result);
        Failed(sql);
        return nullptr;
    }
    NoteTransaction();
    while (CanTidy()) {
        const QByteArray oldest = m_cache.LetGoOldest();
        if (oldest.isEmpty())
            break;
        LetGo(oldest);
    }
    // A text whose rows run long is from then on planned for its values on every run.
    if (keep && PQresultStatus(result) == PGRES_TUPLES_OK)
        if (const QByteArray name = m_cache.RowsRead(text, PQntuples(result)); !name.isEmpty())
            LetGo(name);
    if (returnsKey && PQntuples(result) > 0 && !PQgetisnull(result, PQntuples(result) - 1, 0)) {
        m_lastId = QByteArray(PQgetvalue(result, PQntuples(result) - 1, 0)).toLongLong(&m_lastIdKnown);
    }
    // One statement: its last statement is its first, whichever way its literals are read.
    if (CommitRolledBack(sql, result, false)) {
        SetError(-1, RolledBack());
        PQclear(result);
        return nullptr;
    }
    return result;
}

void imDB_PostgreSQLDatabase::SQLExecute(const QString& sql, const QVariantList& values)
{
    m_changed = -1;
    if (PGresult* result = Run(sql, values, true)) {
        m_changed = CountedRows(result);
        PQclear(result);
    }
}

bool imDB_PostgreSQLDatabase::TakeAccountTurn(const QString& caselessAccount)
{
    // A lock of the transaction's, named by our own first number and the account's hash: one for
    // each account however many lines it has, so that a long statement fills no lock table. Two
    // accounts of one hash share a turn, which costs a wait, never a line.
    bool taken = false;
    const bool read = SQLEach(QStringLiteral("SELECT CASE WHEN pg_try_advisory_xact_lock(1262836803, "
                                             "hashtext(CAST(? AS text))) THEN 1 ELSE 0 END"),
                              {caselessAccount}, [&taken](const RowValues& row) {
                                  taken = row.Integer(0) == 1;
                                  return false;
                              });
    return read && taken;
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
        row.Seek(r);
        if (!take(row))
            break;
    }
    PQclear(result);
    return true;
}

bool imDB_PostgreSQLDatabase::SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    TakeBeside(true);
    if (!myDB)
        return SQLEach(sql, values, take);
    // A cursor lives in a transaction: the read opens one of its own when none is open. On a
    // connection found gone its BEGIN makes a new one, or tells why it could not.
    const bool own = PQstatus(myDB) != CONNECTION_OK || PQtransactionStatus(myDB) == PQTRANS_IDLE;
    if (own) {
        SQLExecute(QStringLiteral("BEGIN"));
        if (Error())
            return false;
    }
    static int cursors = 0;
    const QString name = QStringLiteral("kelvora_long%1").arg(++cursors);
    SQLExecute(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(name) + sql, values);
    const QByteArray fetch = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(kRowsAPiece).arg(name).toUtf8();
    // A short piece was the last: what was asked beyond it comes back empty.
    bool read = !Error() && TakePieces([&](int lastRows) {
        if (lastRows >= 0 && lastRows < kRowsAPiece)
            return Asked::Done;
        return PQsendQueryParams(myDB, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) ? Asked::Sent
                                                                                                      : Asked::Failed;
    }, take);
    if (!read)
        Failed(sql);
    if (own)
        EndRead(QStringLiteral("ROLLBACK"));   // a read changed nothing to keep
    else if (read)
        read = EndRead(QStringLiteral("CLOSE ") + name);
    return read;
}

bool imDB_PostgreSQLDatabase::EndRead(const QString& sql)
{
    // The read's own error is what the caller is told, whatever the end meets.
    const bool failed = Error();
    const qint64 code = ErrorCode();
    const QString message = ErrorMessage();
    SQLExecute(sql);
    const bool ended = !Error();
    if (failed)
        SetError(code, message);
    return ended;
}

bool imDB_PostgreSQLDatabase::SQLEachByKey(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    TakeBeside(true);
    const qsizetype n = values.size();
    bool bounded = n >= 2 && myDB && PQtransactionStatus(myDB) == PQTRANS_IDLE;
    bool whole = false;
    const qint64 after = bounded ? values.at(n - 2).toLongLong(&whole) : 0;
    bounded = bounded && whole && after >= 0;
    const qint64 last = bounded ? values.at(n - 1).toLongLong(&whole) : 0;
    // Inside the caller's transaction each statement may see a view of its own, and keys far
    // apart would make many pieces of few rows: the cursor reads those.
    if (!bounded || !whole || (last > after && (last - after) / kRowsAPiece > kMostPieces))
        return SQLEachLong(sql, values, take);
    // A transaction of its own: one view for every piece. A read in it waits for no writer, and
    // no writer for it.
    SQLExecute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    if (Error())
        return false;
    const TextFacts facts = FactsOf(sql);
    BoundValues bound(values);
    bool read = !Refused(sql, facts, values);
    if (read) {
        // Parsed and planned once for every piece, as the statement the connection names by no name.
        PGresult* prepared = PQprepare(myDB, "", facts.text.constData(), bound.Count(), bound.Types());
        read = prepared && TakeResult(prepared);
        if (!prepared)
            SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        PQclear(prepared);
    }
    qint64 from = after;
    read = read && TakePieces([&](int) {
        if (from >= last)
            return Asked::Done;
        const qint64 to = from + std::min<qint64>(kRowsAPiece, last - from);
        bound.Set(n - 2, from);
        bound.Set(n - 1, to);
        from = to;
        return PQsendQueryPrepared(myDB, "", bound.Count(), bound.Params(), bound.Lengths(), bound.Formats(), 0)
                   ? Asked::Sent
                   : Asked::Failed;
    }, take);
    if (!read)
        Failed(sql);
    EndRead(QStringLiteral("ROLLBACK"));   // a read changed nothing to keep
    return read;
}

bool imDB_PostgreSQLDatabase::TakePieces(const AskPiece& ask, const RowTaker& take)
{
    // The next pieces are asked for before the rows of one are handed over: the server reads
    // them while they are taken. Each piece is a pipeline's step of its own, ended by a sync.
    if (!PQenterPipelineMode(myDB)) {
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        return false;
    }
    int asked = 0;
    bool failed = false;
    bool spent = false;   // nothing more is to be asked
    const auto askNext = [&](int lastRows) {
        switch (ask(lastRows)) {
        case Asked::Done:
            spent = true;
            return;
        case Asked::Sent:
            if (PQpipelineSync(myDB)) {
                ++asked;
                return;
            }
            break;
        case Asked::Failed:
            break;
        }
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
        failed = spent = true;
    };
    bool wanted = true;   // by `take`
    // A few pieces asked ahead: the server goes on reading while the rows come over and are
    // taken, and a busy machine's slowness to hand the turn from one to the other is paid once
    // in a few pieces rather than at every one.
    constexpr int kPiecesAsked = 3;
    for (int piece = 0; piece < kPiecesAsked && !spent; ++piece)
        askNext(-1);
    while (asked > 0) {
        // The piece's answer, the end of its results and its sync.
        PGresult* piece = nullptr;
        int ends = 0;
        for (;;) {
            PGresult* result = PQgetResult(myDB);
            if (!result) {
                if (++ends > 1 || PQstatus(myDB) == CONNECTION_BAD) {
                    failed = true;
                    asked = 1;   // nothing more will come
                    break;
                }
                continue;
            }
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                break;
            }
            if (status == PGRES_TUPLES_OK && !piece) {
                piece = result;
                continue;
            }
            if (!failed && !TakeResult(result))
                failed = true;
            PQclear(result);
        }
        --asked;
        if (!piece) {
            failed = true;
            continue;
        }
        const int count = PQntuples(piece);
        spent = spent || failed;
        if (wanted && !spent)
            askNext(count);
        ResultRow row(piece);
        for (int r = 0; r < count && wanted && !failed; ++r) {
            row.Seek(r);
            wanted = take(row);
        }
        PQclear(piece);
    }
    if (failed && !Error())
        SetError(-1, QString::fromUtf8(PQerrorMessage(myDB)).trimmed());
    PQexitPipelineMode(myDB);
    return !failed;
}

void imDB_PostgreSQLDatabase::SQLExecuteBeside(const QString& sql)
{
    TakeBeside(true);
    // Outside a transaction only: inside one, what it took would stay taken until that ended,
    // and its failure would end that one too.
    // Nor on a connection found gone: the next statement makes it again.
    if (!myDB || PQstatus(myDB) != CONNECTION_OK || PQtransactionStatus(myDB) != PQTRANS_IDLE)
        return;
    if (!PQsendQuery(myDB, sql.toUtf8().constData()))
        return;
    m_beside = new QSocketNotifier(PQsocket(myDB), QSocketNotifier::Read);
    QObject::connect(m_beside, &QSocketNotifier::activated, m_beside, [this] { TakeBeside(false); });
}

void imDB_PostgreSQLDatabase::TakeBeside(bool wait)
{
    if (!m_beside)
        return;
    // Taken as it comes in: only once the whole answer is there.
    if (!wait && PQconsumeInput(myDB) && PQisBusy(myDB))
        return;
    while (PGresult* result = PQgetResult(myDB))
        PQclear(result);
    // Never deleted while it tells of the socket.
    m_beside->setEnabled(false);
    m_beside->deleteLater();
    m_beside = nullptr;
}

bool imDB_PostgreSQLDatabase::IsConnected() const
{
    return myDB != nullptr;
}

imDBInterface::TransactionState imDB_PostgreSQLDatabase::InTransaction() const
{
    // A transaction that went with a lost connection stays the program's until it ends it.
    if (IsEndedUnder())
        return TransactionState::Open;
    // What was sent beside runs only outside a transaction, and the next statement waits for it.
    if (!myDB || m_beside)
        return TransactionState::None;
    switch (PQtransactionStatus(myDB)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        return TransactionState::Open;
    case PQTRANS_ACTIVE:
        return TransactionState::Unknown;
    case PQTRANS_IDLE:
    case PQTRANS_UNKNOWN:   // the connection is lost, and the server ends its transaction with it
        break;
    }
    return TransactionState::None;
}

bool imDB_PostgreSQLDatabase::ParkedLinesWrittenElsewhere(QByteArray& mark)
{
    // Each transaction that writes a parked line notes itself, in that transaction, in a row of
    // the writers' note, beside the session it is of (level 12). The mark is the snapshot of the
    // statement that took it, beside the session that took it. A transaction of another session
    // whose lines the page may not show is one the mark's snapshot does not see; so is any later
    // transaction that noted itself over it in the same row: this statement, whose snapshot sees
    // every commit made before it began, finds it. What commits after this statement began is not
    // in its snapshot, the new mark, and is found by the next look.
    // The rows this session wrote last are passed over, by the session the rows name and not by
    // its process id: a transaction prepared by an earlier session of the same process id, and
    // committed since, is another's. A row this session took from another session keeps the
    // transaction it held, and is told while the mark does not see that one. Rows are passed over
    // only while the session is the one that took the mark (its process id and start); a
    // connection made anew, even by a process of the same id, answers "may have".
    const qsizetype split = mark.indexOf('\n');
    const QByteArray session = split < 0 ? QByteArray() : mark.left(split);
    const QVariant seen = split < 0 ? QVariant() : QVariant(QString::fromLatin1(mark.mid(split + 1)));
    mark.clear();
    QByteArray now;
    QByteArray snapshot;
    bool written = true;
    const bool read = SQLEach(
        QStringLiteral("SELECT pg_backend_pid()::text || ' ' || Session.backend_start::text AS Session, "
                       "pg_current_snapshot()::text AS Seen, "
                       "CASE WHEN EXISTS (SELECT 1 FROM ImpTransWriters AS Writer, CAST(? AS pg_snapshot) AS Mark(Seen) "
                       "WHERE (Writer.Session = NULLIF(current_setting('kelvora.imptrans_session', true), '')::xid8) "
                       "IS NOT TRUE AND NOT pg_visible_in_snapshot(Writer.Xact, Mark.Seen) "
                       "OR NOT pg_visible_in_snapshot(Writer.Replaced, Mark.Seen)) THEN 1 ELSE 0 END AS Written "
                       "FROM pg_stat_get_activity(pg_backend_pid()) AS Session"),
        {seen}, [&](const RowValues& row) {
            now = row.Utf8(0).toByteArray();
            snapshot = row.Utf8(1).toByteArray();
            written = row.Integer(2) != 0;
            return false;
        });
    if (!read || now.isEmpty() || snapshot.isEmpty())
        return true;
    mark = now + '\n' + snapshot;
    return session.isEmpty() || session != now || written;
}

bool imDB_PostgreSQLDatabase::LockRefused() const
{
    return Error() && m_state == "55P03";
}

QString imDB_PostgreSQLDatabase::GetTypeName() const
{
    return QStringLiteral("P");
}
