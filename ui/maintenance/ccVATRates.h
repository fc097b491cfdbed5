#pragma once

#include <QWidget>
#include <memory>

class ListBoxHeading;
class PMButton;
class QComboBox;
class QLabel;
class SpecialListbox;
class V_Rates;

// The editor of "VATRates.json": the VAT account and the rates. Every change writes the
// whole file at once; the running program keeps the rates it read at start-up.
class ccVATRates : public QWidget
{
    Q_OBJECT

public:
    // The room of the title, the VAT account beside its label and a few rates with their buttons.
    QSize minimumSizeHint() const override;
    // As high as shows every rate and a row to spare.
    QSize sizeHint() const override;
    explicit ccVATRates(QWidget* parent = nullptr);
    ~ccVATRates() override;

    static const QString kNoRateSelected;   // "No rate selected."

    std::unique_ptr<V_Rates> vr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* puVAT = nullptr;
    SpecialListbox* lbVR = nullptr;
    ListBoxHeading* lbVATHeading = nullptr;
    PMButton* btnPlus = nullptr;
    PMButton* btnMinus = nullptr;

    // Reads the file again and fills the page; writes nothing.
    void Update();

    void puVAT_Change();
    void lbVR_CellTextChanged(int row, int column, const QString& text);
    // A rate as typed: read exactly, and refused (the stored rate shown again) with more than six
    // decimals or beyond 10,000 % either way.
    void lbVR_CellNumberTyped(int row, int column, const QString& text);
    void btnPlus_Action();
    void btnMinus_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Setup();
    void PopVR();
    // Writes vr; a refused or failed write reads the page back from the file.
    void Save();
    bool Editable() const;
};
