/*
 * Stands between a PostgreSQL client and its server and passes the bytes on while reading the
 * messages in them. The constructor opens the listening socket and starts a thread in Serve, which
 * hands one client at a time to Relay; there the client's bytes go through Read and Note, the
 * server's through Answered. The counters are atomic and the list of runs has a mutex, since the
 * test reads them while the thread writes; the state of the streams belongs to the thread alone.
 * Counts and runs add up over all connections.
 */
#include "support/PgRoundTrips.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The codes of the untyped requests a client may send before its startup message.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// One send may take only part of the data, so it goes on until all is gone. MSG_NOSIGNAL makes a
// closed peer an error here instead of a SIGPIPE that would end the test program.
bool SendAll(int socket, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

int ConnectTo(const QByteArray& host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    // A name may stand for several addresses, IPv6 and IPv4; they are tried in turn until one
    // accepts.
    for (addrinfo* a = found; a && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (socket >= 0 && ::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(socket);
            // Back to -1, so that the loop goes on to the next address and a failure of the last
            // one is returned as such.
            socket = -1;
        }
    }
    ::freeaddrinfo(found);
    return socket;
}

} // namespace

PgRoundTrips::PgRoundTrips(const QString& serverHost, quint16 serverPort)
    : m_host(serverHost.toUtf8()), m_serverPort(serverPort)
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `address` is still 0, which lets the system choose a free one; getsockname then
    // tells which.
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, when the sockets and the port are set, as the thread uses them without a lock.
    m_thread = std::thread([this] { Serve(); });
}

PgRoundTrips::~PgRoundTrips()
{
    // The flag is set before the wake byte, and the thread joined before the descriptors it polls
    // are closed.
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    for (int end : m_wake) {
        if (end >= 0)
            ::close(end);
    }
}

void PgRoundTrips::Serve()
{
    while (!m_stop) {
        pollfd waits[] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // The wake byte is never read out, so it stays visible to each later poll: a stop noticed
        // in Relay is noticed here as well.
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
            return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Relay(client);
        ::close(client);
    }
}

void PgRoundTrips::Relay(int client)
{
    const int server = ConnectTo(m_host, m_serverPort);
    if (server < 0)
        return;
    // What is left of the last connection must go: half a message or an old statement name would
    // make the new stream be misread.
    m_pending.clear();
    m_started = false;
    m_prepared.clear();
    m_answerHead.clear();
    m_answerLeft = 0;
    char buffer[65536];
    while (!m_stop) {
        pollfd waits[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0 || (waits[2].revents & POLLIN))
            break;
        // A hang-up or an error is also answered with recv, whose result of 0 or less then ends
        // the relay.
        if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            QByteArray forward;
            QByteArray answer;
            Read(buffer, got, forward, answer);
            if (!SendAll(client, answer.constData(), answer.size()) || !SendAll(server, forward.constData(), forward.size()))
                break;
        }
        if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            Answered(buffer, got);
            if (!SendAll(client, buffer, got))
                break;
        }
    }
    ::close(server);
}

void PgRoundTrips::Answered(const char* data, qsizetype size)
{
    // Every message of the server carries a type byte and a length: only the heads are read, the
    // bodies passed over where they stand.
    for (qsizetype at = 0; at < size;) {
        if (m_answerLeft > 0) {
            const qsizetype skipped = qsizetype(qMin<qint64>(m_answerLeft, size - at));
            at += skipped;
            m_answerLeft -= skipped;
            continue;
        }
        // The head is gathered byte by byte because it may be split between two reads; type and
        // length make 5 bytes.
        m_answerHead.append(data[at++]);
        if (m_answerHead.size() < 5)
            continue;
        if (m_answerHead.at(0) == 'D')
            ++m_rows;
        // The length counts its own 4 bytes but not the type byte: a row message of length 20
        // leaves 16 bytes to pass over.
        m_answerLeft = qint64(qFromBigEndian<quint32>(m_answerHead.constData() + 1)) - 4;
        m_answerHead.clear();
    }
}

QList<QByteArray> PgRoundTrips::Runs() const
{
    const std::lock_guard<std::mutex> taken(m_runsTaken);
    return m_runs;
}

void PgRoundTrips::Note(const QByteArray& message)
{
    // A message's body after its type and length: texts end at a zero byte, and a message such
    // as Sync has none, so each is looked for within the message alone.
    const QByteArrayView body = QByteArrayView(message).sliced(qMin<qsizetype>(5, message.size()));
    const auto text = [&body](qsizetype from) {
        if (from >= body.size())
            return QByteArray();
        const qsizetype end = body.indexOf('\0', from);
        return body.sliced(from, (end < 0 ? body.size() : end) - from).toByteArray();
    };
    const QByteArray first = text(0);
    // Begins behind the first text's zero byte. An unnamed statement has an empty first text, so
    // its SQL is read from position 1.
    const QByteArray second = text(first.size() + 1);
    QByteArray run;
    switch (message.at(0)) {
    case 'P':   // a statement's name, then its text
        m_prepared.insert(first, second);
        return;
    case 'B':   // a portal's name, then the name of the statement it runs
        // The name stays in m_prepared after the bind, so a statement prepared once and bound
        // three times is listed three times. A name not known gives an empty text.
        run = m_prepared.value(second);
        break;
    case 'Q':
        run = first;
        break;
    default:
        return;
    }
    const std::lock_guard<std::mutex> taken(m_runsTaken);
    m_runs.append(run);
}

void PgRoundTrips::Read(const char* data, qsizetype size, QByteArray& forward, QByteArray& answer)
{
    m_pending.append(data, size);
    qsizetype at = 0;
    for (;;) {
        // Before the startup message a message is its length and its body; after it, a type
        // byte comes first.
        const qsizetype head = m_started ? 1 : 0;
        // Too few bytes for the head: they wait in m_pending for the next read.
        if (m_pending.size() - at < head + 4)
            break;
        const auto length = qFromBigEndian<quint32>(m_pending.constData() + at + head);
        // The length leaves out the type byte: a Sync has length 4 and is 5 bytes whole, while a
        // startup message of length 8 is just 8.
        const qsizetype whole = head + qsizetype(length);
        if (length < 4 || m_pending.size() - at < whole)
            break;
        const QByteArray message = m_pending.mid(at, whole);
        at += whole;
        if (!m_started) {
            const quint32 code = length >= 8 ? qFromBigEndian<quint32>(message.constData() + 4) : 0;
            if (code == kSslRequest || code == kGssRequest) {
                // A single byte without a head. The request is not forwarded, so the server's
                // stream begins with an ordinary message, as Answered needs; m_started stays false
                // because the client's startup message is still to come.
                answer.append('N');
                continue;
            }
            m_started = true;
        } else {
            if (message.at(0) == 'Q' || message.at(0) == 'S')
                ++m_count;
            Note(message);
        }
        forward.append(message);
    }
    // Only whole messages are taken out; the beginning of the next one stays.
    m_pending.remove(0, at);
}
