#pragma once

#include "db/RecordSet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class KeptBook;

// One row of a query as the engine steps it, read in place in the type the reader asks
// for; it is valid only inside the call that hands it over. Columns count from 0.
class RowValues
{
public:
    virtual ~RowValues() = default;

    virtual int ColumnIndex(QLatin1StringView name) const = 0;   // -1 when absent; any letter case
    virtual bool IsNull(int column) const = 0;
    virtual qint64 Integer(int column) const = 0;
    virtual Currency Amount(int column) const = 0;
    // The amount with its sign, told also beyond the range (from the text the engine gives).
    SignedAmount AmountWithSign(int column) const;
    virtual QDate Date(int column) const = 0;   // null when empty or unreadable
    virtual QString Text(int column) const = 0;
    // The text as UTF-8, valid until the next row: equal bytes need no new string.
    virtual QByteArrayView Utf8(int column) const = 0;
    // How many rows the whole answer holds, when the engine knows before they are read; -1 otherwise.
    virtual int RowsKnown() const { return -1; }

    // A value as the engine's own sums (Total) add it: a double where the engine adds doubles
    // (SQLite's REAL), else the decimal text it holds (PostgreSQL's numeric); nothing for a
    // null, which a sum leaves out. A decimal that is an amount exactly, no digit let go, may come
    // with that amount, as Amount reads it: most are, and their text need not be read again.
    struct Term
    {
        enum class Kind { None, Binary, Decimal };
        Kind kind = Kind::None;
        double binary = 0;
        QByteArrayView decimal;   // valid as Utf8's
        std::optional<Currency> amount;
    };
    virtual Term SumTerm(int column) const;
};

// The one interface through which every statement reaches the open database.
// Values are always bound: a "?" in the text takes the next value of the list,
// in order (QString, qint64, double, Currency, QDate, QDateTime, or a null QVariant).
class imDBInterface
{
public:
    virtual ~imDBInterface() = default;

