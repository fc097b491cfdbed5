/*
 * Edits the accounts table in a list where each row carries its account's database key as its tag.
 * An edit loads the account afresh by that key, changes one field, saves it and calls Update,
 * which rebuilds all rows from the database. Row numbers therefore hold only until the next
 * Update, and code that needs the row afterwards finds it again with RowOfKey. Deleting an account
 * or changing its id is refused while movements name it, and also when the movements could not be
 * read.
 */
#include "ui/maintenance/ccAccounts.h"

#include "core/KVUtils.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridResetRow.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/Main.h"
#include "ui/main/wAddAccount.h"

#include <QAbstractItemView>

const QString ccAccounts::kNoAccountSelected = QStringLiteral("No Account Selected.");
const QString ccAccounts::kNoAccountSelectedMod = QStringLiteral("No Account selected.");
const QString ccAccounts::kMovementsNoDelete =
    QStringLiteral("There are movement associated with this Account ID.\n\nThe account will not be deleted.");
const QString ccAccounts::kMovementsNoIDChange =
    QStringLiteral("There are movement associated with this Account ID.\n\nThe Account ID will not be changed.");
const QString ccAccounts::kIDExists = QStringLiteral("An Account with this Account ID already exists.");
const QString ccAccounts::kMovementsUnchecked =
    QStringLiteral("The movements of this Account ID could not be checked.\n\nNothing was changed.");
const QString ccAccounts::kAccountGone = QStringLiteral("This account no longer exists.");

namespace {
constexpr int kButtonSize = 20;
// Each letter stands at the same position as its name in TypeNames(): index 2 is "B" here and
// "Bank" there. TypeName and TypeLetter translate by that position, so the two must be changed
// together.
const QString kLetters = QStringLiteral("ALBER");
}

ccAccounts::ccAccounts(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccAccounts"));
    lbA = new SpecialListbox(this);
    lbA->setObjectName(QStringLiteral("lbA"));
    // Tabs separate the six headings, which match the column count below and the column numbers 0
    // to 5 used in Update and the edit handlers.
    lbA->InitialValue = QStringLiteral("Name\tDescription\tAccount ID\tType\tOpening\tCredit Limit");
    lbA->EditableColumns = QStringLiteral("0,1,2,3,4,5");
    lbA->CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    lbA->NumberFormat = lbA->CurrencyFormat;
    lbA->IntegerFormat = QStringLiteral("#,###,###,###\\ ;(#,###,###,###);\\ ");
    lbA->DateFormat = QStringLiteral("dd-mmm-yyyy");
    lbA->SetHasHeading(false);
    lbA->SetColumnCount(6);
    lbA->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lbA->StringAlign = 0;
    lbA->BooleanAlign = 0;
    lbA->CurrencyAlign = 1;
    lbA->NumberAlign = 1;
    lbA->IntegerAlign = 2;
    lbA->PopupListAlign = 2;
    lbA->DateAlign = 2;
    lbA->BackgroundColor = QColor(QRgb(0xFFFFFF));
    lbA->AlternateColor = QColor(QRgb(0xBFFFBB));
    lbA->HighlightColor = QColor(QRgb(0xFFCC66));
    lbA->NegativeCurrencyColor = QColor(QRgb(0xFF0000));
    lbA->DateColor = QColor(QRgb(0x008040));
    lbA->TextColor = QColor(QRgb(0x000000));
    lbA->CurrencyColor = QColor(QRgb(0x000000));
    lbA->SetScrollBarVertical(true);
    lbA->SetScrollBarHorizontal(false);
    lbA->setSelectionMode(QAbstractItemView::SingleSelection);
    lbMaintH = ListLook::NewHeading(lbA, 16, QColor(QRgb(0x800040)), QColor(QRgb(0x66CCFF)),
                                    QColor(QRgb(0xE4FEFF)), QColor(QRgb(0xCCCCCC)));
    lbMaintH->setObjectName(QStringLiteral("lbMaintH"));
    // The name takes the room to spare; ids, types and amounts show whole.
    ColumnFitting::Fit(lbA, lbMaintH, 0, {2, 3}, {0});   // names whole before descriptions

    btnPlus = PMButton::Make(this, QStringLiteral("btnPlus"), 0, kButtonSize);
    btnPlus->setToolTip(QStringLiteral("Add an Account"));
    btnMinus = PMButton::Make(this, QStringLiteral("btnMinus"), 1, kButtonSize);
    btnMinus->setToolTip(QStringLiteral("Delete highlighted Account"));
    btnMod = PMButton::Make(this, QStringLiteral("btnMod"), 2, kButtonSize);
    btnMod->setToolTip(QStringLiteral("Modify highlighted Account"));

    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    connect(btnMod, &PMButton::Action, this, [this] { btnMod_Action(); });
    // The kind of cell decides the handler: the type pop-up in column 3 comes here, the amounts in
    // 4 and 5 go to the currency handler, and the texts in 0 to 2 to the text handler.
    connect(lbA, &SpecialListbox::CellPopUpChanged, this, &ccAccounts::lbA_CellPopUpChanged);
    connect(lbA, &SpecialListbox::CellCurrencyChanged, this, &ccAccounts::lbA_CellCurrencyChanged);
    connect(lbA, &SpecialListbox::CellTextChanged, this, &ccAccounts::lbA_CellTextChanged);
    resize(528, 352);
}

