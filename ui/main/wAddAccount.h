#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class DBAccounts;
class OKCancel;

// The sheet that adds an account, a category or a bank account, or modifies an account.
// Mode letters: "A" account, "C" category, "B" bank account, "M" modify.
class wAddAccount : public QDialog
{
    Q_OBJECT

public:
    // The one sheet: the open one, or a new one.
    static wAddAccount* Instance();
    // The open sheet, or none.
    static wAddAccount* Existing();

    ~wAddAccount() override;

    QString wType;
    QString actid;
    qint64 actKey = -1;   // when not -1, the account to load, whatever its id
    std::unique_ptr<DBAccounts> iAct;

    QLabel* lblAdd = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtDescription = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtAccountID = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* puType = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtOpBal = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    OKCancel* btnOKCancel = nullptr;

    // Fills the sheet for the mode and the account, shows it modally within parent and
    // returns when it has closed; the sheet is then gone.
    void ShowWindow(QWidget* parent, const QString& type, const QString& acctID);
    // The same for the account of that key, which need not have an id yet.
    void ShowWindowForKey(QWidget* parent, const QString& type, qint64 key);
    void Setup();

    void txtName_TextChange();
    void txtDescription_TextChange();
    void txtAccountID_TextChange();
    void puType_Change();
    void txtOpBal_TextChange();
    void txtNotes_TextChange();
    void btnOKCancel_OKClick();
    void btnOKCancel_CancelClick();

    // An opening balance as typed: blanks, separators and currency signs are dropped and an
    // amount in parentheses is negative; an empty text is 0; none when nothing readable is left.
    static std::optional<Currency> ReadAmount(const QString& text);

    static const QString kAmountMessage;
    static const QString kIDExistsMessage;

private:
    wAddAccount();
    void CreateControls();
    bool IDTaken(const QString& accountID) const;

    static QPointer<wAddAccount> instance;
};
