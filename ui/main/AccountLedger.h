#pragma once

#include "ui/main/WidestLedger.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class ccActData;
class kvaSplitter;
class ListBoxHeading;
class NamesBand;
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

    // Refills the account list; no row is chosen afterwards and the month panel keeps its account,
    // its month read again where the book changed since it was shown.
    void Update();
    // Brings the page to the book as it stands: the list is filled anew only where the accounts
    // listed changed (else its choice stays), the month shown read again only where the book did.
    void Refresh();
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
    // The names listed and their ids, in the list's order.
    using Names = QList<std::pair<QString, QString>>;

    // Reads the names; fills the list anew where `dropChoice` or they differ from those shown.
    void Refill(bool dropChoice);
    // Reads the month shown again where the book, as kept, changed since it was filled, or its
    // read failed.
    void RereadMonth();
    // Gives the list of names its own width, never less than its names need, beside the month
    // or above it. With `judge` (the page resized, shown or its names refilled) it stands beside
    // the month while its names and the widest month any of them can show fit the room, else
    // above; without (a pick, a drag) it keeps where it stands.
    void FitMonth(bool judge);
    bool Beside() const;
    void Arrange(bool sideBySide);
    // The width at which the list shows its widest name whole, frame and scroll bar included.
    int NamesWidth() const;
    // The width at which the widest month any of the names can show reads (ColumnFitting's
    // readable least), read from the book once after each refill of the names: the list is
    // filled again only when what was read changed.
    int WidestReadableWidth();

    QStringList m_accountTypes;
    QTableWidget* m_list = nullptr;
    NamesBand* m_band = nullptr;   // the list, and above the month the month's controls beside it
    ListBoxHeading* m_ListBoxHeading1 = nullptr;
    kvaSplitter* m_WindowSplitter1 = nullptr;
    QBoxLayout* m_box = nullptr;   // the fixed layout, where there is no splitter
    ccActData* m_ActData = nullptr;
    ccActData* m_widestMonth = nullptr;   // never shown: holds the widest month, fitted as the month is
    bool m_widestRead = false;            // since the names' last refill
    bool m_widestKept = false;            // while a refill has just brought the book up
    WidestLedger m_widest;                // what the widest month was filled from
    Names m_names;                        // those the list shows
    quint64 m_monthVersion = 0;           // of the book as kept when the month was last filled
    int m_fillSerial = 0;
};