void ccAccounts::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list gets all but the button strip: at a height of 352 it takes 332. The buttons start
    // at 0, 19 and 38, one pixel less than their size apart, so that neighbours share an edge.
    const int listHeight = height() - kButtonSize;
    lbA->setGeometry(0, 0, width(), listHeight);
    btnPlus->move(0, listHeight);
    btnMinus->move(kButtonSize - 1, listHeight);
    btnMod->move(2 * (kButtonSize - 1), listHeight);
}

QStringList ccAccounts::TypeNames()
{
    return QStringLiteral("Asset,Liability,Bank,Expense,Revenue").split(QLatin1Char(','));
}

QString ccAccounts::TypeName(const QString& letter)
{
    // Needed because indexOf finds an empty string at 0, which would turn a blank type into
    // "Asset", and finds "LB" at 1, which would give "Liability".
    if (letter.size() != 1)
        return QString();
    const qsizetype i = kLetters.indexOf(letter, 0, Qt::CaseInsensitive);
    return i < 0 ? QString() : TypeNames().at(i);
}

QString ccAccounts::TypeLetter(const QString& name)
{
    // The reverse of TypeName: "bank" matches at index 2 and gives "B". An unknown name gives an
    // empty string, which the pop-up handler takes as "keep the stored type".
    const QStringList names = TypeNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return kLetters.mid(i, 1);
    }
    return QString();
}

