#pragma once

#include "db/DaybookRows.h"

#include <QString>
#include <QWidget>

class ListBoxHeading;
class PMButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpecialListbox;

// The form shared by the three month daybooks: month and year at the top, Print and
// Export to Excel at the right, the month's entries below, the add and delete buttons
// under the list. The variant decides the query, the "Posted To" text and the buttons.
class ccDaybook : public QWidget
{
    Q_OBJECT

public:
    struct Variant
    {
        DaybookRows::Kind kind;
        QString typeText;        // "Sales", "Expenses" or "Bank" for Print and Export
        bool splitEntries;       // a second plus button for split entries
        QString headingName;     // the object name of the list heading
        int width;               // the page's design width
    };

    explicit ccDaybook(const Variant& variant, QWidget* parent = nullptr);

    QLabel* Label1() const { return m_Label1; }
    QLabel* Label2() const { return m_Label2; }
    QComboBox* puMonth() const { return m_puMonth; }
    QLineEdit* txtYear() const { return m_txtYear; }
    SpecialListbox* lbT() const { return m_lbT; }
    ListBoxHeading* ListBoxHeading1() const { return m_heading; }
    QPushButton* btnPrint() const { return m_btnPrint; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    PMButton* btnMinus() const { return m_btnMinus; }

    void puMonth_Change();
    void txtYear_LostFocus();
    void lbT_DoubleClick();
    // Deletion by reversal of the selected entry, after a Yes.
    void btnMinus_Action();
    void btnExcel_Action();
    void btnPrint_Action();
    // The current month and year, January included; fills the list once: at once for a
    // page on its own, when first shown for one built inside a window.
    void Event_Open();

    // Rebuilds the list for the month and year shown.
    void Update();

    // The month and the year as the controls give them to Print and Export.
    qint64 MonthShown() const;
    qint64 YearShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Shows an entry sheet over the main window; the list is refilled when it closes.
    template <class Sheet>
    void AddThrough()
    {
        Sheet::Instance()->ShowWindow(MainWindow());
        Update();
    }

    PMButton* m_btnPlusNormal = nullptr;
    PMButton* m_btnPlusSpecial = nullptr;

private:
    static QWidget* MainWindow();

    Variant m_variant;
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QComboBox* m_puMonth = nullptr;
    QLineEdit* m_txtYear = nullptr;
    SpecialListbox* m_lbT = nullptr;
    ListBoxHeading* m_heading = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnExcel = nullptr;
    PMButton* m_btnMinus = nullptr;
    bool m_unfilled = false;   // opened and not yet filled: the first showing fills it
};
