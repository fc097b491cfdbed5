/*
 * Speaks the server side of the cubeSQL protocol on a loopback port and answers from SQLite files
 * in a folder, one file for each database. Start runs a listener on a thread of its own, and Serve
 * gives each accepted connection a thread with a FakeCubeSQLSession, whose Run loop reads requests
 * and passes them to the login, statement or prepared-statement handler. A plain statement meets
 * the test's scripted replies first, then the server commands, then SQLite. Settings, recorded
 * statements and counters are shared between threads under the server's mutex, and Stop ends the
 * threads through a flag they poll.
 */
#include "FakeCubeSQLServer.h"

#include "db/imDB_CubeSQL.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sqlite3.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <variant>

// The fake writes its frames with its own code, apart from the client's, so that
// a misreading of the protocol on one side is not silently mirrored by the other.
namespace {

constexpr int HeaderSize = 32;
constexpr int PollMs = 10;   // how soon a stop is noticed
// The code of the empty reply that ends a chunked cursor, both when the rows have run out and when
// the client aborts.
constexpr quint16 EndChunk = 777;

// Writes the highest byte first whatever the machine's own order: 0x01020304 goes out as 01 02 03
// 04.
void PutU32(QByteArray& out, quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// The caller makes sure that four bytes exist from `at` on. Reading through unsigned char keeps
// bytes above 127 from being sign-extended into the higher ones.
quint32 U32(const QByteArray& data, qsizetype at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint16 U16(const QByteArray& data, qsizetype at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint16((u[0] << 8) | u[1]);
}

QByteArray Sha1(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

// Nothing but blanks, semicolons and comments left in a statement's tail.
bool OnlyBlank(const char* p)
{
    while (*p) {
        if (*p == ';' || QChar::isSpace(uchar(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = strstr(p + 2, "*/");
            // An unclosed block comment reaches to the end of the text, as SQLite reads it.
            if (!end)
                return true;
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// One decoded request. For a bind, flag3 is the type of the value, reserved1 the parameter's index
// and expandedSize the length of a blob of zeros.
struct Request
{
    quint8 command = 0;
    quint8 selector = 0;
    quint8 flag1 = 0;
    quint8 flag3 = 0;
    quint32 expandedSize = 0;
    quint16 reserved1 = 0;
    QList<QByteArray> fields;
};

// A full result, values as the wire carries them (none: NULL).
struct Result
{
    // Names, tables and types run in parallel, one entry for each column, and a row has its values
    // in the same order.
    QStringList names;
    QStringList tables;
    // 1 is an integer, 2 a floating-point number, 3 text and 4 a blob.
    QList<qint32> types;
    QList<QList<std::optional<QByteArray>>> rows;
};

// Mostly carried in an optional, where an empty one means success.
struct Failure
{
    int code = 0;
    QString message;
};

} // namespace

// One client connection, used wholly on its own thread. It has its own SQLite handle and at most
// one prepared statement, and keeps a plain pointer to the server, which therefore has to outlive
// it.
class FakeCubeSQLSession
{
public:
    FakeCubeSQLSession(FakeCubeSQLServer* server, qintptr descriptor) : m_server(server), m_descriptor(descriptor) {}
    ~FakeCubeSQLSession()
    {
        // sqlite3_close refuses a handle with an open statement, so the statement is finalized
        // first.
        CloseVm();
        if (m_db)
            sqlite3_close(m_db);
    }

    void Run();

private:
    bool ReadExactly(qsizetype count, QByteArray& out);
    bool ReadRequest(Request& request);
    bool WriteAll(const QByteArray& data);
    bool SendReply(quint16 code, quint8 flags, const QByteArray& body, quint32 rows = 0, quint32 cols = 0,
                   quint32 numFields = 0, bool mayCompress = false);
    bool SendOk() { return SendReply(0, 0, QByteArray()); }
    bool SendError(int code, const QString& message);
    bool SendError(const Failure& f) { return SendError(f.code, f.message); }
    bool SendCursor(Result result);
    // The client's acknowledgement of a chunk: its selector (25 go on, 26 abort), 0 when another
    // request came, -1 when the connection ended.
    int ReadAck();
    bool SendPieces(const QList<QByteArray>& packets);

    bool HandleLogin(const Request& request);
    bool HandleStatement(const Request& request, bool wantsRows);
    bool HandleVm(const Request& request);

    // Server commands; none when the text is plain SQL.
    std::optional<std::variant<Failure, Result, bool>> AdminCommand(const QString& sql);
    std::optional<Failure> OpenDatabase(const QString& name, bool create, bool ifNotExists);
    QString FindDatabase(const QString& name) const;
    std::optional<Failure> RunSql(const QString& sql, Result* result);
    std::optional<Failure> Step(sqlite3_stmt* stmt, Result* result);
    Failure SqliteFailure() const;
    void CloseVm()
    {
        if (m_vm)
            sqlite3_finalize(m_vm);
        m_vm = nullptr;
    }

    FakeCubeSQLServer* m_server;
    qintptr m_descriptor;
    QTcpSocket* m_socket = nullptr;
    quint8 m_clientFlags = 0;
    bool m_userKnown = false;
    bool m_loggedIn = false;
    // The random bytes of the login under way; empty when no answer to a challenge is awaited.
    QByteArray m_pool;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_vm = nullptr;
};

void FakeCubeSQLSession::Run()
{
    // The socket is made here, not in the constructor's caller, so that it belongs to the thread
    // that uses it.
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(m_descriptor))
        return;
    m_socket = &socket;
    Request request;
    while (ReadRequest(request)) {
        // Acknowledgements are read by ReadAck and do not pass here, so all chunks of a cursor
        // follow the flags of the request that asked for it.
        m_clientFlags = request.flag1;
        bool ok = true;
        if (request.command == 1) {
            ok = HandleLogin(request);
        } else if (request.command == 7) {
            // Command 7 is the client's goodbye: it is confirmed, then the connection gets up to a
            // second to close.
            SendOk();
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            break;
        } else if (!m_loggedIn) {
            ok = SendError(FakeCubeSQLServer::NotLoggedIn, QStringLiteral("Not logged in."));
        } else if (request.command == 2 || request.command == 3) {
            ok = HandleStatement(request, request.command == 2);
        } else if (request.command >= 50 && request.command <= 54) {
            ok = HandleVm(request);
        } else {
            ok = SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("Unknown command %1.").arg(request.command));
        }
        // False means that the connection can no longer be used. A refused statement is no reason
        // to stop, as its error reply was sent.
        if (!ok)
            break;
    }
    m_socket = nullptr;
}

bool FakeCubeSQLSession::ReadExactly(qsizetype count, QByteArray& out)
{
    out.clear();
    while (out.size() < count) {
        if (m_server->m_stopping)
            return false;
        // Waiting bytes are taken before the state is looked at, so data that arrived just before
        // the client hung up is still read.
        if (m_socket->bytesAvailable() > 0) {
            out.append(m_socket->read(count - out.size()));
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        // The short wait bounds how long a stop goes unnoticed while the client is silent.
        m_socket->waitForReadyRead(PollMs);
    }
    return true;
}

// Reads the header, then a body made of one 4-byte size for each field followed by the fields'
// bytes. Two fields of 3 and 5 bytes make a packet of 16: the sizes take 8, and `at` moves from 8
// to 11 to 16. A malformed request returns false, which ends the session without a reply.
bool FakeCubeSQLSession::ReadRequest(Request& request)
{
    QByteArray header;
    if (!ReadExactly(HeaderSize, header) || !header.startsWith("SQLS"))
        return false;
    request = Request();
    const quint32 packetSize = U32(header, 4);
    request.command = quint8(header[8]);
    request.selector = quint8(header[9]);
    request.flag1 = quint8(header[10]);
    request.flag3 = quint8(header[12]);
    if (header[13] != 0 || header[14] != 4)
        return false;   // encrypted or of another protocol version: not spoken here
    const quint32 numFields = U32(header, 16);
    request.expandedSize = U32(header, 20);
    request.reserved1 = U16(header, 28);
    QByteArray body;
    if (!ReadExactly(packetSize, body))
        return false;
    if (numFields == 0 || packetSize == 0)
        return true;
    // Widened to 64 bits, since a huge field count times 4 would wrap around in 32 and pass the
    // check.
    if (quint64(numFields) * 4 > packetSize)
        return false;
    qsizetype at = qsizetype(numFields) * 4;
    for (quint32 i = 0; i < numFields; ++i) {
        const quint32 size = U32(body, qsizetype(i) * 4);
        if (at + qsizetype(size) > body.size())
            return false;
        request.fields.append(body.mid(at, size));
        at += size;
    }
    // Bytes left over after the last field make the request malformed as well.
    return at == body.size();
}

bool FakeCubeSQLSession::WriteAll(const QByteArray& data)
{
    m_socket->write(data);
    // write only fills a buffer. With no event loop on this thread, the waits below are what move
    // the bytes to the network.
    while (m_socket->bytesToWrite() > 0) {
        if (m_server->m_stopping || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        m_socket->waitForBytesWritten(PollMs);
    }
    return true;
}

bool FakeCubeSQLSession::SendReply(quint16 code, quint8 flags, const QByteArray& body, quint32 rows, quint32 cols,
                                   quint32 numFields, bool mayCompress)
{
    QByteArray payload = body;
    quint32 expanded = 0;
    const int threshold = m_server->CurrentSettings().compressAbove;
    // Compresses only when the caller allows it, the client announced it and the body is larger
    // than the threshold: at 100, a body of 100 bytes goes out plain and one of 101 compressed. A
    // negative threshold turns compression off.
    if (mayCompress && (m_clientFlags & 0x01) && threshold >= 0 && body.size() > threshold) {
        // Holds the worst-case size going in; compress2 replaces it with the real one, to which
        // the buffer is cut. Should compression fail, the plain body is sent.
        uLongf length = compressBound(uLong(body.size()));
        QByteArray packed(qsizetype(length), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                      reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 6) == Z_OK) {
            packed.truncate(qsizetype(length));
            payload = packed;
            // The client needs the original length to unpack; 0 marks a plain body.
            expanded = quint32(body.size());
            flags |= 0x08;
            m_server->Count(&FakeCubeSQLServer::m_compressed);
        }
    }
    QByteArray out;
    out.append("SQLS", 4);
    // Counts the bytes after the header as they are sent, so the compressed size where there is
    // one.
    PutU32(out, quint32(payload.size()));
    out.append(char(code >> 8));
    out.append(char(code & 0xFF));
    out.append(char(flags));
    out.append(char(0));
    PutU32(out, expanded);
    PutU32(out, rows);
    PutU32(out, cols);
    PutU32(out, numFields);
    // Four zero bytes fill the header up to its 32.
    out.append(4, char(0));
    out.append(payload);
    return WriteAll(out);
}

bool FakeCubeSQLSession::SendError(int code, const QString& message)
{
    QByteArray body = message.toUtf8();
    body.append('\0');   // as the real server's C strings may arrive
    return SendReply(quint16(code), 0, body);
}

// Login takes two requests. Selector 20 brings the hashed user name and gets 20 random bytes;
// selector 21 brings a hash of those bytes with the twice-hashed password, so the password itself
// is not sent.
bool FakeCubeSQLSession::HandleLogin(const Request& request)
{
    const auto settings = m_server->CurrentSettings();
    if (request.selector == 20) {
        m_loggedIn = false;
        QByteArray expected = Sha1(settings.userName.toUtf8()).toHex();
        expected.append('\0');
        // A wrong name is only remembered here. The refusal comes with the second step and reads
        // the same as for a wrong password.
        m_userKnown = request.fields.size() == 1 && request.fields.at(0) == expected;
        m_pool.resize(20);
        for (char& c : m_pool)
            c = char(QRandomGenerator::global()->bounded(256));
        return SendReply(0, 0, m_pool, 0, 0, 1);
    }
    if (request.selector == 21 && !m_pool.isEmpty()) {
        const QByteArray expected = Sha1(m_pool + Sha1(Sha1(settings.password.toUtf8())));
        // A challenge serves for one answer; after a failure the client has to begin again with
        // selector 20.
        m_pool.clear();
        if (m_userKnown && request.fields.size() == 1 && request.fields.at(0) == expected) {
            m_loggedIn = true;
            m_server->Count(&FakeCubeSQLServer::m_logins);
            return SendOk();
        }
        m_server->Count(&FakeCubeSQLServer::m_refused);
        return SendError(FakeCubeSQLServer::LoginFailed, QStringLiteral("Invalid user name or password."));
    }
    return SendError(FakeCubeSQLServer::LoginFailed, QStringLiteral("Login method not supported."));
}

// Scripted replies come first, so a test can override any statement, server commands included.
// They match only the exact text, without trimming or ignoring case.
bool FakeCubeSQLSession::HandleStatement(const Request& request, bool wantsRows)
{
    // The text travels as a single field with a closing zero byte, which is cut off below.
    if (request.fields.size() != 1 || !request.fields.at(0).endsWith('\0'))
        return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("Malformed statement."));
    const QString sql = QString::fromUtf8(request.fields.at(0).chopped(1));
    // Recorded before anything can refuse it, so failing statements show up in the test's list
    // too.
    m_server->Record(sql);

    for (const auto& [text, failure] : m_server->CurrentSettings().failures)
        if (text == sql)
            return SendError(failure.first, failure.second);
    for (const auto& [text, packets] : m_server->CurrentSettings().pieceReplies)
        if (text == sql)
            return SendPieces(packets);
    for (const auto& [text, bytes] : m_server->CurrentSettings().rawReplies)
        if (text == sql) {
            // The bytes may be a broken or cut-off packet, so the connection is closed after them
            // and the session ends.
            WriteAll(bytes);
            m_socket->flush();
            m_socket->disconnectFromHost();
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                m_socket->waitForDisconnected(1000);
            return false;
        }

    if (auto admin = AdminCommand(sql)) {
        if (auto* failure = std::get_if<Failure>(&*admin))
            return SendError(*failure);
        if (auto* result = std::get_if<Result>(&*admin))
            return wantsRows ? SendCursor(std::move(*result)) : SendOk();
        // A command without rows still answers a query with a cursor, one of no columns and no
        // rows.
        return wantsRows ? SendCursor(Result()) : SendOk();
    }
    if (!m_db)
        return SendError(FakeCubeSQLServer::NoDatabaseSelected, QStringLiteral("No database selected."));
    Result result;
    if (auto failure = RunSql(sql, wantsRows ? &result : nullptr))
        return SendError(*failure);
    return wantsRows ? SendCursor(std::move(result)) : SendOk();
}

// A prepared statement goes through prepare, binds, execute or select, and close, each a request
// of its own. m_vm holds it between them.
bool FakeCubeSQLSession::HandleVm(const Request& request)
{
    switch (request.command) {
    case 50: {   // prepare
        // The previous statement is dropped even if the new one turns out to be unusable.
        CloseVm();
        if (request.fields.size() != 1 || !request.fields.at(0).endsWith('\0'))
            return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("Malformed statement."));
        const QByteArray sql = request.fields.at(0);
        m_server->Record(QString::fromUtf8(sql.chopped(1)));
        if (!m_db)
            return SendError(FakeCubeSQLServer::NoDatabaseSelected, QStringLiteral("No database selected."));
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_vm, &tail) != SQLITE_OK)
            return SendError(SqliteFailure());
        // Blank text prepares without an error but yields no statement, so it is refused here
        // together with text that has more after its first statement.
        if (!m_vm || (tail && !OnlyBlank(tail))) {
            CloseVm();
            return SendError(FakeCubeSQLServer::SeveralStatements, QStringLiteral("Exactly one statement can be prepared."));
        }
        return SendOk();
    }
    case 51: {   // bind one value
        if (!m_vm)
            return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("No prepared statement."));
        // SQLite numbers its parameters from 1, and the index is passed on as the client sent it.
        const int index = request.reserved1;
        // Gives an empty value when the request has no field, so the NULL and zero-blob cases need
        // none.
        const QByteArray value = request.fields.value(0);
        m_server->RecordBound(value);
        int rc = SQLITE_OK;
        switch (request.flag3) {
        // Numbers arrive as text and are converted here.
        case 1: rc = sqlite3_bind_int(m_vm, index, value.toInt()); break;
        case 8: rc = sqlite3_bind_int64(m_vm, index, value.toLongLong()); break;
        case 2: rc = sqlite3_bind_double(m_vm, index, value.toDouble()); break;
        // SQLite has to copy the bytes, because `value` is gone by the time a later request steps
        // the statement.
        case 3: rc = sqlite3_bind_text(m_vm, index, value.constData(), int(value.size()), SQLITE_TRANSIENT); break;
        case 4: rc = sqlite3_bind_blob(m_vm, index, value.constData(), int(value.size()), SQLITE_TRANSIENT); break;
        case 5: rc = sqlite3_bind_null(m_vm, index); break;
        case 9: rc = sqlite3_bind_zeroblob(m_vm, index, int(request.expandedSize)); break;
        default: return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("Unknown bind type."));
        }
        return rc == SQLITE_OK ? SendOk() : SendError(SqliteFailure());
    }
    case 52:
    case 53: {   // execute or select
        if (!m_vm)
            return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("No prepared statement."));
        Result result;
        const auto failure = Step(m_vm, request.command == 53 ? &result : nullptr);
        // Makes the statement ready to run again and ends its hold on the database; the bound
        // values stay. The error text was already copied inside Step, before this call.
        sqlite3_reset(m_vm);
        if (failure)
            return SendError(*failure);
        return request.command == 53 ? SendCursor(std::move(result)) : SendOk();
    }
    // Run sends only commands 50 to 54 here, so this is 54.
    default:     // close
        CloseVm();
        return SendOk();
    }
}

