/*
 * Talks to a cubeSQL server over a blocking TCP socket, one request and its reply at a time.
 * Connect opens the socket and logs in; statements then pass CheckReady and go out through Send,
 * and ReadReply brings the answer, for ExpectDone where only an acknowledgement is due and for
 * ReadPieces where rows are. A statement with values is prepared, bound value by value, run and
 * closed. The methods share m_connection and a single error state. A broken exchange ends in Drop,
 * which deletes the connection, so m_connection can be null after a failed step.
 */
#include "db/CubeSQLServer.h"

#include "core/Currency.h"
#include "db/CubeSQLCursor.h"
#include "db/CubeSQLLogin.h"
#include "db/CubeSQLProtocol.h"
#include "db/RecordSetRow.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTime>

#include <limits>

namespace {
// Far beyond any answer of the books; a damaged header must not ask for absurd memory.
// The largest answer read: results come in chunks far below it.
constexpr quint32 MaxPacket = 64u << 20;
// Deflate never packs more than about 1032 bytes into one: an announced expanded size
// beyond that for the bytes received is a lie, refused before any allocation.
constexpr quint64 MaxInflation = 1032;
// Bounds each of the three waits in Close, which together can take about 3 seconds.
constexpr int CloseWaitMs = 1000;
}

// Held by m_connection once the socket is connected. Whoever deletes it must also null the
// pointer: a null m_connection is how the other methods tell that nothing is open.
struct CubeSQLServer::Connection
{
    QTcpSocket socket;
};

struct CubeSQLServer::Reply
{
    CubeSQLProtocol::Reply header;
    QByteArray body;   // inflated when it came compressed
};

CubeSQLServer::CubeSQLServer() = default;

CubeSQLServer::~CubeSQLServer()
{
    Close();
}

int CubeSQLServer::LoginTimeoutMs() const
{
    // At least a second: a setting of 0 would not wait at all, and Qt takes -1 as a wait without
    // end.
    return qMax(1, TimeoutSeconds) * 1000;
}

int CubeSQLServer::QueryTimeoutMs() const
{
    return qMax(1, QueryTimeoutSeconds) * 1000;
}

bool CubeSQLServer::Connect()
{
    // An open connection is closed first, even when the new address then proves invalid.
    Close();
    ClearError();
    if (Host.trimmed().isEmpty() || Port <= 0 || Port > 65535) {
        SetError(ErrorInvalidAddress, QStringLiteral("The cubeSQL server address %1:%2 is not valid.").arg(Host).arg(Port));
        return false;
    }

    auto* connection = new Connection;
    connection->socket.connectToHost(Host.trimmed(), quint16(Port));
    if (!connection->socket.waitForConnected(LoginTimeoutMs())) {
        // The error lives in the socket, so it is read before the connection is deleted.
        const bool timedOut = connection->socket.error() == QAbstractSocket::SocketTimeoutError;
        SetError(timedOut ? ErrorTimeout : ErrorNoConnection,
                 QStringLiteral("Could not connect to the cubeSQL server %1:%2 (%3).")
                     .arg(Host).arg(Port).arg(connection->socket.errorString()));
        delete connection;
        return false;
    }
    connection->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connection->socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Set before the login, whose sends and reads go through m_connection.
    m_connection = connection;

    // A refusal by error code leaves the connection in place, while a broken exchange has already
    // deleted it in Drop; hence the test below. The failed step's error stays for the caller.
    if (!Login()) {
        // A refused login leaves nothing open.
        if (m_connection) {
            m_connection->socket.abort();
            delete m_connection;
            m_connection = nullptr;
        }
        return false;
    }
    return true;
}

bool CubeSQLServer::LoginStep(quint8 selector, const QByteArray& field, Reply& reply)
{
    // Only the reading keeps to the login timeout; Send waits by the query timeout.
    if (!Send(CubeSQLProtocol::CommandConnect, selector, {field}) || !ReadReply(reply, LoginTimeoutMs()))
        return false;
    if (reply.header.errorCode != 0) {
        ServerError(reply.header.errorCode, reply.body);
        return false;
    }
    return true;
}

