#pragma once

#include "ui/reports/ReportYearPage.h"

// The balance sheet at the last day of the chosen financial year: every asset, bank
// and liability account with its balance, then the total row "Balance Sheet".
class ccBalSht : public ReportYearPage
{
    Q_OBJECT

public:
    explicit ccBalSht(QWidget* parent = nullptr);

    SpecialListbox* lbB() const { return List(); }
    ListBoxHeading* lbBH() const { return Heading(); }

    // Refills the list for the selected year.
    void UpdatelbB() { FillSelected(); }

protected:
    void FillList(const QDate& from, const QDate& to) override;
    void Print(const QDate& from, const QDate& to) override;
    void Export(const QDate& from, const QDate& to) override;
};
