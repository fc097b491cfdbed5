#pragma once

#include "posting/ListOfYears.h"

#include <QDate>
#include <QString>
#include <QWidget>

class ListBoxHeading;
class QComboBox;
class QLabel;
class QPushButton;
class SpecialListbox;

// The frame the balance-sheet and profit-and-loss pages share: the "Select Year"
// pop-up (newest year first, each entry keeping its index in `theYears`), the Print
// and Excel buttons, and the report list under its drawn heading. The selected entry
// alone decides which year the list, Print and Excel use; with no entry selected the
// list stays empty and the buttons are disabled.
class ReportYearPage : public QWidget
{
    Q_OBJECT

public:
    QLabel* Label1() const { return m_Label1; }
    QComboBox* puYear() const { return m_puYear; }
    QPushButton* btnPrint() const { return m_btnPrint; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    const ListOfYears& theYears() const { return m_theYears; }

    // Reads the years again, selects the newest and refills the list.
    void Update();
    // Refills the list for the year now selected.
    void puYear_Change();
    // Hand the selected year's first and last day to the printed report or the workbook.
    void btnPrint_Action();
    void btnExcel_Action();

protected:
    // `headings`: the list's titles, separated by Tab.
    ReportYearPage(const QString& headings, QWidget* parent);

    SpecialListbox* List() const { return m_list; }
    ListBoxHeading* Heading() const { return m_heading; }
    // The index in `theYears` of the selected entry; -1 when nothing is selected.
    qint64 SelectedYear() const;
    // Refills the list for the selected year (already emptied); nothing is selected when `year` is -1.
    void FillSelected();

    // The page's own parts: the rows of one year, its printed report and its workbook.
    virtual void FillList(const QDate& from, const QDate& to) = 0;
    virtual void Print(const QDate& from, const QDate& to) = 0;
    virtual void Export(const QDate& from, const QDate& to) = 0;

private:
    QLabel* m_Label1 = nullptr;
    QComboBox* m_puYear = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnExcel = nullptr;
    SpecialListbox* m_list = nullptr;
    ListBoxHeading* m_heading = nullptr;
    ListOfYears m_theYears;
};
