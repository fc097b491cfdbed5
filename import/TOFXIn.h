#pragma once

#include "import/OFXLines.h"
#include "import/OFXModule.h"
#include "import/StatementText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Reads one OFX statement file, SGML (version 1) or XML (version 2), into flat lines.
// Opens no database, no widget and no message: a read that fails says why (Error,
// ErrorMessage) and holds no lines.
//
// The text is read in one forward pass: the header from the raw bytes, each text of
// the body decoded by the charset it declares, each element's value taken from its first
// occurrence within its own statement or line block. Nothing is rebuilt per
// element, so the time grows linearly with the file; each line is kept once, its
// texts in one block (OFXLines), so the lines take less room than the file.
//
// Usage: TOFXIn reader; reader.Filename(path); if (!reader.Error()) use FinancialTransactions.
class TOFXIn
{
public:
    TOFXIn();

    QString Filename() const { return fFName; }
    // Reads and parses the whole file.
    void Filename(const QString& path);
    // Parses a statement already in memory (the bytes of a file).
    void ReadText(QByteArray bytes);

    bool Error() const { return !mError.isEmpty(); }
    // Why the read failed, as a clause ("the file cannot be opened"); empty when it did not.
    QString ErrorMessage() const { return mError; }
    // The line of the file (from 1) that holds what the read failed on: the value, the tag
    // or the transaction line. 0 when the failure is the whole file's (it cannot be opened,
    // it is no OFX statement, the read was cancelled).
    qint64 ErrorLine() const { return mErrorLine; }

    // One record per line, built when asked for from the one compact copy of the lines.
    OFXLineList<OFXModule::TFinTran> FinancialTransactions;
    OFXLineList<OFXModule::TTransaction> Transactions;
    QList<OFXModule::OFXBankHeaderRec> BankStatement;
    QList<OFXModule::OFXBankHeaderRec> CCStatement;
    OFXModule::OFXHeaderRec Header;
    // How the body's texts were decoded: as UTF-8 text by text, or in the code page it declares.
    StatementText::Codec BodyCodec = StatementText::Codec::Utf8;

    // The index of the last entry (-1 when there is none).
    qint64 NumBankStatements() const { return BankStatement.size() - 1; }
    qint64 NumTransactions() const { return Transactions.size() - 1; }
    qint64 NumCreditCardStatements() const { return CCStatement.size() - 1; }
    // Lines of statement s, counted from 1; 0 for a statement that does not exist.
    qint64 NumBankTransByStatement(qint64 s) const;
    qint64 NumCCTransByStatement(qint64 s) const;

    // Called now and then while reading with the bytes read so far and the body's size;
    // returning false cancels the read, which then fails.
    std::function<bool(qint64 done, qint64 total)> Progress;

    // The element readers over a normalised text. A CDATA section in a value is text:
    // its contents are the value's, as written. Tags are found without regard to
    // letter case, brackets included ("NAME" never matches "<EXTDNAME>"), at their
    // first occurrence. GetString, GetNumber and GetDate cut the element they read out
    // of the text, with a closing tag that directly follows its value.
    static QString GetSection(const QString& text, const QString& tag);
    static QString GetString(QString& text, const QString& tag);      // the value as written
    static Currency GetNumber(QString& text, const QString& tag);     // read whole; 0 for none or unreadable
    static QDate GetDate(QString& text, const QString& tag);
    // The first eight digits as year, month and day; null when they are missing or no calendar date.
    static QDate OFXDateOut(const QString& text);

private:
    void Reset();
    void Fail(QString reason);
    qint64 LinesOfStatement(bool card, qint64 s, qint64 statements) const;

    QString fFName;
    std::shared_ptr<OFXLines> m_lines;
    QString mError;
    qint64 mErrorLine = 0;
};
