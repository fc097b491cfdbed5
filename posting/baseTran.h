#pragma once

#include "core/Currency.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

// One split transaction of the sales or expenses daybook: a Transactions header
// and its ordered AcMov lines. Built from a daybook definition (Calculate), changed
// by the caller line by line, and saved whole only when the lines sum to zero.
// A stored transaction is loaded by assigning TranID and reversed by Delete.
//
// Building: set tranDate, AcctID, GrossAmount (negated for an expense), JSONRef and
// VATBasis (both the definition's name), Originator, Payee, RefNum, TranType
// ("SALES"/"EXPENSE") and FITID; Calculate; change lines through Line/NewLine/Remove;
// SaveData. Reversing: TranID(key); Delete.
class baseTran
{
public:
    baseTran();

    QDate tranDate() const { return intTran.DtPosted; }
    void tranDate(const QDate& date) { intTran.DtPosted = date; }
    QString AcctID() const { return intTran.AcctID; }
    void AcctID(const QString& value) { intTran.AcctID = value; }
    QString JSONRef() const { return intTran.JSONRef; }
    void JSONRef(const QString& value) { intTran.JSONRef = value; }
    QString Originator() const { return intTran.Origin; }
    void Originator(const QString& value) { intTran.Origin = value; }
    Currency GrossAmount() const { return intTran.TrnAmount; }
    void GrossAmount(Currency value) { intTran.TrnAmount = value; }
    // Before Calculate: the definition's name; after it: the definition's VAT basis.
    QString VATBasis() const { return intTran.VATBasis; }
    void VATBasis(const QString& value) { intTran.VATBasis = value; }

    // The header's key: -1 while it is neither saved nor loaded.
    qint64 TranID() const { return intTran.mKey(); }
    // Loads the stored transaction of that key and copies of its movements; false
    // when no header of that key exists.
    bool TranID(qint64 key);

    QString Payee;
    QString RefNum;
    QString TranType;
    QString FITID;

    // Rebuilds the lines: primary (the gross brought to whole cents), VAT (rate not 0),
    // one per share of the definition, the last share taking the rounding residue.
    // False (with a message) when the definition cannot be used: unreadable, shares
    // not making 100 % or out of range, a VAT basis that is no known rate; only the
    // primary line is built then.
    bool Calculate();
    // Brings every line to whole cents, then saves header and lines in one database
    // transaction through EntryWriter. False, with a message, when the rounded lines do
    // not sum to zero, when no line is left after empty zero lines are dropped, when a
    // non-zero line names no existing account, or when the database refuses. The header
    // amount is that of line 0.
    bool SaveData();
    // True when the lines, each brought to whole cents as they are stored, sum to exactly zero.
    bool Balanced() const;
    qint64 NumberLines() const { return static_cast<qint64>(intActs.size()); }
    // The line itself (not a copy), or nullptr outside 0..NumberLines()-1.
    DBAcMov* Line(qint64 index);
    DBAcMov* NewLine();
    void Remove(qint64 index);
    // Reverses a loaded transaction in one database transaction: a movement of the
    // opposite amount dated today for every line, then the header is deleted. Refuses
    // (with a message) a header that does not exist, movements that could not be read
    // and lines that do not sum to zero.
    bool Delete();

private:
    bool doVAT();
    DBAcMov MakeLine(const QString& accountID, Currency amount) const;

    std::vector<std::unique_ptr<DBAcMov>> intActs;
    DBTransactions intTran;
    bool mStored = false;   // the header row exists in the database
    bool mLinesRead = false;   // the movements of the loaded header could be queried
};
