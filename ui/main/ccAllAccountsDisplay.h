#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ccMovements;
class ListBoxHeading;
class SpecialListbox;

// The Ledger work area's account chooser: the accounts of one view by name and type;
// the account chosen goes to the attached movements panel.
class ccAllAccountsDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit ccAllAccountsDisplay(QWidget* parent = nullptr);

    SpecialListbox* lbAc() const { return m_lbAc; }
    ListBoxHeading* lbAcH() const { return m_lbAcH; }

    void lbAc_Change();
    // Refills the list from the view that DisplayType names and empties the movements panel.
    void Update();
    // The type letters of the accounts that view lists; none before DisplayType is set.
    QStringList ListedTypes() const;

    QPointer<ccMovements> AttachedCC;   // set by the ledger page before the first refill
    QString DisplayType;                // "A" assets and liabilities, "E" expenses and revenue

private:
    SpecialListbox* m_lbAc = nullptr;
    ListBoxHeading* m_lbAcH = nullptr;
    int m_fillSerial = 0;
};
