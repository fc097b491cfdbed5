#pragma once

#include "support/PdfReader.h"
#include "core/Currency.h"
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/TestMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A small SQLite book for the printed reports, with its own copies of the named
// queries and of the print layouts, so that a test may remove or change one.
// Every print goes through the dialog recorder into a PDF file of the temporary folder.
class PrintBook : public AppTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    void AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal = "0");
    // A transaction header; its key.
    qint64 AddHeader(const QString& origin, const QDate& posted, const char* amount);
    // The same with the date text stored as given (a time of day kept).
    qint64 AddHeader(const QString& origin, const QString& posted, const char* amount);
    // A movement of the header (0 for none, as a transfer); the date text is stored as given.
    qint64 AddLeg(qint64 header, const QString& acctID, const QString& posted, const char* amount,
                  const QString& payee = QString(), const QString& type = QStringLiteral("BANK"),
                  const QString& ref = QString());
    qint64 AddLeg(qint64 header, const QString& acctID, const QDate& posted, const char* amount,
                  const QString& payee = QString(), const QString& type = QStringLiteral("BANK"),
                  const QString& ref = QString());

    // The PDF file the next print writes.
    QString NextPdf(const QString& name);
    void WriteQuery(const QString& name, const QString& sql);
    void RemoveQuery(const QString& name);
    void WriteLayout(const QString& name, const QByteArray& text);
    // The layout file's text as the test's copy holds it.
    QByteArray ReadLayout(const QString& name);

    // Pixels of a colour inside the box of the first word equal to text (after `after` such words).
    int ColourOfWord(const QString& pdf, int page, const QString& text, QRgb colour, int after = 0);

    std::unique_ptr<DialogRecorder> dialogs;
    QTemporaryDir files;
};