Failure FakeCubeSQLSession::SqliteFailure() const
{
    // Keeps the primary code only: an extended one such as 2067 becomes 19.
    return Failure{sqlite3_errcode(m_db) & 0xFF, QString::fromUtf8(sqlite3_errmsg(m_db))};
}

// Runs the statement to its end and collects its rows, or drops them when `result` is null. The
// columns are described before the first step, so a query without rows still reports them.
std::optional<Failure> FakeCubeSQLSession::Step(sqlite3_stmt* stmt, Result* result)
{
    const int cols = sqlite3_column_count(stmt);
    if (result) {
        for (int c = 0; c < cols; ++c) {
            result->names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
            const char* table = sqlite3_column_table_name(stmt, c);
            result->tables.append(table ? QString::fromUtf8(table) : QString());
            // An expression has no declared type, which leaves an empty string here and so the
            // type text.
            const QString declared = QString::fromUtf8(sqlite3_column_decltype(stmt, c)).toUpper();
            qint32 type = 3;
            if (declared.contains(u"INT"))
                type = 1;
            else if (declared.contains(u"REAL") || declared.contains(u"FLOA") || declared.contains(u"DOUB"))
                type = 2;
            else if (declared.contains(u"BLOB"))
                type = 4;
            result->types.append(type);
        }
    }
    QList<bool> typed(cols, false);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return std::nullopt;
        if (rc != SQLITE_ROW)
            return SqliteFailure();
        if (!result)
            continue;
        QList<std::optional<QByteArray>> row;
        for (int c = 0; c < cols; ++c) {
            const int storage = sqlite3_column_type(stmt, c);
            // The type of a column is the storage class of its first non-NULL value.
            if (!typed[c] && storage != SQLITE_NULL) {
                typed[c] = true;
                // The stored value outranks the declaration: an INTEGER column whose first value
                // is the text 'abc' is reported as 3.
                result->types[c] = storage == SQLITE_INTEGER ? 1 : storage == SQLITE_FLOAT ? 2 : storage == SQLITE_BLOB ? 4 : 3;
            }
            if (storage == SQLITE_NULL) {
                // NULL is kept as an absent value, distinct from empty text or an empty blob.
                row.append(std::nullopt);
            } else if (storage == SQLITE_BLOB) {
                const void* blob = sqlite3_column_blob(stmt, c);
                row.append(QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, c)));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // The size is asked for after the text, since turning a number into text is what
                // settles its length.
                row.append(QByteArray(text, sqlite3_column_bytes(stmt, c)));
            }
        }
        result->rows.append(std::move(row));
    }
}

