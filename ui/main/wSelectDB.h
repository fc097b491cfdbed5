#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class ListBoxHeading;
class OKCancel;
class SpecialListbox;

// The sheet that lists the databases on the cubeSQL server and opens the one chosen,
// or a new one by the name typed. The open database changes only when the other one
// opened whole; then its name goes to the status bar and is remembered as "LastDB".
class wSelectDB : public QDialog
{
    Q_OBJECT

public:
    // The one sheet: the open one, or a new one.
    static wSelectDB* Instance();
    // The open sheet, or none.
    static wSelectDB* Existing();

    ~wSelectDB() override;

    OKCancel* OC = nullptr;
    SpecialListbox* lbD = nullptr;
    ListBoxHeading* lbDH = nullptr;
    QLineEdit* TextField1 = nullptr;
    QLabel* Label1 = nullptr;

    // Fills the list and shows the sheet modally within parent; returns when it has
    // closed, and the sheet is then gone.
    void ShowWindow(QWidget* parent);
    // The list from "SHOW DATABASES", in the server's order.
    void FillList();

    void OC_OKClick();
    void OC_CancelClick();
    void lbD_DoubleClick();

    // Writes the name of the open database into the status bar (panel 4, aligned
    // left). The main window installs its own; none installed writes nowhere.
    using StatusWriter = std::function<void(const QString& name)>;
    static void SetStatusWriter(StatusWriter writer);

    static const QString kNoneSelectedMessage;

private:
    wSelectDB();
    void CreateControls();
    QString SelectedName() const;
    void OpenName(const QString& name);

    static QPointer<wSelectDB> instance;
};