bool CubeSQLServer::Login()
{
    Reply challenge;
    if (!LoginStep(CubeSQLProtocol::SelectorClearConnect1, CubeSQLLogin::UserNameField(UserName), challenge))
        return false;
    // The body is measured besides the announced size, because a compressed reply is inflated by
    // now and its length can differ from packetSize.
    if (challenge.header.packetSize != CubeSQLProtocol::PoolSize || challenge.header.numFields != 1
        || challenge.body.size() != CubeSQLProtocol::PoolSize) {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server answered the login with an unexpected challenge."));
        return false;
    }

    Reply verdict;
    if (!LoginStep(CubeSQLProtocol::SelectorClearConnect2, CubeSQLLogin::Proof(challenge.body, Password), verdict))
        return false;
    // An accepted login is answered by a header alone.
    if (verdict.header.packetSize != 0 || verdict.header.numFields != 0) {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server answered the login in an unexpected form."));
        return false;
    }
    return true;
}

void CubeSQLServer::Close()
{
    if (!m_connection)
        return;
    QTcpSocket& socket = m_connection->socket;
    // The polite ending is tried only on a live socket. Its steps may fail unnoticed, since the
    // abort and the delete follow in any case.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        CubeSQLProtocol::Request request;
        request.command = CubeSQLProtocol::CommandClose;
        request.timeoutSeconds = quint32(qMax(0, TimeoutSeconds));
        socket.write(CubeSQLProtocol::EncodeRequest(request));
        socket.waitForBytesWritten(CloseWaitMs);
        // The answer only tells that the server saw the request; it is not needed.
        QDeadlineTimer deadline(CloseWaitMs);
        // Ends when a whole header has come, the second is over or a wait fails. Each round waits
        // only for the time left, so bytes that trickle in cannot prolong it.
        while (socket.bytesAvailable() < CubeSQLProtocol::HeaderSize && !deadline.hasExpired()
               && socket.waitForReadyRead(int(deadline.remainingTime())))
        {
        }
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(CloseWaitMs);
    }
    socket.abort();
    delete m_connection;
    m_connection = nullptr;
}

