/*
 * Offers the accounts of types A, L and B by name and hands the chosen one's account id back to
 * the caller. ShowWindow empties the list, refills it from the book and blocks in exec().
 * Meanwhile the OK button and a double-click both lead to Choose, which stores the id in aid and
 * closes the sheet; Cancel empties aid. Rows carry the account's key as their tag, and that key,
 * not the name shown, links a row to its account.
 */
#include "ui/import/wGetAccount.h"

#include "core/KVUtils.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/OKCancel.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/SheetModal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

const QString wGetAccount::kNoItemSelected = QStringLiteral("No item selected.");

wGetAccount::wGetAccount(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("wGetAccount"));
    setWindowTitle(QStringLiteral("Get Account"));
    lbA = new SpecialListbox(this);
    lbA->setObjectName(QStringLiteral("lbA"));
    lbA->InitialValue = QStringLiteral("Select Account");
    lbA->SetHasHeading(false);
    lbA->SetColumnCount(1);
    lbA->SetScrollBarVertical(true);
    lbA->SetScrollBarHorizontal(false);
    lbA->setSelectionMode(QAbstractItemView::SingleSelection);
    lbA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbAH = ListLook::NewHeading(lbA, 14, QColor(0, 0, 255), QColor(204, 255, 102), QColor(246, 255, 218),
                                QColor(204, 204, 204));
    lbAH->setObjectName(QStringLiteral("lbAH"));
    ColumnFitting::Fit(lbA, lbAH, 0);
    OC = new OKCancel(this);
    OC->setObjectName(QStringLiteral("OC"));
    connect(OC, &OKCancel::OKClick, this, &wGetAccount::OC_OKClick);
    connect(OC, &OKCancel::CancelClick, this, &wGetAccount::OC_CancelClick);
    connect(lbA, &SpecialListbox::DoubleClick, this, &wGetAccount::lbA_DoubleClick);

    // The list above, the pair at the bottom right: the sheet is never smaller than both need.
    lbA->setMinimumHeight(4 * lbA->verticalHeader()->defaultSectionSize());
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OC);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(lbA, 1);
    layout->addLayout(bottom);
    resize(300, 320);
}

void wGetAccount::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    lbAH->Resize();
}

QString wGetAccount::ShowWindow(QWidget* parent)
{
    // The sheet can close without OC_CancelClick, as by QDialog's own Escape handling, so an id
    // left from an earlier showing would otherwise be returned as a fresh choice.
    aid.clear();
    lbA->DeleteAllRows();
    if (imDB::db) {
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral(
            "Select Accounts.mKey, Accounts.acName FROM Accounts WHERE Accounts.acType = 'A' Or "
            "Accounts.acType = 'L' or Accounts.acType = 'B' ORDER BY Accounts.acName"));
        if (!rs)
            DBModule::ShowReadError();   // the sheet offers nothing to choose, and says why
        // After a failed read rs is null and the loop is skipped: the sheet still opens, with an
        // empty list.
        while (rs && !rs->AtEnd()) {
            lbA->AddRow();
            lbA->CellValue(lbA->LastIndex(), 0, rs->Field(QStringLiteral("acName")).StringValue());
            lbA->SetRowTag(lbA->LastIndex(), rs->Field(QStringLiteral("mKey")).IntegerValue());
            rs->MoveNext();
        }
    }
    lbAH->Resize();
    // Every name whole: the list is never narrower than its widest name.
    lbA->setMinimumWidth(ColumnFitting::WholeWidth(lbA));
    if (parent) {
        // setParent hides a widget and replaces its window flags, so it comes before exec() shows
        // the sheet.
        setParent(parent, Qt::Sheet);
        setWindowModality(Qt::WindowModal);
    }
    SheetModal::Keep(this);
    exec();
    return aid;
}

// Looks the account up again by the row's key to get its acctID. If that lookup fails, aid stays
// empty and the caller gets the same result as from a cancel.
void wGetAccount::Choose(int row)
{
    DBAccounts account;
    if (account.mKey(lbA->RowTag(row).toLongLong()))
        aid = account.acctID;
    accept();
}

void wGetAccount::OC_OKClick()
{
    const int row = lbA->ListIndex();
    // A negative index means no row is selected; returning here keeps the sheet open for another
    // try.
    if (row < 0) {
        KVUtils::MsgBox(kNoItemSelected);
        return;
    }
    Choose(row);
}

void wGetAccount::lbA_DoubleClick()
{
    const int row = lbA->ListIndex();
    // A double-click with no row selected is ignored without a message.
    if (row >= 0)
        Choose(row);
}

void wGetAccount::OC_CancelClick()
{
    aid.clear();
    reject();
}
