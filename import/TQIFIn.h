#pragma once

#include "core/Currency.h"
#include "core/LargeLists.h"
#include "import/RecordIterator.h"
#include "import/StatementText.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads one QIF statement file: a type line ("!Type:Bank"; without one a bank statement
// is assumed), then records of field lines closed by "^"; a "^" that closes no field line
// makes no record. Only the statement of one bank account is read: a file with a section
// of another kind ("!Type:Invst", "!Type:Cat", …), with two statements or with a list of
// several accounts without "!Option:AutoSwitch" is refused whole, and told as a whole book
// when it holds lists and several accounts' statements, as investments when it holds lists
// and investment accounts and no other account (an export of prices). An "!Account" block (a list of
// accounts under "!Option:AutoSwitch") and option lines are read as no record, but a date,
// an amount, a payee or a memo in the block is a record's and refuses the file; a record
// after an "!Account" block belongs to a statement only when a "!Type:" line stands
// between them, else the file is refused. Amounts are read whole. Of the fields it reads
// the date "D" (day first), the payee "P", the amount "T" and the memo "M"; "£" is removed
// from every line. QIF names no charset: each line is read as UTF-8 when its bytes are UTF-8,
// and as code page 1252 when they are not. QIF carries no identifier, so every record gets
// a key made from its date, amount and payee.
// Opens no database, no widget and no message: a read that fails says why (Error,
// ErrorMessage, and ErrorLine where one line is at fault) and holds no records.
//
// Usage: TQIFIn reader; reader.FileName(path); if (!reader.Error()) use FinancialTrans.
class TQIFIn
{
public:
    struct TFinTran
    {
        QString ACCTID;     // the reader's AcctID, whole
        QString FITID;      // the made key, whole
        QString TRNTYPE;    // always empty
        QDate DTPOSTED;     // null when the record has no "D" line
        QString REFNUM;     // always empty
        QString PAYEE;      // at most 119 characters and 120 bytes
        Currency TRNAMT;
        QString MEMO;       // at most 59 characters and 60 bytes
    };

    // The records read, kept compactly: a line's date, amount and key parts side by side,
    // its payee once for every line that names it and its memo in one block of texts (UTF-8).
    // A record is built when it is asked for, so a long statement takes little room and
    // reading it allocates no text per line, nor per payee.
    class Records : public RecordList<Records, TFinTran>
    {
    public:
        Records();
        qsizetype size() const { return qsizetype(m_data->lines.size()); }
        TFinTran at(qsizetype i) const;

    private:
        friend class TQIFIn;
        struct Line
        {
            QDate date;
            Currency amount;
            qint64 memoAt = 0;
            qint32 memoLength = 0;
            qint32 payee = 0;        // its place in `payees`
            quint32 digest = 0;      // of the payee, for the made key
            qint32 n = 0;            // the count of the made key
        };
        // A payee's bytes in the block of texts, and its digest for the made key.
        struct Payee
        {
            qint64 at = 0;
            qint32 length = 0;
            quint32 digest = 0;
        };
        struct Data
        {
            std::vector<Line, LargeLists::Allocator<Line>> lines;
            std::vector<Payee, LargeLists::Allocator<Payee>> payees;
            std::vector<char, LargeLists::Allocator<char>> texts;   // payees and memos, UTF-8
            QString account;
        };
        std::shared_ptr<Data> m_data;
    };

    Records FinancialTrans;
    // The statement's type as its "!Type:" line names it ("Bank", "CCard", …); "Bank" for
    // a file without one; empty before a read.
    QString FileType;

    QString FileName() const { return mFileName; }
    // Empties the reader and reads the file.
    void FileName(const QString& path);
    // Reads a statement already in memory (the bytes of a file).
    void ReadText(QByteArray bytes);

    QString AcctID() const { return mAcctID; }
    // Also rewrites ACCTID of every record already read.
    void AcctID(const QString& id);

    bool Error() const { return !mError.isEmpty(); }
    QString ErrorMessage() const { return mError; }
    // The line of the file the read failed on (from 1); 0 when the failure is the whole
    // file's (it cannot be opened, it is no QIF statement, the read was cancelled).
    qint64 ErrorLine() const { return mErrorLine; }

    // Called now and then with the bytes read so far and their number; false cancels the read.
    std::function<bool(qint64 done, qint64 total)> Progress;

    // A "D" value: day, month (one or two digits each, blanks before them allowed) and
    // year (four digits, or two read by FullYear), separated by "/", "-", "." or "'".
    // Null when it is no calendar date.
    static QDate ReadDate(QStringView value);
    // A two-digit year in this century, or in the last when that would put it more than
    // 20 years after today's year.
    static int FullYear(int twoDigits);

private:
    void Reset();
    void Fail(QString reason, qint64 line = 0);
    void DoIt(QByteArrayView text);

    QString mFileName;
    QString mAcctID;
    QString mError;
    qint64 mErrorLine = 0;
};

Q_DECLARE_TYPEINFO(TQIFIn::TFinTran, Q_RELOCATABLE_TYPE);