bool CubeSQLServer::IsConnected() const
{
    if (!m_connection)
        return false;
    QTcpSocket& socket = m_connection->socket;
    // A peer that went away is only noticed when the socket is polled.
    if (socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
        socket.waitForReadyRead(0);
    // With bytes still unread the poll is skipped, and the last known state is the answer.
    return socket.state() == QAbstractSocket::ConnectedState;
}

void CubeSQLServer::SQLExecute(const QString& sql)
{
    ClearError();
    QByteArray field;
    // Checked before anything is sent, so a refused statement leaves the connection as it was.
    if (!CheckReady() || !StatementField(sql, field))
        return;
    if (!Send(CubeSQLProtocol::CommandExecute, CubeSQLProtocol::SelectorNone, {field}))
        return;
    ExpectDone(QueryTimeoutMs());
}

RecordSetPtr CubeSQLServer::SQLSelect(const QString& sql)
{
    return SelectAll(sql, {});
}

void CubeSQLServer::SQLExecute(const QString& sql, const QVariantList& values)
{
    // With nothing to bind, one request does instead of the exchange of prepare, run and close.
    if (values.isEmpty()) {
        SQLExecute(sql);
        return;
    }
    ClearError();
    // Nothing to close on this return: Prepare closes the statement itself when a value fails.
    if (!CheckReady() || !Prepare(sql, values))
        return;
    if (Send(CubeSQLProtocol::CommandVmExecute, CubeSQLProtocol::SelectorNone, {}))
        ExpectDone(QueryTimeoutMs());
    // Runs after a failure too. It returns at once if the connection was dropped, and otherwise
    // keeps the statement's own error.
    ClosePrepared();
}

RecordSetPtr CubeSQLServer::SQLSelect(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return SQLSelect(sql);
    return SelectAll(sql, values);
}

RecordSetPtr CubeSQLServer::SelectAll(const QString& sql, const QVariantList& values)
{
    // Every piece's rows gather in the cursor, taken once the answer has ended.
    CubeSQLCursor cursor;
    // On a failure midway the rows gathered so far go with the cursor: the caller gets null, not
    // part of a result.
    if (!Select(sql, values, cursor, [](CubeSQLCursor&, bool) { return true; }))
        return nullptr;
    return cursor.TakeRecordSet();
}

bool CubeSQLServer::SQLEach(const QString& sql, const QVariantList& values, const imDBInterface::RowTaker& take)
{
    CubeSQLCursor cursor;
    // ReadPieces calls this for each piece it decodes, so only one piece's rows are held at a
    // time. `whole` is true when the first packet was the entire answer; the value returned tells
    // whether further pieces are to be decoded.
    const bool read = Select(sql, values, cursor, [&](CubeSQLCursor& piece, bool whole) {
        const RecordSetPtr rows = piece.TakeRecordSet();
        // While this is set CheckReady refuses statements: a request sent between two pieces would
        // get the pieces still arriving as its answer. The guard resets it even if `take` throws.
        m_handingOver = true;
        const auto handed = qScopeGuard([this] { m_handingOver = false; });
        const bool more = RecordSetRow::HandOver(*rows, whole, take);
        // A statement `take` tried meanwhile was refused: that was its failure, not the read's.
        ClearError();
        return more;
    });
    // Stopping early is no failure: the remaining pieces are read to their end and the result can
    // still be true.
    return read;
}

bool CubeSQLServer::Select(const QString& sql, const QVariantList& values, CubeSQLCursor& cursor, const PieceTaker& piece)
{
    ClearError();
    if (!CheckReady())
        return false;
    if (values.isEmpty()) {
        QByteArray field;
        return StatementField(sql, field) && Send(CubeSQLProtocol::CommandSelect, CubeSQLProtocol::SelectorNone, {field})
               && ReadPieces(cursor, piece);
    }
    if (!Prepare(sql, values))
        return false;
    const bool read = Send(CubeSQLProtocol::CommandVmSelect, CubeSQLProtocol::SelectorNone, {}) && ReadPieces(cursor, piece);
    ClosePrepared();
    // The closing can fail after a good read; its error then makes the whole call fail.
    return read && !Error();
}

bool CubeSQLServer::Ping()
{
    // Goes the way of any statement: it clears the previous error, and it is refused, giving
    // false, while rows are being handed over.
    SQLExecute(QStringLiteral("PING;"));
    return !Error();
}

bool CubeSQLServer::Prepare(const QString& sql, const QVariantList& values)
{
    // The index of a value travels in 16 bits and counts from 1, so 65535 is the last that fits.
    if (values.size() > 0xFFFF) {
        SetError(ErrorRefused, QStringLiteral("A statement cannot take more than 65535 values."));
        return false;
    }
    QByteArray field;
    if (!StatementField(sql, field))
        return false;
    if (!Send(CubeSQLProtocol::CommandVmPrepare, CubeSQLProtocol::SelectorNone, {field}) || !ExpectDone(QueryTimeoutMs()))
        return false;
    for (int i = 0; i < values.size(); ++i) {
        // The first value goes out as index 1. A value that fails ends the statement here, as the
        // callers return without running or closing it.
        if (!BindValue(quint16(i + 1), values.at(i))) {
            ClosePrepared();
            return false;
        }
    }
    return true;
}

// Sends one value and waits for its acknowledgement. Numbers travel as decimal text, with the bind
// type telling the server how to take them; a value refused here is not sent at all.
bool CubeSQLServer::BindValue(quint16 index, const QVariant& value)
{
    using P = CubeSQLProtocol;
    quint8 type = P::BindText;
    QByteArray bytes;
    const QMetaType meta = value.metaType();
    switch (meta.id()) {
    // An invalid QVariant has this type and is bound as NULL, just like a nullptr.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        type = P::BindNull;
        break;
    case QMetaType::Bool:
        type = P::BindInt64;
        bytes = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        type = P::BindInt64;
        bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Integers are bound as signed 64-bit: 9223372036854775807 passes, and one more is refused
        // because it has no signed form.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            SetError(ErrorRefused, QStringLiteral("The value %1 is too large to be stored.").arg(value.toULongLong()));
            return false;
        }
        type = P::BindInt64;
        bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        type = P::BindDouble;
        // 17 significant digits bring any finite double back exactly: 0.1 goes out as
        // 0.10000000000000001.
        bytes = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        type = P::BindBlob;
        bytes = value.toByteArray();
        break;
    // An invalid date or time is stored as NULL, never as empty text.
    case QMetaType::QDate:
        if (!value.toDate().isValid())
            type = P::BindNull;
        bytes = value.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            type = P::BindNull;
        // Whole seconds in the value's own clock time, without a zone: 14:05:09.750 goes out as
        // 14:05:09.
        bytes = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        break;
    case QMetaType::QTime:
        if (!value.toTime().isValid())
            type = P::BindNull;
        bytes = value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        break;
    case QMetaType::QString:
        bytes = value.toString().toUtf8();
        break;
    default:
        // Currency's type id is given at run time and cannot be a case label. It is tested before
        // the general conversion to text, which could write it in another form.
        if (meta == QMetaType::fromType<Currency>()) {
            bytes = value.value<Currency>().ToText(4).toUtf8();
        } else if (value.canConvert<QString>()) {
            bytes = value.toString().toUtf8();
        } else {
            SetError(ErrorRefused, QStringLiteral("A value of type %1 cannot be stored.").arg(QString::fromLatin1(meta.name())));
            return false;
        }
    }

    // A NULL is sent without a field, whatever `bytes` holds. An empty text or blob still sends a
    // field of size 0, which keeps it apart from a NULL.
    QList<QByteArray> fields;
    if (type != P::BindNull)
        fields.append(bytes);
    return Send(P::CommandVmBind, P::SelectorNone, fields, type, index) && ExpectDone(QueryTimeoutMs());
}

