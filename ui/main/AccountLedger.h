#pragma once

#include <QString>
#include <QWidget>

class ccActData;
class kvaSplitter;
class ListBoxHeading;
class QBoxLayout;
class QTableWidget;

// What the Sales, Expenses and Banking ledgers share: a list of the work area's
// accounts by name beside a month panel that shows the account chosen.
class AccountLedger : public QWidget
{
    Q_OBJECT

public:
    ListBoxHeading* ListBoxHeading1() const { return m_ListBoxHeading1; }
    kvaSplitter* WindowSplitter1() const { return m_WindowSplitter1; }   // none in the Expenses ledger
    ccActData* ActData() const { return m_ActData; }

    // Refills the account list; no row is chosen afterwards and the month panel keeps its account.
    void Update();
    // Hands the chosen account to the month panel; no choice changes nothing.
    void AccountList_Change();
    // Tells the splitter which controls lie on each side of it.
    void WindowSplitter1_Open();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // `accountTypes` are the type letters listed; an empty `splitterName` gives a fixed layout.
    AccountLedger(const QStringList& accountTypes, const QString& splitterName, QWidget* parent);

    QTableWidget* AccountList() const { return m_list; }

private:
    // Gives the list of names its own width, never less than its names need, beside the month
    // while both fit, else above it; `mayGoBeside` false keeps a list that stands above there.
    void FitMonth(bool mayGoBeside);
    bool Beside() const;
    void Arrange(bool sideBySide);
    // The width at which the list shows its widest name whole, frame and scroll bar included.
    int NamesWidth() const;

    QStringList m_accountTypes;
    QTableWidget* m_list = nullptr;
    ListBoxHeading* m_ListBoxHeading1 = nullptr;
    kvaSplitter* m_WindowSplitter1 = nullptr;
    QBoxLayout* m_box = nullptr;   // the fixed layout, where there is no splitter
    ccActData* m_ActData = nullptr;
    int m_fillSerial = 0;
};