// Runs the statements of a text one after the other, following the tail that each prepare leaves.
// The first failure stops the run, and what ran before it is not undone here.
std::optional<Failure> FakeCubeSQLSession::RunSql(const QString& sql, Result* result)
{
    const QByteArray text = sql.toUtf8();
    // A Result describes the columns of one statement, so a query that wants rows is held to one
    // whatever the setting.
    const bool oneStatement = m_server->CurrentSettings().oneStatement || result;
    const char* next = text.constData();
    bool first = true;
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, next, -1, &stmt, &tail) != SQLITE_OK)
            return SqliteFailure();
        if (!stmt) {   // blanks or comments only
            next = tail;
            continue;
        }
        // Checked before the first step, so a refused text has changed nothing.
        if (first && oneStatement && tail && !OnlyBlank(tail)) {
            sqlite3_finalize(stmt);
            return Failure{FakeCubeSQLServer::SeveralStatements, QStringLiteral("Only one statement can be sent at a time.")};
        }
        first = false;
        auto failure = Step(stmt, result);
        sqlite3_finalize(stmt);
        if (failure)
            return failure;
        next = tail;
    }
    return std::nullopt;
}

// Finds a database regardless of case and returns the name as the file has it, or an empty string.
// Asking for "books" finds "Books", also where the file system tells them apart.
QString FakeCubeSQLSession::FindDatabase(const QString& name) const
{
    for (const QString& existing : m_server->Databases())
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    return QString();
}