void CubeSQLServer::ClosePrepared()
{
    if (!m_connection)
        return;
    // The statement's own failure is what the caller must see, not the closing's.
    const bool hadError = m_error;
    const qint64 code = m_errorCode;
    const QString message = m_errorMessage;
    // These touch the error state only when they fail. With no earlier error theirs stays, and the
    // statement counts as failed.
    if (Send(CubeSQLProtocol::CommandVmClose, CubeSQLProtocol::SelectorNone, {}))
        ExpectDone(QueryTimeoutMs());
    if (hadError)
        SetError(code, message);
}

bool CubeSQLServer::CheckReady()
{
    // Tested before the connection, so the reason given is the handover even if the connection was
    // closed meanwhile.
    if (m_handingOver) {
        SetError(ErrorRefused, QStringLiteral("A statement cannot be sent while the rows of another are still arriving."));
        return false;
    }
    if (m_connection && m_connection->socket.state() == QAbstractSocket::ConnectedState)
        return true;
    SetError(ErrorNotConnected, QStringLiteral("Not connected to a cubeSQL server."));
    return false;
}

bool CubeSQLServer::StatementField(const QString& sql, QByteArray& field)
{
    // The protocol ends a statement at its first NUL: a NUL inside would cut it short unseen.
    if (sql.contains(QChar(u'\0'))) {
        SetError(ErrorRefused, QStringLiteral("The statement holds a NUL character and was not sent."));
        return false;
    }
    field = CubeSQLProtocol::StatementField(sql);
    return true;
}

bool CubeSQLServer::Send(quint8 command, quint8 selector, const QList<QByteArray>& fields, quint8 flag3, quint16 reserved1)
{
    if (!m_connection) {
        SetError(ErrorNotConnected, QStringLiteral("Not connected to a cubeSQL server."));
        return false;
    }
    CubeSQLProtocol::Request request;
    request.command = command;
    request.selector = selector;
    request.flag3 = flag3;
    request.reserved1 = reserved1;
    // The server is told TimeoutSeconds, while the waiting below goes by QueryTimeoutMs.
    request.timeoutSeconds = quint32(qMax(0, TimeoutSeconds));
    request.fields = fields;
    const QByteArray bytes = CubeSQLProtocol::EncodeRequest(request);

    QTcpSocket& socket = m_connection->socket;
    // The socket takes the bytes into its own buffer here; the loop below waits until they have
    // gone out.
    if (socket.write(bytes) != bytes.size()) {
        // The text is made before Drop runs, which deletes the socket it is read from; `socket`
        // must not be used after that.
        Drop(ErrorWrite, QStringLiteral("Could not send to the cubeSQL server (%1).").arg(socket.errorString()));
        return false;
    }
    QDeadlineTimer deadline(QueryTimeoutMs());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired())
                Drop(ErrorTimeout, QStringLiteral("The cubeSQL server did not take the request in time."));
            else
                Drop(ErrorWrite, QStringLiteral("Could not send to the cubeSQL server (%1).").arg(socket.errorString()));
            return false;
        }
    }
    return true;
}

