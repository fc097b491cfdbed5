#pragma once

#include "core/SignedAmount.h"
#include "ui/reports/ReportYearPage.h"

// The profit and loss account of the chosen financial year: every expense and
// revenue account with a movement in the year, its amount in the Expense column when
// it is a cost and in the Revenue column otherwise, then the total row "Profit/Loss".
class ccProfLoss : public ReportYearPage
{
    Q_OBJECT

public:
    explicit ccProfLoss(QWidget* parent = nullptr);

    SpecialListbox* lbA() const { return List(); }
    ListBoxHeading* lbBH() const { return Heading(); }

    // Refills the list for the selected year.
    void UpdatelbA() { FillSelected(); }

protected:
    void FillList(const QDate& from, const QDate& to) override;
    void Print(const QDate& from, const QDate& to) override;
    void Export(const QDate& from, const QDate& to) override;

private:
    // A cost shows as a positive amount under Expense, anything else under Revenue.
    void ShowAmount(int row, SignedAmount amount);
};