// With `create` it only makes the file and leaves the session's current database as it was;
// without, it makes an existing database the current one.
std::optional<Failure> FakeCubeSQLSession::OpenDatabase(const QString& name, bool create, bool ifNotExists)
{
    // The name becomes a file name in the server's folder, so slashes are not accepted. "." and
    // ".." fit the pattern but name folders, hence the separate test.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!plain.match(name).hasMatch() || name == u"." || name == u"..")
        return Failure{FakeCubeSQLServer::BadDatabaseName, QStringLiteral("Invalid database name.")};
    const QString existing = FindDatabase(name);
    if (create) {
        if (!existing.isEmpty())
            return ifNotExists ? std::nullopt
                               : std::optional<Failure>(Failure{FakeCubeSQLServer::DatabaseExists,
                                                                QStringLiteral("Database %1 already exists.").arg(name)});
        // An empty file is an empty SQLite database.
        QFile file(QDir(m_server->Folder()).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return Failure{FakeCubeSQLServer::DatabaseNotFound, QStringLiteral("Database %1 could not be created.").arg(name)};
        return std::nullopt;
    }
    if (existing.isEmpty())
        return Failure{FakeCubeSQLServer::DatabaseNotFound, QStringLiteral("Database %1 does not exist.").arg(name)};
    // The old database is let go before the new one opens, so after a failed opening the session
    // has none selected.
    CloseVm();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    const QByteArray path = QDir(m_server->Folder()).filePath(existing).toUtf8();
    // Without the create flag, a file that vanished meanwhile gives an error instead of a new
    // empty database. SQLite usually hands out a handle on failure as well, which has to be
    // closed.
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return Failure{FakeCubeSQLServer::DatabaseNotFound, QStringLiteral("Database %1 could not be opened.").arg(name)};
    }
    // Each session has its own handle, so one may meet another's lock; it then retries for up to 5
    // seconds before reporting the database as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // Test data need not survive a power cut; skipping the syncs keeps the tests quick.
    sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return std::nullopt;
}

