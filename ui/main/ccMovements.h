#pragma once

#include "core/Currency.h"
#include "controls/list/TypedListGrid.h"
#include "db/LedgerRows.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

class ControlsBar;
class ListBoxHeading;
class QDateEdit;
class QLabel;
class QPushButton;

// The movements of one account between two dates, as debits and credits with a
// running balance that starts from the balance brought forward to the From date.
class ccMovements : public QWidget
{
    Q_OBJECT

public:
    explicit ccMovements(QWidget* parent = nullptr);

    SpecialListbox* lbM() const { return m_lbM; }
    QPushButton* btnTransfer() const { return m_btnTransfer; }
    QLabel* Label1() const { return m_Label1; }
    QDateEdit* fromDate() const { return m_fromDate; }
    QLabel* Label2() const { return m_Label2; }
    QDateEdit* toDate() const { return m_toDate; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    QPushButton* btnPrint() const { return m_btnPrint; }

    void btnTransfer_Action();
    void fromDate_ValueChanged();
    void fromDate_Open();
    void toDate_Open();
    void toDate_ValueChanged();
    void btnExcel_Action();
    void btnPrint_Action();
    void Event_Open();

    // Reading gives the account shown; assigning reloads the list for it, also for the same id.
    QString AccountID() const { return mAccountID; }
    void SetAccountID(const QString& value);

    // "A" (any letter case) adds the opening-balance row at the next reload.
    QString SheetType;

    // Told of each account about to be shown between the dates (an empty id for none), before
    // its rows are fitted: a page has the list keep room for the figures of every account alike
    // (SpecialListbox::SetFiguresRoom), so that a pick among them moves no figure column where
    // the room holds them.
    std::function<void(SpecialListbox* list, const QString& accountID, const QDate& from, const QDate& to)>
        KeepFiguresRoom;

    // The dates and the buttons, which the page may stand beside its names.
    ControlsBar* Controls() const;

    // The least width: the dates and the buttons each fit on a row of their own.
    QSize minimumSizeHint() const override;

signals:
    // The account's rows are in the list (its columns fitted to them).
    void Filled();

private:
    ListBoxHeading* lbMH() const { return m_lbMH; }

    // The list's rows, straight from the engine; none when a movement came out of ledger order.
    LedgerRows::Streamed FillStraight(const QDate& from, const QDate& to, SignedAmount broughtForward, bool openingRow);
    // The same from the movements read whole and sorted; false when a newer reload ran or the read failed (shown).
    bool FillGathered(const QDate& from, const QDate& to, SignedAmount broughtForward, bool openingRow, int serial);
    static void OpeningRow(SpecialListbox::Filler& fill, const QDate& from, SignedAmount balance);

    QString mAccountID;
    SpecialListbox* m_lbM = nullptr;
    ListBoxHeading* m_lbMH = nullptr;
    QPushButton* m_btnTransfer = nullptr;
    QLabel* m_Label1 = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QLabel* m_Label2 = nullptr;
    QDateEdit* m_toDate = nullptr;
    QPushButton* m_btnExcel = nullptr;
    QPushButton* m_btnPrint = nullptr;
    int m_fillSerial = 0;
    ControlsBar* m_bar = nullptr;
};
