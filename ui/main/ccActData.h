#pragma once

#include <QString>
#include <QWidget>

class ControlsBar;
class ListBoxHeading;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpecialListbox;

// One account's calendar month: the balance brought forward, the month's movements
// with a running balance, and the closing balance.
class ccActData : public QWidget
{
    Q_OBJECT

public:
    explicit ccActData(QWidget* parent = nullptr);

    QLabel* Label1() const { return m_Label1; }
    QLabel* Label2() const { return m_Label2; }
    QComboBox* puMonth() const { return m_puMonth; }
    QLineEdit* txtYear() const { return m_txtYear; }
    SpecialListbox* lbDat() const { return m_lbDat; }
    ListBoxHeading* ListBoxHeading1() const { return m_ListBoxHeading1; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    QPushButton* btnPrint() const { return m_btnPrint; }

    void puMonth_Change();
    void txtYear_LostFocus();
    void btnExcel_Action();
    void btnPrint_Action();
    void Event_Open();

    // Shows the chosen month of the account `acct`; an empty id empties the list.
    void Update(const QString& acct);

    // The month, the year and the buttons, which the ledger may stand beside its names.
    ControlsBar* Controls() const;
    QSize minimumSizeHint() const override;

    QString intAct;   // the account shown

signals:
    // The month's rows are in the list (its columns fitted to them).
    void Filled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlsBar* m_bar = nullptr;
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QComboBox* m_puMonth = nullptr;
    QLineEdit* m_txtYear = nullptr;
    SpecialListbox* m_lbDat = nullptr;
    ListBoxHeading* m_ListBoxHeading1 = nullptr;
    QPushButton* m_btnExcel = nullptr;
    QPushButton* m_btnPrint = nullptr;
    int m_fillSerial = 0;
};
