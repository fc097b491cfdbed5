#pragma once

#include <QString>
#include <QWidget>

class ccAllAccountsDisplay;
class ccMovements;
class kvaSplitter;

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
    void FitChooser(bool mayGoBeside = true);

    QString DisplayType;   // "A" or "E": the view the chooser lists
    QString SheetType;     // "A" or "E": whether the movements show an opening-balance row

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ccAllAccountsDisplay* m_AllAccountsDisplay = nullptr;
    kvaSplitter* m_kvaSplitter1 = nullptr;
    ccMovements* m_Movements = nullptr;
};
