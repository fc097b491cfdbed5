#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

// The records of the OFX statement reader. Text fields hold at most their width in
// bytes of UTF-8 (FixedText), except the identities (FITID and account ids), which
// are kept whole so that different lines or accounts never merge. Amounts are exact;
// a date is a calendar date, null when the element is missing or no calendar date.
namespace OFXModule {

// The file header; nothing in the reader's parse depends on it. Widths: 30 bytes.
struct OFXHeaderRec
{
    QString OFXHEADER;
    QString DATA;
    QString VERSION;
    QString SECURITY;
    QString ENCODING;
    QString CHARSET;
    QString COMPRESSION;
    QString OLDFILEUID;
    QString NEWFILEUID;
};

// The heading of one bank or credit-card statement.
struct OFXBankHeaderRec
{
    qint64 STMTNO = 0;   // index within its kind, from 0 in file order
    QString CURR;        // 30
    QString BANKID;      // whole
    QString ACCTID;      // whole
    QString ACCTTYPE;    // 30; "CCARD" for a card statement without one
    QDate DTSTART;
    QDate DTEND;
    Currency LEDGERBAL;
    QDate LEDGERDTASOF;
    Currency AVAILBAL;
    QDate AVAILDTASOF;
};

// One statement line as read.
struct TTransaction
{
    qint64 STMTNO = 0;
    QString BankOrCredit;   // "B" or "C"
    QString ACCTID;         // bank: BANKID followed by ACCTID; card: ACCTID; whole
    QString FITID;          // whole
    QString TRNTYPE;
    QDate DTPOSTED;
    Currency TRNAMT;
    QString REFNUM;
    QString SIC;
    QString PAYEEID;
    QString NAME;
    QString PAYEE;
    QString EXTDNAME;
    QString BANKACCTTO;
    QString CCACCTTO;
    QString MEMO;
    QString CURR;
    QString ORIGCURR;
};

// One line as the import run takes it.
struct TFinTran
{
    QString BankOrCredit;
    QString ACCTID;
    QString FITID;     // the line's own, or a made key when the file gave none
    QString TRNTYPE;
    QDate DTPOSTED;
    QString REFNUM;
    QString PAYEE;     // 120: name, payee and memo, trimmed, joined by single blanks
    Currency TRNAMT;
};

} // namespace OFXModule

// Every member moves by a plain copy of its bytes, so lists of records grow without copying them one by one.
Q_DECLARE_TYPEINFO(OFXModule::OFXBankHeaderRec, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(OFXModule::TTransaction, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(OFXModule::TFinTran, Q_RELOCATABLE_TYPE);
