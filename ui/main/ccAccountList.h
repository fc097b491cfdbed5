#pragma once

#include "core/Currency.h"

#include <QWidget>
#include <optional>

class QLabel;
class ListBoxHeading;
class PMButton;
class SpecialListbox;

// The design shared by the account lists of the Sales, Expenses and Banking work areas:
// a read-only grid of the area's accounts with their current values, the total below it
// and a plus button that adds an account of the area.
class ccAccountList : public QWidget
{
    Q_OBJECT

public:
    ListBoxHeading* lbH1 = nullptr;
    PMButton* btnPlus = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblBal = nullptr;

    // Empties the grid and refills it from the database, with the total below it.
    void Update();
    // Opens the account editor to add an account of the area, then refreshes the list.
    void btnPlus_Action(PMButton* button);

    // The grid's column captions, and the two amount formats of the lists.
    static const QString kCaptions;
    static const QString kCellFormat;
    static const QString kTotalFormat;

protected:
    ccAccountList(const QString& gridName, const QString& queryName, const QString& editorMode,
                  const QString& totalCaption, QWidget* parent);

    // The "Current" value of a row; adds to total what the list's total counts of it.
    // None when a balance could not be read.
    virtual std::optional<Currency> CurrentValue(const QString& accountID, Currency& total) const;

    SpecialListbox* Grid() const { return grid; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls(const QString& gridName, const QString& totalCaption);
    void PlaceControls();
    void FitColumns();
    void Refill();

    SpecialListbox* grid = nullptr;
    QString query;
    QString mode;
    bool refilling = false;
    bool refillAgain = false;
};
