#pragma once

#include <QDialog>
#include <QString>

class ListBoxHeading;
class OKCancel;
class SpecialListbox;

// The sheet "Get Account": the asset, liability and bank accounts by name, for the
// account that the chosen QIF files belong to.
//
// Usage: const QString id = wGetAccount().ShowWindow(parent);   // empty when cancelled
class wGetAccount : public QDialog
{
    Q_OBJECT

public:
    explicit wGetAccount(QWidget* parent = nullptr);

    static const QString kNoItemSelected;   // "No item selected."

    // Fills the list, shows the sheet modally within parent and returns the chosen account id.
    QString ShowWindow(QWidget* parent);

    void OC_OKClick();
    void OC_CancelClick();
    void lbA_DoubleClick();

    SpecialListbox* lbA = nullptr;
    ListBoxHeading* lbAH = nullptr;
    OKCancel* OC = nullptr;
    QString aid;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Choose(int row);
};
