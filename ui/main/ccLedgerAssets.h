#pragma once

#include "ui/main/WidestLedger.h"

#include <QString>
#include <QWidget>

class ccAllAccountsDisplay;
class ccMovements;
class kvaSplitter;
class NamesBand;

// A page of the Ledger work area: the account chooser, a splitter and the movements panel.
class ccLedgerAssets : public QWidget
{
    Q_OBJECT

public:
    explicit ccLedgerAssets(QWidget* parent = nullptr);

    kvaSplitter* kvaSplitter1() const { return m_kvaSplitter1; }
    ccMovements* Movements() const { return m_Movements; }
    ccAllAccountsDisplay* AllAccountsDisplay() const { return m_AllAccountsDisplay; }

    void kvaSplitter1_Open();
    // Passes DisplayType and SheetType on and refills the chooser, which empties the movements.
    void Update();
    // Gives the chooser the width its names need, narrower as well as wider, after the
    // room the movements' figures and payees need; cut names show whole in their tool tips.
    // With `judge` (the page resized, shown or refilled) the chooser stands beside the
    // movements while its names and the widest movements any of its accounts can show fit the
    // room, else above them; without (a pick, a reload, a drag) it keeps where it stands.
    void FitChooser(bool judge = true);

    QString DisplayType;   // "A" or "E": the view the chooser lists
    QString SheetType;     // "A" or "E": whether the movements show an opening-balance row

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads from the book, once after each refill of the chooser, the widest movements any
    // account listed can show: the list that holds them is filled again only when what was read,
    // or the id standing for the accounts', changed.
    void ReadWidest();
    // The width at which they read (ColumnFitting's readable least).
    int WidestReadableWidth();

    ccAllAccountsDisplay* m_AllAccountsDisplay = nullptr;
    kvaSplitter* m_kvaSplitter1 = nullptr;
    NamesBand* m_band = nullptr;            // the chooser, and above the movements their controls beside it
    ccMovements* m_Movements = nullptr;
    ccMovements* m_widestRange = nullptr;   // never shown: holds the widest movements, fitted as they are
    bool m_widestRead = false;              // since the chooser's last refill
    WidestLedger m_widest;                  // what the widest movements were filled from
    QString m_widestID;                     // and the id that stood for every row's
};