// Reads exactly `count` bytes; 0 succeeds at once with `out` empty. It uses m_connection untested,
// so it must follow a successful Send.
bool CubeSQLServer::ReadBytes(qsizetype count, QByteArray& out, int timeoutMs)
{
    QTcpSocket& socket = m_connection->socket;
    // One deadline for the whole count: bytes that arrive do not extend it.
    QDeadlineTimer deadline(timeoutMs);
    out.clear();
    // Nothing is reserved ahead: the buffer grows with the bytes that actually arrive.
    while (out.size() < count) {
        // Buffered bytes are taken before the state is looked at, so an answer that came just
        // before the server closed is still read.
        if (socket.bytesAvailable() > 0) {
            out.append(socket.read(count - out.size()));
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            Drop(ErrorConnectionLost, QStringLiteral("The connection to the cubeSQL server was lost."));
            return false;
        }
        // A failed wait alone does not end the reading: bytes may have come all the same. Only a
        // passed deadline or a lost connection does; otherwise the loop goes round again.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (socket.bytesAvailable() > 0)
                continue;
            if (deadline.hasExpired()) {
                Drop(ErrorTimeout, QStringLiteral("The cubeSQL server did not answer in time."));
                return false;
            }
            if (socket.state() != QAbstractSocket::ConnectedState) {
                Drop(ErrorConnectionLost, QStringLiteral("The connection to the cubeSQL server was lost."));
                return false;
            }
        }
    }
    return true;
}

// True means only that a packet was read whole: the caller still has to look at errorCode. Header
// and body each get the full timeout.
bool CubeSQLServer::ReadReply(Reply& reply, int timeoutMs)
{
    QByteArray header;
    if (!ReadBytes(CubeSQLProtocol::HeaderSize, header, timeoutMs))
        return false;
    const auto decoded = CubeSQLProtocol::DecodeReplyHeader(header);
    if (!decoded) {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server's answer has a wrong signature."));
        return false;
    }
    reply.header = *decoded;
    // Checked before the body is read, so an oversized one is not gathered in memory first.
    if (reply.header.packetSize > MaxPacket) {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server announced an answer too large to read."));
        return false;
    }
    if (!ReadBytes(qsizetype(reply.header.packetSize), reply.body, timeoutMs))
        return false;
    if (reply.header.errorCode != 0)
        return true;   // end marker or error text: never compressed
    if (reply.header.encrypted != 0) {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server sent an encrypted answer; only clear connections are supported."));
        return false;
    }
    if (reply.header.flag1 & CubeSQLProtocol::ServerCompressedPacket) {
        // For 100 bytes received, up to 100 * 1032 + 64 = 103264 expanded bytes are accepted; the
        // 64 leaves room for very small answers.
        if (reply.header.expandedSize > MaxPacket
            || quint64(reply.header.expandedSize) > quint64(reply.body.size()) * MaxInflation + 64) {
            Drop(ErrorProtocol, QStringLiteral("The cubeSQL server announced an answer too large to read."));
            return false;
        }
        auto inflated = CubeSQLProtocol::Inflate(reply.body, reply.header.expandedSize);
        if (!inflated) {
            Drop(ErrorCompression, QStringLiteral("A compressed answer of the cubeSQL server could not be read."));
            return false;
        }
        reply.body = std::move(*inflated);
    }
    return true;
}

