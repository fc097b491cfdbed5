#pragma once

#include <QDialog>

class OKCancel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The sheet of one simple bank entry: an amount between a bank account and a posting
// account; "Debit" (ticked at first) takes the money out of the bank account.
class wAddBankTransaction : public QDialog
{
    Q_OBJECT

public:
    explicit wAddBankTransaction(QWidget* parent = nullptr);

    // The open sheet, or a new one when none is open.
    static wAddBankTransaction* Instance();

    QLabel* Label1() const { return m_Label1; }
    QDateEdit* trDate() const { return m_trDate; }
    QComboBox* puBank() const { return m_puBank; }
    QComboBox* puPost() const { return m_puPost; }
    QLineEdit* txtPayee() const { return m_txtPayee; }
    QLineEdit* txtRef() const { return m_txtRef; }
    QLineEdit* txtAmt() const { return m_txtAmt; }
    QCheckBox* cbDebit() const { return m_cbDebit; }
    OKCancel* btnOKCancel() const { return m_btnOKCancel; }

    void btnOKCancel_CancelClick();
    void btnOKCancel_OKClick();
    // Fills the sheet and shows it modally within `parent`; returns when it has closed.
    void ShowWindow(QWidget* parent);
    // Today's date and both account lists refilled, nothing chosen.
    void Update();
    bool Finished() const { return m_finished; }

private:
    QLabel* m_Label1 = nullptr;
    QDateEdit* m_trDate = nullptr;
    QComboBox* m_puBank = nullptr;
    QComboBox* m_puPost = nullptr;
    QLineEdit* m_txtPayee = nullptr;
    QLineEdit* m_txtRef = nullptr;
    QLineEdit* m_txtAmt = nullptr;
    QCheckBox* m_cbDebit = nullptr;
    OKCancel* m_btnOKCancel = nullptr;
    bool m_finished = false;
};
