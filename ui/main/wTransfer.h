#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that moves an amount from one account to another as two movements of
// opposite sign without a transaction header.
class wTransfer : public QDialog
{
    Q_OBJECT

public:
    explicit wTransfer(QWidget* parent = nullptr);
    ~wTransfer() override;

    // The open sheet, or nullptr when none is open.
    static wTransfer* Instance();

    QLabel* Label1() const { return m_Label1; }
    QLabel* Label2() const { return m_Label2; }
    QComboBox* puAcc() const { return m_puAcc; }
    QLineEdit* txtAmt() const { return m_txtAmt; }
    QLabel* lblAccount() const { return m_lblAccount; }
    QLabel* Label4() const { return m_Label4; }
    QLabel* Label5() const { return m_Label5; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnOK() const { return m_btnOK; }
    QDateEdit* tDate() const { return m_tDate; }
    QLabel* Label6() const { return m_Label6; }

    void btnCancel_Action();
    void btnOK_Action();
    void tDate_Open();

    // Fills a new sheet for the from-account and shows it modally within `parent`;
    // returns when the sheet has closed.
    static void ShowWindow(QWidget* parent, const QString& acctID);
    // The filling part of ShowWindow, without showing the sheet.
    void Fill(const QString& acctID);

    QString acid;   // the from-account

private:
    // Writes both movements in one database transaction; false leaves the books unchanged.
    bool SaveTransfer(const QDate& date, const QString& toAccount, Currency amount);

    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QComboBox* m_puAcc = nullptr;
    QLineEdit* m_txtAmt = nullptr;
    QLabel* m_lblAccount = nullptr;
    QLabel* m_Label4 = nullptr;
    QLabel* m_Label5 = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnOK = nullptr;
    QDateEdit* m_tDate = nullptr;
    QLabel* m_Label6 = nullptr;
};