// Recognises the server's own commands, which SQLite does not know. An empty optional leaves the
// text to SQLite; otherwise it holds a failure, a result with rows, or true for a command that is
// simply done.
std::optional<std::variant<Failure, Result, bool>> FakeCubeSQLSession::AdminCommand(const QString& sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    const auto opts = QRegularExpression::CaseInsensitiveOption;
    // A name may stand in single quotes, in double quotes or bare, each with a group of its own.
    // These take groups 1 to 3, so the optional IF clause of CREATE and DROP is group 4.
    static const QString name = QStringLiteral("(?:'([^']*)'|\"([^\"]*)\"|(\\S+?))");
    static const QRegularExpression ping(QStringLiteral("^PING$"), opts);
    static const QRegularExpression set(QStringLiteral("^SET\\s+(AUTOCOMMIT|CLIENT\\s+TYPE|PING\\s+TIMEOUT)\\s+TO\\s+.+$"), opts);
    static const QRegularExpression show(QStringLiteral("^SHOW\\s+DATABASES$"), opts);
    static const QRegularExpression use(QStringLiteral("^USE\\s+DATABASE\\s+") + name + QStringLiteral("$"), opts);
    static const QRegularExpression unset(QStringLiteral("^UNSET\\s+CURRENT\\s+DATABASE$"), opts);
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+DATABASE\\s+") + name
                                           + QStringLiteral("(\\s+IF\\s+NOT\\s+EXISTS)?$"), opts);
    static const QRegularExpression drop(QStringLiteral("^DROP\\s+DATABASE\\s+") + name
                                         + QStringLiteral("(\\s+IF\\s+EXISTS)?$"), opts);
    static const QRegularExpression lastRowid(QStringLiteral("^SHOW\\s+LASTROWID$"), opts);
    static const QRegularExpression changes(QStringLiteral("^SHOW\\s+CHANGES$"), opts);
    auto nameOf = [](const QRegularExpressionMatch& m) {
        // The start position tells which form matched, even when the quotes are empty and the
        // captured text is too.
        for (int i = 1; i <= 3; ++i)
            if (m.capturedStart(i) >= 0)
                return m.captured(i);
        return QString();
    };
    auto single = [](const QString& column, const QByteArray& value) {
        Result r;
        r.names = {column};
        r.tables = {QString()};
        r.types = {1};
        r.rows.append({value});
        return r;
    };

    // These settings are accepted and otherwise have no effect here.
    if (ping.match(text).hasMatch() || set.match(text).hasMatch())
        return true;
    if (show.match(text).hasMatch()) {
        Result r;
        r.names = {QStringLiteral("databasename")};
        r.tables = {QString()};
        r.types = {3};
        for (const QString& db : m_server->Databases())
            r.rows.append({db.toUtf8()});
        return r;
    }
    if (auto m = use.match(text); m.hasMatch()) {
        if (auto failure = OpenDatabase(nameOf(m), false, false))
            return *failure;
        return true;
    }
    if (unset.match(text).hasMatch()) {
        CloseVm();
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        return true;
    }
    if (auto m = create.match(text); m.hasMatch()) {
        // Group 4 has a start only when IF NOT EXISTS was written.
        if (auto failure = OpenDatabase(nameOf(m), true, m.capturedStart(4) >= 0))
            return *failure;
        return true;
    }
    if (auto m = drop.match(text); m.hasMatch()) {
        const QString existing = FindDatabase(nameOf(m));
        if (existing.isEmpty()) {
            if (m.capturedStart(4) >= 0)
                return true;
            return Failure{FakeCubeSQLServer::DatabaseNotFound, QStringLiteral("Database %1 does not exist.").arg(nameOf(m))};
        }
        QFile::remove(QDir(m_server->Folder()).filePath(existing));
        return true;
    }
    // Both values come from this session's own SQLite handle, so other connections do not
    // influence them; without a database they are 0.
    if (lastRowid.match(text).hasMatch())
        return single(QStringLiteral("lastrowid"), QByteArray::number(m_db ? sqlite3_last_insert_rowid(m_db) : 0));
    if (changes.match(text).hasMatch())
        return single(QStringLiteral("changes"), QByteArray::number(m_db ? sqlite3_changes(m_db) : 0));
    return std::nullopt;
}

