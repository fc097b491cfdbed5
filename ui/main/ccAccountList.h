#pragma once

#include "core/Currency.h"

#include <QList>
#include <QWidget>
#include <optional>

class KeptBalances;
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

    // Reads the area's accounts and their current values from the book as it stands, with the
    // total below them; the grid is filled anew only where they differ from what it shows.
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

    // The "Current" value of a row, taken from `balances`; adds to total what the list's total
    // counts of it. None when a balance could not be read.
    virtual std::optional<Currency> CurrentValue(const KeptBalances& balances, const QString& accountID,
                                                 Currency& total) const;

    SpecialListbox* Grid() const { return grid; }
    void resizeEvent(QResizeEvent* event) override;

private:
    // One account as a row shows it.
    struct Row
    {
        QString name;
        QString description;
        QString id;
        QString type;
        Currency opening;
        Currency current;
        Currency creditLimit;
        bool operator==(const Row&) const = default;
    };

    void CreateControls(const QString& gridName, const QString& totalCaption);
    void PlaceControls();
    void FitColumns();
    void Refill();
    // Shows the rows and the total: the grid emptied and filled again.
    void Show(const QList<Row>& rows, Currency total);

    SpecialListbox* grid = nullptr;
    std::optional<QList<Row>> shown;   // what the grid shows, once filled
    Currency shownTotal;
    QString query;
    QString mode;
    bool refilling = false;
    bool refillAgain = false;
};