    virtual void Close() = 0;
    virtual bool Connect() = 0;
    virtual bool Error() const = 0;
    virtual qint64 ErrorCode() const = 0;
    virtual QString ErrorMessage() const = 0;
    virtual qint64 LastInsertID(const QString& tableName) = 0;
    // The value of last_insert_rowid() on this connection (on PostgreSQL the schema's
    // function of that name), read the cheapest way the engine allows; 0 when unread.
    virtual qint64 LastRowID() = 0;
    // Plain text; may hold several statements separated by semicolons (schema scripts).
    virtual void SQLExecute(const QString& sql) = 0;
    // One statement with bound values.
    virtual void SQLExecute(const QString& sql, const QVariantList& values) = 0;
    // Exactly one statement; none (nullptr) when it fails.
    virtual RecordSetPtr SQLSelect(const QString& sql) = 0;
    virtual RecordSetPtr SQLSelect(const QString& sql, const QVariantList& values) = 0;
    // Exactly one statement, its rows handed to `take` one by one as they are read, with no
    // record set built; `take` returns false to stop. False when the statement fails.
    using RowTaker = std::function<bool(const RowValues&)>;
    virtual bool SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take) = 0;
    // The same for a statement whose rows may be very many (every parked line, say): an engine
    // that would hold the whole answer before handing over its first row reads it a piece at a
    // time, so that what the read holds stays the size of a piece. `take` sends no statement of
    // its own meanwhile (a server may still be sending the rows: it is refused there), and rows
    // handed over before a failure are the caller's to let go.
    virtual bool SQLEachLong(const QString& sql, const QVariantList& values, const RowTaker& take) = 0;
    // The same for a statement whose last two values bound a whole-number key that no two of its
    // rows share, from above the first up to the second ("key > ? AND key <= ?"): an engine may
    // read it a range of keys at a time, every range in one view of the book, so that a piece
    // holds no more rows than its range has keys. The rows come in no order.
    virtual bool SQLEachByKey(const QString& sql, const QVariantList& values, const RowTaker& take) = 0;
    // A statement whose answer nobody waits for and that may take a while (a fold of the counts
    // of movements), outside any transaction: sent on this connection where the engine can take
    // its answer later, so that the caller goes on at once and the connection's next statement
    // waits for it first; else run here. Nobody hears how it went.
    virtual void SQLExecuteBeside(const QString& sql) = 0;
    virtual QString GetLastErrorMsg() const = 0;
    virtual bool IsConnected() const = 0;
    virtual QString GetTypeName() const = 0;

    // Whether the connection is inside a transaction, as far as the engine can tell.
    enum class TransactionState { None, Open, Unknown };
    virtual TransactionState InTransaction() const = 0;
    // True when a COMMIT this engine reports failed wrote nothing, whether or not its transaction
    // is still open; false when the engine may have committed and then failed to report it.
    virtual bool FailedCommitWritesNothing() const = 0;
    // True when the book's dates are texts that the engine compares by their bytes alone (a
    // column of one text type in the bytes' own order): the program, comparing the bytes it
    // reads, judges a date as the engine's statements judge it.
    virtual bool DatesCompareAsBytes() const { return false; }
    // Ends the transaction open on the connection, if any, without writing it; true when none is
    // left open. When it cannot be ended now (a ROLLBACK refused room), the engine owes the
    // rollback: each later statement tries it first and is refused while it fails, so that no
    // later COMMIT writes what was given up. The error of the statement before it stays the one
    // told. Never throws.
    virtual bool RollBackOpen() = 0;

    // How many rows the last insert, update or delete sent by SQLExecute changed (the rows its
    // triggers changed left out); -1 when it failed or cannot be told. A write that takes a row
    // proves by it that the row was there to take. An engine may ask its server.
    virtual qint64 RowsChanged() = 0;

    // The statement that begins a transaction of the program's, every one of which writes. An
    // engine whose transaction would take the book's write lock only at its first write (SQLite)
    // takes it here, so that nothing another connection commits falls between the transaction's
    // reads and its writes.
    virtual QString BeginWriting() const { return QStringLiteral("BEGIN TRANSACTION"); }
    // What ends a SELECT that takes the rows it reads for the open transaction's writes: another
    // connection's write of them waits until the transaction ends, and rows another open
    // transaction holds are passed over at once, never waited for. Empty where the transaction
    // holds the whole book from its beginning, or the engine has no rows of its own to lock.
    virtual QString TakesRows() const { return QString(); }
    // Takes, for the open transaction, the turn of the statement lines of one account (its id as
    // DBModule::CaselessID folds it): another connection's transaction that asks for the same turn
    // is refused it until this one ends. True when taken, or where the transaction holds the whole
    // book already; false at once when another holds it, or with Error when the statement failed.
    virtual bool TakeAccountTurn(const QString& caselessAccount)
    {
        Q_UNUSED(caselessAccount);
        return true;
    }

    // The error code of a statement that was not run, or given up, because another user's work
    // held what it needed and the wait for it ended (the user closed the note, or its bound
    // passed); its message says so in words a bookkeeper reads, the engine's own after them.
    static constexpr qint64 kLockNotTaken = -3;
    bool LockNotTaken() const { return Error() && ErrorCode() == kLockNotTaken; }

    // The error code of a statement that failed, or was not sent, because the connection to the
    // database server is gone; its message says so in words a bookkeeper reads, the engine's own
    // after them.
    static constexpr qint64 kConnectionLost = -2;
    bool ConnectionLost() const { return Error() && ErrorCode() == kConnectionLost; }
    // True when the last statement failed because a lock that another connection holds was not
    // granted within the bound the connection set for its waits (PostgreSQL's lock_timeout): the
    // transaction it ran in has failed, and the same work may be tried again once it is ended.
    virtual bool LockRefused() const { return false; }
    // True for an engine on a server once it has connected: a connection found gone is made again,
    // with the settings it was made with, before the next statement (until Close).
    virtual bool Reconnects() const { return false; }
    // Each connection an engine makes gets the next number, the first 1. A reader that keeps what
    // it read compares it: a connection made again may find a book that others changed meanwhile.
    quint64 ConnectionNumber() const { return m_connection; }
    // True the first time it is asked while the connection numbered now is lost, and then not
    // again until another is made: a page tells the loss once, not at every read after it.
    bool FirstToTellLoss();
    // Whether a connection other than this one may have written the parked lines (ImpTrans)
    // since `mark` was taken; `mark` is taken anew, as of now, either way. A page that keeps
    // what it read of the parked lines takes a mark before it reads them and asks later
    // whether its rows may still be the book's. An empty mark is none taken. "No" is told only
    // where the engine knows: an error, a connection made anew since the mark, or an engine
    // that cannot tell answers "may have", and the page reads again.
    virtual bool ParkedLinesWrittenElsewhere(QByteArray& mark) = 0;

    // What the pages keep of this database's movements between their reads (the account lists'
    // balances, the ledgers'), made at the first ask: it lives and dies with the connection, so
    // another book never answers for it.
    KeptBook& Kept();

protected:
    // A connection was made: it gets the next number.
    void NumberConnection() { ++m_connection; }

private:
    std::shared_ptr<KeptBook> m_kept;
    quint64 m_connection = 0;
    quint64 m_lossTold = 0;   // the number of the connection whose loss was told
};
