#pragma once

#include <QDialog>
#include <QString>

class OKCancel;
class QComboBox;
class QLabel;

// The year-end sheet "Profit & Loss": offers the years whose profit or loss is not
// zero and posts the chosen year's result to the accrued profit-and-loss account
// against the profit-and-loss account, dated on the year's last day, as one entry.
class wDoPandL : public QDialog
{
    Q_OBJECT

public:
    explicit wDoPandL(QWidget* parent = nullptr);
    ~wDoPandL() override;

    // The open sheet, created when none is open; a closed sheet is never handed out again.
    static wDoPandL* Instance();

    OKCancel* btnOKCanc() const { return m_btnOKCanc; }
    QLabel* Label1() const { return m_Label1; }
    QComboBox* puYear() const { return m_puYear; }
    QLabel* Label2() const { return m_Label2; }
    QLabel* lblAPL() const { return m_lblAPL; }
    QLabel* lblPL() const { return m_lblPL; }
    QLabel* Label5() const { return m_Label5; }

    void btnOKCanc_CancelClick();
    // Posts the chosen year and closes; a refusal or a failed posting keeps the sheet open.
    void btnOKCanc_OKClick();
    // Fills the sheet and shows it modally within `parent`; returns when it has closed.
    void ShowMe(QWidget* parent);

    // Shows the two accounts, rebuilds the table of years and offers every year
    // with a profit or loss, the oldest first and selected.
    void Update();

private:
    // False when nothing could be posted and the sheet should stay open.
    bool UpdatePandL();
    // True when the two accounts can close a year; otherwise a message names the account.
    bool AccountsCanClose() const;

    QLabel* m_Label1 = nullptr;
    QLabel* m_lblAPL = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_lblPL = nullptr;
    QLabel* m_Label5 = nullptr;
    QComboBox* m_puYear = nullptr;
    OKCancel* m_btnOKCanc = nullptr;
};
