#pragma once

#include <QWidget>

class ccVATRates;
class ccYearStart;
class kvaSplitter;

// The "Other JSON" page: the VAT-rate editor and the year-start editor either side of
// a splitter whose place the preferences keep under "OtherJSON".
class ccOtherJSON : public QWidget
{
    Q_OBJECT

public:
    explicit ccOtherJSON(QWidget* parent = nullptr);

    static constexpr int kDesignLeft = 301;

    ccVATRates* VRates = nullptr;
    kvaSplitter* WindowSplitter1 = nullptr;
    ccYearStart* YrStart = nullptr;

    void WindowSplitter1_Open();
    // Re-reads the VAT rates, then the year start.
    void Update();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Moves the divider right until the VAT rates show every column, as far as the year start
    // keeps the room it needs.
    void FitPanes();
};