void ccAccounts::Update()
{
    // The selection is kept through the rebuild by the account's key, so that a button
    // pressed while an edit rebuilds the list acts on the row the user sees selected.
    const int selected = lbA->ListIndex();
    // Keys are kept rather than row numbers because a rename or another user's change can reorder
    // the rows; -1 stands for no selection.
    const qint64 keptKey = selected >= 0 ? lbA->RowTag(selected).toLongLong() : -1;
    lbA->ResetRowTimer()->stop();   // a re-selection still pending would pick a row by its old place
    lbA->DeleteAllRows();
    ReadNote::Clear(lbA);
    // This stays null both without a connection and after a failed query, so either case ends in
    // the failure note instead of looking like an empty chart of accounts.
    RecordSetPtr rs;
    if (imDB::db)
        rs = imDB::db->SQLSelect(QStringLiteral("Select * FROM Accounts ORDER BY Accounts.acName"));
    if (!rs)
        ReadNote::Failed(lbA);
    const QStringList names = TypeNames();
    if (rs) {
        while (!rs->AtEnd()) {
            lbA->AddRow();
            const int row = lbA->LastIndex();
            // The tag is the row's only tie to its record; LoadRow and RowOfKey both depend on it.
            lbA->SetRowTag(row, rs->Field(QStringLiteral("mKey")).IntegerValue());
            lbA->CellValue(row, 0, rs->Field(QStringLiteral("acName")).StringValue());
            lbA->CellValue(row, 1, rs->Field(QStringLiteral("acDesc")).StringValue());
            lbA->CellValue(row, 2, rs->Field(QStringLiteral("acctID")).StringValue());
            // The list of names supplies the pop-up's choices, and the stored type is then picked
            // among them. A letter that is none of the five picks nothing.
            lbA->CellValue(row, 3, names);
            const QString typeName = TypeName(rs->Field(QStringLiteral("acType")).StringValue());
            if (!typeName.isEmpty())
                lbA->CellPopupValue(row, 3, typeName);
            lbA->CellValue(row, 4, rs->Field(QStringLiteral("opBal")).CurrencyValue());
            lbA->CellValue(row, 5, rs->Field(QStringLiteral("CreditLimit")).CurrencyValue());
            rs->MoveNext();
        }
    }
    lbMaintH->Resize();
    // If the account has been deleted, RowOfKey gives -1 and no other row is selected in its
    // place.
    if (keptKey != -1) {
        const int row = RowOfKey(keptKey);
        if (row >= 0)
            lbA->SetListIndex(row);
    }
}

bool ccAccounts::LoadRow(int row, DBAccounts& account)
{
    // The range is tested first, so a tag is read only from an existing row. Loading from the
    // database rather than from the cells means a later save carries the current values of the
    // fields that were not edited.
    if (row >= 0 && row < lbA->ListCount() && account.mKey(lbA->RowTag(row).toLongLong()))
        return true;
    // Removed meanwhile (another user of the same database): never written back as new.
    KVUtils::MsgBox(kAccountGone);
    Update();
    return false;
}

int ccAccounts::RowOfKey(qint64 key) const
{
    // Gives the row's place as of now; a result from before an Update must not be reused.
    for (int row = 0; row < lbA->ListCount(); ++row) {
        if (lbA->RowTag(row).toLongLong() == key)
            return row;
    }
    return -1;
}

bool ccAccounts::IDChangeAllowed(const DBAccounts& account, const QString& newID)
{
    // newID must arrive trimmed, since only the stored ids are trimmed in the comparisons below.
    // An id that is exactly the same needs no check, even when the account has movements.
    if (newID == account.acctID)
        return true;
    // Another account with this id, blanks around it aside and in any letter case; the
    // account's own old id aside.
    qsizetype same = 0;
    for (const QString& id : DBModule::AllAccounts()) {
        if (id.trimmed().compare(newID, Qt::CaseInsensitive) == 0)
            ++same;
    }
    // Takes the account itself out of the count. If "ab1" is retyped as "AB1", the loop counts 1
    // and this leaves 0, so the id is free; with another account " AB1 " it counts 2, leaves 1 and
    // the change is refused.
    if (account.acctID.trimmed().compare(newID, Qt::CaseInsensitive) == 0)
        --same;
    if (same > 0) {
        KVUtils::MsgBox(kIDExists);
        return false;
    }
    // Movements name the account by its id: changing it would orphan them.
    const auto movements = DBModule::CheckedTransactionsForAccountID(account.acctID);
    // A failed check is kept apart from an empty result: not knowing whether movements exist is
    // treated as a refusal.
    if (!movements) {
        KVUtils::MsgBox(kMovementsUnchecked);
        return false;
    }
    if (!movements->isEmpty()) {
        KVUtils::MsgBox(kMovementsNoIDChange);
        return false;
    }
    return true;
}