namespace {

// Adds the rows from `from` up to but not including `to`, sizes and bytes apart. A row of 'ab' and
// NULL adds the sizes 2 and 0xFFFFFFFF and the bytes "ab", while empty text has the size 0.
void AppendSizesAndData(const Result& result, qsizetype from, qsizetype to, QByteArray& sizes, QByteArray& data)
{
    for (qsizetype r = from; r < to; ++r) {
        for (const auto& value : result.rows.at(r)) {
            if (value) {
                PutU32(sizes, quint32(value->size()));
                data.append(*value);
            } else {
                PutU32(sizes, 0xFFFFFFFFu);
            }
        }
    }
}

} // namespace

// Sends the types, the value sizes, the column names, the table names if wanted, and last the
// values. A large result goes out in chunks, each sent only after the client acknowledged the one
// before. With 5 rows and chunks of 2, packets of 2, 2 and 1 rows follow, then the end packet
// after a third acknowledgement.
bool FakeCubeSQLSession::SendCursor(Result result)
{
    // One copy serves the whole cursor, so a test that changes the chunk size meanwhile does not
    // disturb it.
    const auto settings = m_server->CurrentSettings();
    quint8 flags = 0;
    if (settings.rowidColumn) {
        flags |= 0x04;
        // The added column counts the rows of this result from 1; it does not hold the table's
        // real row ids. It is added before `cols` is taken, so the count includes it.
        result.names.prepend(QStringLiteral("rowid"));
        result.tables.prepend(result.tables.value(0));
        result.types.prepend(1);
        for (qsizetype r = 0; r < result.rows.size(); ++r)
            result.rows[r].prepend(QByteArray::number(r + 1));
    }
    if (settings.tableNames)
        flags |= 0x80;
    const quint32 cols = quint32(result.names.size());
    const qsizetype total = result.rows.size();
    const bool chunked = settings.chunkRows > 0 && total > settings.chunkRows;
    const qsizetype firstRows = chunked ? settings.chunkRows : total;

    QByteArray body;
    for (qint32 type : result.types)
        PutU32(body, quint32(type));
    QByteArray data;
    // The sizes go straight into the body, but the values wait in `data`, because the names have
    // to come between them.
    AppendSizesAndData(result, 0, firstRows, body, data);
    for (const QString& n : result.names) {
        body.append(n.toUtf8());
        body.append('\0');
    }
    if (flags & 0x80) {
        for (const QString& t : result.tables) {
            body.append(t.toUtf8());
            body.append('\0');
        }
    }
    body.append(data);
    if (!chunked)
        return SendReply(0, flags, body, quint32(firstRows), cols, 0, true);

    m_server->Count(&FakeCubeSQLServer::m_chunked);
    // Flag 0x20 tells the client that this is a chunk and an acknowledgement is expected.
    if (!SendReply(0, flags | 0x20, body, quint32(firstRows), cols, 0, true))
        return false;
    qsizetype sent = firstRows;
    for (;;) {
        const int ack = ReadAck();
        if (ack < 0)
            return false;
        // The unexpected request has been read and is not carried out; the client gets this error
        // instead, and the session goes on.
        if (ack == 0)
            return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("A chunk acknowledgement was expected."));
        // Reached after the last rows as well, since the end packet is a reply to their
        // acknowledgement.
        if (ack == 26 || sent >= total)
            return SendReply(EndChunk, 0, QByteArray());
        const qsizetype end = qMin(total, sent + settings.chunkRows);
        QByteArray sizes;
        QByteArray chunkData;
        AppendSizesAndData(result, sent, end, sizes, chunkData);
        // Later chunks hold only sizes and values; the client knows types and names from the
        // first.
        if (!SendReply(0, 0x20, sizes + chunkData, quint32(end - sent), cols, 0, true))
            return false;
        sent = end;
    }
}

