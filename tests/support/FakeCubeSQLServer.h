#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <vector>

class QThread;

// A small cubeSQL server for tests: it speaks the clear "SQLS" protocol on
// 127.0.0.1 (a free port), keeps one SQLite file per named database in a folder,
// and serves every connection in a thread of its own, since the client blocks.
//
// It covers the clear login, EXECUTE, SELECT (chunked and compressed replies),
// prepared statements (VM_PREPARE/BIND/EXECUTE/SELECT/CLOSE), "SHOW DATABASES",
// "USE DATABASE", "CREATE DATABASE", "DROP DATABASE", "SHOW LASTROWID",
// "SHOW CHANGES", "SET …", "PING", CLOSE and error replies.
class FakeCubeSQLServer
{
public:
    // Error codes of the fake; SQL errors carry SQLite's own code.
    static constexpr int NoDatabaseSelected = 7001;
    static constexpr int DatabaseNotFound = 7002;
    static constexpr int DatabaseExists = 7003;
    static constexpr int BadDatabaseName = 7004;
    static constexpr int UnknownCommand = 7005;
    static constexpr int SeveralStatements = 7006;
    static constexpr int NotLoggedIn = 7007;
    static constexpr int LoginFailed = 7056;

    explicit FakeCubeSQLServer(const QString& folder);
    ~FakeCubeSQLServer();
    FakeCubeSQLServer(const FakeCubeSQLServer&) = delete;
    FakeCubeSQLServer& operator=(const FakeCubeSQLServer&) = delete;

    bool Start();
    // A started server of its own for a test, its databases in a new folder `folder`, and the
    // program's cubeSQL engine set to reach servers through its real client; nullptr when it did
    // not start. Its login is "admin", "admin" on 127.0.0.1 and Port().
    static std::unique_ptr<FakeCubeSQLServer> StartedIn(const QString& folder);
    void Stop();       // closes every connection
    quint16 Port() const { return m_port; }
    QString Folder() const { return m_folder; }

    // Settings; they apply to the next request of every connection.
    void SetLogin(const QString& userName, const QString& password);
    void SetChunkRows(int rows);            // results with more rows come in chunks of this many (0: never)
    void SetCompressAbove(int bytes);       // reply bodies longer than this are compressed (-1: never)
    void SetRowidColumn(bool on);           // results carry the hidden rowid column
    void SetTableNames(bool on);            // results carry their table names
    void SetOneStatementPerExecute(bool on); // refuse texts holding several statements (default on)
    // The exact statement (as sent, without its NUL) is answered with this error.
    void FailStatement(const QString& sql, int code, const QString& message);
    // The exact statement is answered with these bytes as they stand: a hostile
    // server's reply. The connection is closed after them.
    void ReplyRaw(const QString& sql, const QByteArray& bytes);
    // The exact statement is answered with these packets (made with RawReply), the first at once
    // and each next one after a chunk acknowledgement, true or not; the connection then goes on.
    void ReplyPieces(const QString& sql, const QList<QByteArray>& packets);
    // A reply header and body with every size as given, true or not.
    static QByteArray RawReply(quint32 packetSize, quint16 code, quint8 flags, quint32 expandedSize, quint32 rows,
                               quint32 cols, const QByteArray& body);

    // What the server saw.
    QStringList Statements() const;         // texts of EXECUTE, SELECT and VM_PREPARE, in order
    QList<QByteArray> BoundValues() const;  // bytes of every VM_BIND value, in order
    int ChunkAcks() const;
    int ChunkedReplies() const;
    int CompressedReplies() const;
    int RefusedLogins() const;
    int Logins() const;
    int OpenConnections() const;
    void ClearCounters();

    // Database names the server holds: the files of its folder.
    QStringList Databases() const;

private:
    friend class FakeCubeSQLSession;
    struct Settings
    {
        QString userName = QStringLiteral("admin");
        QString password = QStringLiteral("admin");
        int chunkRows = 500;
        int compressAbove = 8192;
        bool rowidColumn = false;
        bool tableNames = false;
        bool oneStatement = true;
        QList<std::pair<QString, std::pair<int, QString>>> failures;
        QList<std::pair<QString, QByteArray>> rawReplies;
        QList<std::pair<QString, QList<QByteArray>>> pieceReplies;
    };
    Settings CurrentSettings() const;
    void Record(const QString& statement);
    void RecordBound(const QByteArray& value);
    void Count(int FakeCubeSQLServer::*counter);
    void AcceptLoop(std::atomic<quint16>* port);
    void Serve(qintptr descriptor);

    QString m_folder;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable QMutex m_mutex;
    Settings m_settings;
    QStringList m_statements;
    QList<QByteArray> m_bound;
    int m_acks = 0;
    int m_chunked = 0;
    int m_compressed = 0;
    int m_refused = 0;
    int m_logins = 0;
    int m_open = 0;
    std::unique_ptr<QThread> m_acceptThread;
    std::vector<std::unique_ptr<QThread>> m_sessions;
};