bool CubeSQLServer::ExpectDone(int timeoutMs)
{
    Reply reply;
    if (!ReadReply(reply, timeoutMs))
        return false;
    // An end marker counts as done here, not as an error.
    if (reply.header.errorCode != 0 && reply.header.errorCode != CubeSQLProtocol::EndChunk) {
        ServerError(reply.header.errorCode, reply.body);
        return false;
    }
    return true;
}

bool CubeSQLServer::ReadPieces(CubeSQLCursor& cursor, const PieceTaker& piece)
{
    const auto damaged = [&] {
        Drop(ErrorProtocol, QStringLiteral("The cubeSQL server sent a damaged result: %1").arg(cursor.Problem()));
        return false;
    };
    Reply reply;
    if (!ReadReply(reply, QueryTimeoutMs()))
        return false;
    if (reply.header.errorCode == CubeSQLProtocol::EndChunk) {
        // The packet was read whole and nothing of it is left in the stream, so the connection is
        // kept. The same holds for an error code below, but not for a damaged result.
        SetError(ErrorProtocol, QStringLiteral("The cubeSQL server ended a result it had not begun."));
        return false;
    }
    if (reply.header.errorCode != 0) {
        ServerError(reply.header.errorCode, reply.body);
        return false;
    }
    if (!cursor.ReadFirst(reply.body, reply.header.rows, reply.header.cols, reply.header.flag1))
        return damaged();
    // A chunked result: acknowledge each piece, stop at the end marker (or at a piece no longer
    // marked partial). Pieces that come after the reader wanted no more are read, not decoded.
    bool partial = (reply.header.flag1 & CubeSQLProtocol::ServerPartialPacket) != 0;
    // The first piece is handed over even when it has no rows.
    bool wanted = piece(cursor, !partial);
    while (partial) {
        // Send fails, with its reason, when the reader closed the connection meanwhile.
        if (!Send(CubeSQLProtocol::CommandChunk, CubeSQLProtocol::SelectorChunkOk, {}))
            return false;
        if (!ReadReply(reply, QueryTimeoutMs()))
            return false;
        if (reply.header.errorCode == CubeSQLProtocol::EndChunk)
            break;
        if (reply.header.errorCode != 0) {
            ServerError(reply.header.errorCode, reply.body);
            return false;
        }
        // Unwanted pieces are still acknowledged and read, or the next statement would find them
        // in place of its own reply.
        if (wanted) {
            if (!cursor.ReadChunk(reply.body, reply.header.rows))
                return damaged();
            // Passed as false even for the last chunk, since the pieces before it were handed over
            // separately.
            wanted = piece(cursor, false);
        }
        partial = (reply.header.flag1 & CubeSQLProtocol::ServerPartialPacket) != 0;
    }
    return true;
}

void CubeSQLServer::ServerError(quint16 code, const QByteArray& body)
{
    QByteArray text = body;
    // The text may come with closing NULs, which would otherwise become part of the message. If
    // nothing is left, the message names the code instead.
    while (text.endsWith('\0'))
        text.chop(1);
    QString message = QString::fromUtf8(text);
    if (message.isEmpty())
        message = QStringLiteral("The cubeSQL server reported error %1.").arg(code);
    SetError(code, message);
}

void CubeSQLServer::Drop(qint64 code, const QString& message)
{
    // After a broken exchange the stream cannot be trusted: the connection ends.
    SetError(code, message);
    // Unlike Close, this sends no closing request and waits for nothing. References into the
    // connection are dead afterwards.
    if (m_connection) {
        m_connection->socket.abort();
        delete m_connection;
        m_connection = nullptr;
    }
}

bool CubeSQLServer::Error() const { return m_error; }
qint64 CubeSQLServer::ErrorCode() const { return m_errorCode; }
QString CubeSQLServer::ErrorMessage() const { return m_errorMessage; }

void CubeSQLServer::SetError(qint64 code, const QString& message)
{
    // There is room for one error only: a later one replaces it, which is why ClosePrepared saves
    // and restores it.
    m_error = true;
    m_errorCode = code;
    m_errorMessage = message;
}

void CubeSQLServer::ClearError()
{
    m_error = false;
    m_errorCode = 0;
    m_errorMessage.clear();
}