int FakeCubeSQLSession::ReadAck()
{
    Request ack;
    if (!ReadRequest(ack))
        return -1;
    if (ack.command != 9 || (ack.selector != 25 && ack.selector != 26))
        return 0;
    // Going on and aborting both count.
    m_server->Count(&FakeCubeSQLServer::m_acks);
    return ack.selector;
}

// Sends prepared packets as they are, waiting for an acknowledgement between two of them but not
// after the last.
bool FakeCubeSQLSession::SendPieces(const QList<QByteArray>& packets)
{
    for (qsizetype i = 0; i < packets.size(); ++i) {
        if (i > 0) {
            const int ack = ReadAck();
            if (ack < 0)
                return false;
            if (ack == 0)
                return SendError(FakeCubeSQLServer::UnknownCommand, QStringLiteral("A chunk acknowledgement was expected."));
        }
        if (!WriteAll(packets.at(i)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {
// Passes on the bare descriptor instead of letting QTcpServer make a socket, which would belong to
// the accepting thread and not to the session's.
class Listener : public QTcpServer
{
public:
    explicit Listener(std::function<void(qintptr)> onConnection) : m_onConnection(std::move(onConnection)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onConnection(descriptor); }

private:
    std::function<void(qintptr)> m_onConnection;
};
}

FakeCubeSQLServer::FakeCubeSQLServer(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
}

FakeCubeSQLServer::~FakeCubeSQLServer()
{
    Stop();
}

std::unique_ptr<FakeCubeSQLServer> FakeCubeSQLServer::StartedIn(const QString& folder)
{
    imDB_CubeSQL::SetServerFactory(nullptr);
    QDir().mkpath(folder);
    auto server = std::make_unique<FakeCubeSQLServer>(folder);
    // Null when no port could be opened.
    return server->Start() ? std::move(server) : nullptr;
}

bool FakeCubeSQLServer::Start()
{
    // A second call starts nothing and reports whether the server is listening.
    if (m_acceptThread)
        return m_port != 0;
    m_stopping = false;
    // Carries the port from the accepting thread to this one. Both hold the promise, so it lasts
    // until the later of them is done with it.
    auto ready = std::make_shared<std::promise<quint16>>();
    auto portFuture = ready->get_future();
    m_acceptThread.reset(QThread::create([this, ready] {
        Listener listener([this](qintptr descriptor) { Serve(descriptor); });
        // Port 0 lets the system pick a free one, so servers of tests running side by side do not
        // collide.
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            ready->set_value(0);
            return;
        }
        ready->set_value(listener.serverPort());
        // This thread has no event loop; the call itself accepts connections and hands them to
        // Serve.
        while (!m_stopping)
            listener.waitForNewConnection(PollMs);
        listener.close();
    }));
    m_acceptThread->start();
    // Blocks until the listener is up or has failed, so a client may connect as soon as Start
    // returns true.
    m_port = portFuture.get();
    return m_port != 0;
}

void FakeCubeSQLServer::Serve(qintptr descriptor)
{
    // Held until the thread is in the list. The new thread needs the same mutex to count itself,
    // so it cannot get ahead of that.
    QMutexLocker lock(&m_mutex);
    std::unique_ptr<QThread> thread(QThread::create([this, descriptor] {
        Count(&FakeCubeSQLServer::m_open);
        {
            FakeCubeSQLSession session(this, descriptor);
            session.Run();
        }
        QMutexLocker inner(&m_mutex);
        --m_open;
    }));
    thread->start();
    m_sessions.push_back(std::move(thread));
}

// The accepting thread is waited for first, so that no session can be added once the list is
// emptied.
void FakeCubeSQLServer::Stop()
{
    m_stopping = true;
    if (m_acceptThread) {
        m_acceptThread->wait();
        m_acceptThread.reset();
    }
    // The threads are moved out under the lock but awaited without it, because a session takes the
    // mutex as it ends and would otherwise wait for this thread while this thread waits for it.
    std::vector<std::unique_ptr<QThread>> sessions;
    {
        QMutexLocker lock(&m_mutex);
        sessions.swap(m_sessions);
    }
    for (auto& thread : sessions)
        thread->wait();
    m_port = 0;
}

// Returns a copy, so a session can go on using it while the test changes the settings.
FakeCubeSQLServer::Settings FakeCubeSQLServer::CurrentSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

// Read at each login step, so sessions already logged in stay so.
void FakeCubeSQLServer::SetLogin(const QString& userName, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    m_settings.userName = userName;
    m_settings.password = password;
}

// With 0 or less, results go out whole.
void FakeCubeSQLServer::SetChunkRows(int rows)
{
    QMutexLocker lock(&m_mutex);
    m_settings.chunkRows = rows;
}

void FakeCubeSQLServer::SetCompressAbove(int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_settings.compressAbove = bytes;
}

void FakeCubeSQLServer::SetRowidColumn(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_settings.rowidColumn = on;
}

void FakeCubeSQLServer::SetTableNames(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_settings.tableNames = on;
}

void FakeCubeSQLServer::SetOneStatementPerExecute(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_settings.oneStatement = on;
}

// Stays in force for later runs of the same text. When a text is entered twice, the first entry
// answers.
void FakeCubeSQLServer::FailStatement(const QString& sql, int code, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    m_settings.failures.append({sql, {code, message}});
}

void FakeCubeSQLServer::ReplyRaw(const QString& sql, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_settings.rawReplies.append({sql, bytes});
}

void FakeCubeSQLServer::ReplyPieces(const QString& sql, const QList<QByteArray>& packets)
{
    QMutexLocker lock(&m_mutex);
    m_settings.pieceReplies.append({sql, packets});
}

// Builds a reply with the same header layout as SendReply, but takes the sizes as given instead of
// measuring the body, so a test can state lengths that do not match.
QByteArray FakeCubeSQLServer::RawReply(quint32 packetSize, quint16 code, quint8 flags, quint32 expandedSize,
                                       quint32 rows, quint32 cols, const QByteArray& body)
{
    QByteArray out;
    out.append("SQLS", 4);
    PutU32(out, packetSize);
    out.append(char(code >> 8));
    out.append(char(code & 0xFF));
    out.append(char(flags));
    out.append(char(0));
    PutU32(out, expandedSize);
    PutU32(out, rows);
    PutU32(out, cols);
    PutU32(out, 0);
    out.append(4, char(0));
    out.append(body);
    return out;
}


void FakeCubeSQLServer::Record(const QString& statement)
{
    QMutexLocker lock(&m_mutex);
    m_statements.append(statement);
}

void FakeCubeSQLServer::RecordBound(const QByteArray& value)
{
    QMutexLocker lock(&m_mutex);
    m_bound.append(value);
}

// Takes a pointer to the counter, so one locked function serves them all.
void FakeCubeSQLServer::Count(int FakeCubeSQLServer::*counter)
{
    QMutexLocker lock(&m_mutex);
    ++(this->*counter);
}

QStringList FakeCubeSQLServer::Statements() const
{
    QMutexLocker lock(&m_mutex);
    return m_statements;
}

QList<QByteArray> FakeCubeSQLServer::BoundValues() const
{
    QMutexLocker lock(&m_mutex);
    return m_bound;
}

int FakeCubeSQLServer::ChunkAcks() const { QMutexLocker lock(&m_mutex); return m_acks; }
int FakeCubeSQLServer::ChunkedReplies() const { QMutexLocker lock(&m_mutex); return m_chunked; }
int FakeCubeSQLServer::CompressedReplies() const { QMutexLocker lock(&m_mutex); return m_compressed; }
int FakeCubeSQLServer::RefusedLogins() const { QMutexLocker lock(&m_mutex); return m_refused; }
int FakeCubeSQLServer::Logins() const { QMutexLocker lock(&m_mutex); return m_logins; }
int FakeCubeSQLServer::OpenConnections() const { QMutexLocker lock(&m_mutex); return m_open; }

void FakeCubeSQLServer::ClearCounters()
{
    QMutexLocker lock(&m_mutex);
    m_statements.clear();
    m_bound.clear();
    // m_open is left alone, because it follows live connections that will still count themselves
    // down.
    m_acks = m_chunked = m_compressed = m_refused = m_logins = 0;
}

QStringList FakeCubeSQLServer::Databases() const
{
    QStringList names;
    const auto files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    // SQLite keeps its journal, write-ahead log and shared-memory files beside a database; they
    // are not databases themselves.
    for (const QString& file : files)
        if (!file.endsWith(u"-journal") && !file.endsWith(u"-wal") && !file.endsWith(u"-shm"))
            names.append(file);
    return names;
}
