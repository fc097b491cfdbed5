#pragma once

#include "db/RecordSet.h"
#include "db/imDBInterface.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <functional>

class CubeSQLCursor;

// Our own client of a cubeSQL server. Virtual so that the engine above it can be
// exercised against a stand-in in tests.
//
// It speaks the clear (unencrypted) binary protocol, blocking: each call sends
// one request and waits for its whole answer. Codes of failures found on this
// side (never sent by a server):
//   800 invalid host or port, 802 no connection could be made, 805 not connected,
//   810 no answer in time, 820 write failed, 830 connection lost,
//   840 answer breaks the protocol, 850 compressed answer damaged,
//   870 request refused before sending (a NUL in the statement, a value that cannot be bound).
// Any other code is the server's own.
class CubeSQLServer
{
public:
    CubeSQLServer();
    virtual ~CubeSQLServer();
    CubeSQLServer(const CubeSQLServer&) = delete;
    CubeSQLServer& operator=(const CubeSQLServer&) = delete;

    QString Host;
    qint64 Port = 4430;
    QString UserName;
    QString Password;
    int TimeoutSeconds = 12;          // connecting and logging in
    int QueryTimeoutSeconds = 600;    // waiting for any later answer

    enum ClientError : qint64 {
        ErrorInvalidAddress = 800,
        ErrorNoConnection = 802,
        ErrorNotConnected = 805,
        ErrorTimeout = 810,
        ErrorWrite = 820,
        ErrorConnectionLost = 830,
        ErrorProtocol = 840,
        ErrorCompression = 850,
        ErrorRefused = 870,
    };

    virtual bool Connect();
    virtual void Close();
    virtual bool IsConnected() const;
    virtual void SQLExecute(const QString& sql);
    virtual RecordSetPtr SQLSelect(const QString& sql);
    virtual bool Error() const;
    virtual qint64 ErrorCode() const;
    virtual QString ErrorMessage() const;

    // One statement with "?" markers, the values bound by the server's prepared
    // statements (never put into the text): QString, integers, bool, double,
    // Currency (decimal text), QDate / QDateTime / QTime (ISO text), QByteArray (blob)
    // and null. An empty list sends the statement as it is.
    virtual void SQLExecute(const QString& sql, const QVariantList& values);
    virtual RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values);
    // The same select, its rows handed to `take` as each piece of the answer arrives, in order and
    // with the values SQLSelect gives, so that the read holds one piece's rows at a time. When
    // `take` wants no more, the rest of the answer is still read and dropped: the connection stays
    // in step with the server. Until the answer has ended the connection is busy with it, and a
    // statement sent from `take` is refused. False when the select fails; the rows of the pieces
    // before a failure have been handed over by then.
    virtual bool SQLEach(const QString& sql, const QVariantList& values, const imDBInterface::RowTaker& take);

    // Sends "PING;": true when the server answers.
    bool Ping();

protected:
    void SetError(qint64 code, const QString& message);
    void ClearError();

private:
    struct Reply;
    bool Login();
    // One of the two login exchanges: false, with the error set, when it failed or the server refused.
    bool LoginStep(quint8 selector, const QByteArray& field, Reply& reply);
    bool CheckReady();
    bool StatementField(const QString& sql, QByteArray& field);
    bool Send(quint8 command, quint8 selector, const QList<QByteArray>& fields,
              quint8 flag3 = 0, quint16 reserved1 = 0);
    bool ReadReply(Reply& reply, int timeoutMs);
    bool ReadBytes(qsizetype count, QByteArray& out, int timeoutMs);
    bool ExpectDone(int timeoutMs);
    // Called after each piece of a cursor answer with the cursor holding the rows read and not
    // yet taken; `whole` when that piece is the whole answer. False: no more rows are wanted.
    using PieceTaker = std::function<bool(CubeSQLCursor& cursor, bool whole)>;
    // One select, prepared when it has values, and its answer read piece by piece.
    bool Select(const QString& sql, const QVariantList& values, CubeSQLCursor& cursor, const PieceTaker& piece);
    bool ReadPieces(CubeSQLCursor& cursor, const PieceTaker& piece);
    // The whole answer of a select in one record set.
    RecordSetPtr SelectAll(const QString& sql, const QVariantList& values);
    bool Prepare(const QString& sql, const QVariantList& values);
    bool BindValue(quint16 index, const QVariant& value);
    void ClosePrepared();
    void ServerError(quint16 code, const QByteArray& body);
    void Drop(qint64 code, const QString& message);
    int QueryTimeoutMs() const;
    int LoginTimeoutMs() const;

    bool m_error = false;
    bool m_handingOver = false;   // a piece's rows are with the caller; the answer goes on after
    qint64 m_errorCode = 0;
    QString m_errorMessage;
    struct Connection;
    Connection* m_connection = nullptr;
};
