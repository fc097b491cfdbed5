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
    // Widens the chooser to the width its names need, up to a share of the page; names
    // still too long show whole in their tool tips.
    void FitChooser();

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
