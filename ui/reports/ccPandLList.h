#pragma once

#include <QWidget>

class ListBoxHeading;
class QPushButton;
class SpecialListbox;

// Every financial year of the books, oldest first, with its expenses, revenue,
// profit or loss and the profit or loss accumulated up to it; "Process Year End"
// opens the year-end sheet.
class ccPandLList : public QWidget
{
    Q_OBJECT

public:
    explicit ccPandLList(QWidget* parent = nullptr);

    SpecialListbox* lbP() const { return m_lbP; }
    QPushButton* btnProcess() const { return m_btnProcess; }

    // Opens the year-end sheet within the main window and refreshes the list when it has closed.
    void btnProcess_Action(QPushButton* button);
    // Rebuilds the table of years and the list.
    void Update();

private:
    ListBoxHeading* lbPH() const { return m_lbPH; }

    QPushButton* m_btnProcess = nullptr;
    SpecialListbox* m_lbP = nullptr;
    ListBoxHeading* m_lbPH = nullptr;
};