void ccAccounts::lbA_CellTextChanged(int row, int column, const QString& text)
{
    DBAccounts account;
    if (!LoadRow(row, account))
        return;
    bool save = true;
    switch (column) {
    case 0: account.acName = text; break;
    case 1: account.acDesc = text; break;
    case 2: {
        // Blanks around an id are no part of it, as on the account sheet.
        const QString newID = text.trimmed().toUpper();
        // The id is already in its stored form here, so " ab1 " is checked and saved as "AB1".
        save = IDChangeAllowed(account, newID);
        if (save)
            account.acctID = newID;
        break;
    }
    default: break;
    }
    if (save)
        account.SaveData();
    // Runs after a refused id as well, so that the cell shows the stored id again instead of the
    // typed one.
    Update();
    // The list is sorted by name, so an edited name may have moved the account; its row is looked
    // up again by key instead of reusing the old number.
    const int found = RowOfKey(account.mKey());
    if (found >= 0)
        lbA->ResetRow(found);
}

void ccAccounts::lbA_CellCurrencyChanged(int row, int column, Currency value)
{
    DBAccounts account;
    if (!LoadRow(row, account))
        return;
    // These numbers follow the columns filled in Update: 4 is the opening balance, 5 the credit
    // limit.
    if (column == 4)
        account.opBal = value;
    else if (column == 5)
        account.CreditLimit = value;
    account.SaveData();
    Update();
}

void ccAccounts::lbA_CellPopUpChanged(int row, int, const QString& newText, const QString&)
{
    DBAccounts account;
    if (!LoadRow(row, account))
        return;
    // The column parameter is unnamed because column 3 is the only one filled with a pop-up.
    const QString letter = TypeLetter(newText);
    if (!letter.isEmpty())
        account.acType = letter;
    account.SaveData();
    Update();
}

void ccAccounts::btnPlus_Action()
{
    DBAccounts account;
    account.acName = QStringLiteral("Untitled");
    account.acDesc = QStringLiteral("Untitled");
    account.acType = QStringLiteral("E");
    account.SaveData();
    Update();
    // A key still at -1 after saving means that no record was made, so there is no row to show.
    if (account.mKey() == -1)
        return;
    const int found = RowOfKey(account.mKey());
    if (found >= 0) {
        // The new account is sorted in under "Untitled", possibly out of view. It is scrolled to
        // the top and selected, so that the minus and modify buttons act on it at once.
        lbA->scrollTo(lbA->model()->index(found, 0), QAbstractItemView::PositionAtTop);
        lbA->SetListIndex(found);
    }
}

void ccAccounts::btnMinus_Action()
{
    const int row = lbA->ListIndex();
    if (row < 0) {
        KVUtils::MsgBox(kNoAccountSelected);
        return;
    }
    DBAccounts account;
    if (!LoadRow(row, account))
        return;
    // Deletion goes ahead only when the movements were read and there are none; a failed read
    // stops it just as a movement does.
    const auto movements = DBModule::CheckedTransactionsForAccountID(account.acctID);
    if (!movements) {
        KVUtils::MsgBox(kMovementsUnchecked);
        return;
    }
    if (!movements->isEmpty()) {
        KVUtils::MsgBox(kMovementsNoDelete);
        return;
    }
    account.Delete();
    Update();
}

void ccAccounts::btnMod_Action()
{
    const int row = lbA->ListIndex();
    if (row < 0) {
        KVUtils::MsgBox(kNoAccountSelectedMod);
        return;
    }
    // Loaded to make sure that the account still exists; the sheet below is given just the key.
    DBAccounts account;
    if (!LoadRow(row, account))
        return;
    // Without a main window, the window that holds this page serves as parent.
    QWidget* parentWindow = Main::Existing() ? static_cast<QWidget*>(Main::Existing()) : window();
    wAddAccount::Instance()->ShowWindowForKey(parentWindow, QStringLiteral("M"), account.mKey());
    Update();
}
