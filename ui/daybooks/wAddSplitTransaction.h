#pragma once

#include "core/Currency.h"
#include "posting/baseTran.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ListBoxHeading;
class OKCancel;
class PMButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SpecialListbox;
class kvStepBar;

// The two-step wizard of one split sales or expenses entry: "Basic Data" builds the
// transaction from a daybook definition, "Post To" shows its lines for correction, and
// OK saves them only when they sum to zero. The variant gives captions, lists and signs.
class wAddSplitTransaction : public QDialog
{
    Q_OBJECT

public:
    struct Variant
    {
        QString title;
        QString heading;
        std::function<QStringList()> definitions;
        std::function<QString()> accountQuery;   // selects acName and acctID
        QString originator;                      // "SDB" / "EDB"
        QString tranType;                        // "SALES" / "EXPENSE"
        bool negateGross;                        // expenses credit the chosen account
        QString minusHelp;
    };

    static constexpr const char* kIncomplete = "You cannot proceed until this page's data is completed.";
    static constexpr const char* kNotBalanced = "Transaction is not balanced.\n\nPosting of the transaction wll not occur.";
    static constexpr const char* kNoLineSelected = "No transaction has been selected.\n\nNo deletion can occur.";

    wAddSplitTransaction(const Variant& variant, QWidget* parent);

    QLabel* Label1() const { return m_Label1; }
    QStackedWidget* ppTran() const { return m_ppTran; }
    kvStepBar* StepBar() const { return m_StepBar; }
    QDateEdit* trDate() const { return m_trDate; }
    QComboBox* puJSON() const { return m_puJSON; }
    QComboBox* puAccount() const { return m_puAccount; }
    QLineEdit* txtPayee() const { return m_txtPayee; }
    QLineEdit* txtRef() const { return m_txtRef; }
    QLineEdit* txtAmt() const { return m_txtAmt; }
    QPushButton* btnCancel1() const { return m_btnCancel1; }
    SpecialListbox* lbT() const { return m_lbT; }
    ListBoxHeading* ListBoxHeading1() const { return m_ListBoxHeading1; }
    PMButton* btnPlus() const { return m_btnPlus; }
    PMButton* btnMinus() const { return m_btnMinus; }
    OKCancel* btnOKCancel() const { return m_btnOKCancel; }

    // Fills the first page, starts a new transaction and shows the wizard modally within
    // `parent`; returns when it has closed.
    void ShowWindow(QWidget* parent);
    // The preparing part of ShowWindow, without showing the wizard.
    void Prepare();
    // Today's date and both lists refilled, nothing chosen.
    void Update();
    bool Finished() const { return m_finished; }

    // Whether the first page is complete; when it is, the transaction and its lines are built again.
    bool CheckForP2();
    // The lines grid again from the transaction's lines.
    void UpdatelbT();

    void puAccount_Change();
    void puJSON_Change();
    void StepBar_Open();
    void StepBar_Action(qint64 step);
    void btnOKCancel_CancelClick();
    void btnOKCancel_OKClick();
    void lbT_CellCurrencyChanged(int row, int column, Currency value);
    void lbT_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void btnPlus_Action();
    void btnMinus_Action();
    void btnCancel1_Action();

    std::unique_ptr<baseTran> intTran;   // the transaction being built

private:
    QWidget* MakeFirstPage();
    QWidget* MakeSecondPage();

    Variant m_variant;
    bool m_finished = false;
    QLabel* m_Label1 = nullptr;
    QStackedWidget* m_ppTran = nullptr;
    kvStepBar* m_StepBar = nullptr;
    QDateEdit* m_trDate = nullptr;
    QComboBox* m_puJSON = nullptr;
    QComboBox* m_puAccount = nullptr;
    QLineEdit* m_txtPayee = nullptr;
    QLineEdit* m_txtRef = nullptr;
    QLineEdit* m_txtAmt = nullptr;
    QPushButton* m_btnCancel1 = nullptr;
    SpecialListbox* m_lbT = nullptr;
    ListBoxHeading* m_ListBoxHeading1 = nullptr;
    PMButton* m_btnPlus = nullptr;
    PMButton* m_btnMinus = nullptr;
    OKCancel* m_btnOKCancel = nullptr;
};
