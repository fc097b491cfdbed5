#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class DayBookInOut;
class ListBoxHeading;
class OKCancel;
class PMButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SpecialListbox;

// "Daybook Maintenance": edits one daybook definition (name, kind, VAT basis, postings
// with their shares in percent). Nothing is written until OK; Cancel discards all.
class wDaybook : public QDialog
{
    Q_OBJECT

public:
    // The one sheet: the open one, or a new one.
    static wDaybook* Instance();
    // The open sheet, or none.
    static wDaybook* Existing();
    ~wDaybook() override;

    static const QString kNoFileName;    // "No file name entered"
    static const QString kNotBalanced;   // "Values do not balance."

    std::unique_ptr<DayBookInOut> intDB;

    QLabel* Label1 = nullptr;
    QLineEdit* txtFileName = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbExpense = nullptr;
    QRadioButton* rbSales = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* puVAT = nullptr;
    SpecialListbox* lbA = nullptr;
    ListBoxHeading* lbAHeading = nullptr;
    PMButton* btnPlus = nullptr;
    PMButton* btnMinus = nullptr;
    OKCancel* btnOKCancel = nullptr;

    // Takes the definition (none: a new one), shows the sheet modally and returns when
    // it has closed. Kind "S" is the sales daybook, anything else the expenses daybook.
    void ShowWindow(std::unique_ptr<DayBookInOut> definition, const QString& kind);
    // The steps of ShowWindow before the sheet shows.
    void Prepare(std::unique_ptr<DayBookInOut> definition, const QString& kind);

    void puVAT_Change();
    // A share as typed: read exactly, and refused (the held share shown again) with more than six
    // decimals or beyond 10,000 % either way.
    void lbA_CellNumberTyped(int row, int column, const QString& text);
    void lbA_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void btnPlus_Action();
    void btnMinus_Action();
    void btnOKCancel_CancelClick();
    void btnOKCancel_OKClick();

private:
    wDaybook();
    void Setup();
    void UpdateLB();

    static QPointer<wDaybook> instance;
};
