/*
 * Edits the payee rules in a three-column list that mirrors the ImpFilters table. Update reads the
 * table and tags each row with its rule's mKey, by which the handlers for editing and removing
 * find the rule again. Each handler changes one DBImpFilters record and then calls Update, so the
 * list shows what is stored rather than what was typed. Because a rebuild replaces the rows, the
 * edit handlers take the key first and pass it to Reselect afterwards.
 */
#include "ui/import/ccFilters.h"

#include "core/KVUtils.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBImpFilters.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"

const QString ccFilters::kNoFilterSelected = QStringLiteral("No Filter selected.");
const QString ccFilters::kSameAccount =
    QStringLiteral("Originating Account cannot be the same as the Posting Account.");

namespace {
constexpr int kButtonSize = 20;
}

ccFilters::ccFilters(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccFilters"));
    lbF = new SpecialListbox(this);
    lbF->setObjectName(QStringLiteral("lbF"));
    lbF->InitialValue = QStringLiteral("Originating Account\tFilter Text\tPost To Account");
    lbF->EditableColumns = QStringLiteral("0,1,2");
    lbF->SetHasHeading(false);
    lbF->SetColumnCount(3);
    lbF->SetScrollBarVertical(true);
    lbF->SetScrollBarHorizontal(false);
    lbF->setSelectionMode(QAbstractItemView::SingleSelection);
    lbF->TextColor = QColor(0, 0, 255);
    lbF->AlternateColor = QColor(255, 255, 198);
    lbF->HighlightColor = QColor(128, 0, 255);
    lbF->BackgroundColor = Qt::white;
    lbFH = ListLook::NewHeading(lbF, 16, QColor(128, 0, 64), QColor(102, 204, 255), QColor(228, 254, 255),
                                QColor(204, 204, 204));
    lbFH->setObjectName(QStringLiteral("lbFH"));
    // The filter text takes the room to spare; the two pop-ups of account ids show each whole
    // or by its first and last characters that tell the chart's ids apart.
    ColumnFitting::Fit(lbF, lbFH, 1, {}, {0, 2}, {0, 2});

    btnPlus = PMButton::Make(this, QStringLiteral("btnPlus"), 0, kButtonSize);
    btnMinus = PMButton::Make(this, QStringLiteral("btnMinus"), 1, kButtonSize);

    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    connect(lbF, &SpecialListbox::CellPopUpChanged, this, &ccFilters::lbF_CellPopUpChanged);
    connect(lbF, &SpecialListbox::CellTextChanged, this, &ccFilters::lbF_CellTextChanged);
    resize(300, 300);
}

void ccFilters::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bottom 20 pixels are kept for the buttons: at a height of 300 the list gets 280 and both
    // buttons sit at y = 280.
    const int listHeight = height() - kButtonSize;
    lbF->setGeometry(0, 0, width(), listHeight);
    btnPlus->move(0, listHeight);
    btnMinus->move(kButtonSize - 1, listHeight);
}

void ccFilters::Update()
{
    lbF->DeleteAllRows();
    ReadNote::Clear(lbF);
    // With no database open the list just stays empty, without a failure note.
    if (!imDB::db)
        return;
    const QStringList accounts = DBModule::AllAccounts();
    // A chart that could not be read would offer rules with no account to choose: nothing is listed.
    RecordSetPtr rs;
    if (!imDB::db->Error())
        rs = imDB::db->SQLSelect(
            QStringLiteral("Select * FROM ImpFilters ORDER BY ImpFilters.OriginAcct, ImpFilters.FilterText"));
    // Null both when reading the chart left an error and when the query itself failed, so either
    // case shows the same note.
    if (!rs) {
        ReadNote::Failed(lbF);
        return;
    }
    bool added = false;
    while (!rs->AtEnd()) {
        lbF->AddRow();
        const int row = lbF->LastIndex();
        lbF->SetRowTag(row, rs->Field(QStringLiteral("mKey")).IntegerValue());
        // The chart's accounts become the pop-up's choices, then the stored account is set as its
        // current one.
        lbF->CellValue(row, 0, accounts);
        lbF->CellPopupValue(row, 0, rs->Field(QStringLiteral("OriginAcct")).StringValue());
        lbF->CellValue(row, 1, rs->Field(QStringLiteral("FilterText")).StringValue());
        lbF->CellValue(row, 2, accounts);
        lbF->CellPopupValue(row, 2, rs->Field(QStringLiteral("PostTo")).StringValue());
        added = true;
        rs->MoveNext();
    }
    if (added)
        lbFH->Resize();
}

void ccFilters::btnPlus_Action()
{
    // The import page's rule run skips a rule whose two accounts are not in the chart, so these
    // placeholders post nothing until real accounts are chosen.
    DBImpFilters rule;
    rule.OriginAcct = QStringLiteral("untitled");
    rule.FilterText = QStringLiteral("new text");
    rule.PostTo = QStringLiteral("post to account");
    rule.SaveData();
    Update();
}

void ccFilters::btnMinus_Action()
{
    const int row = lbF->ListIndex();
    if (row < 0) {
        KVUtils::MsgBox(kNoFilterSelected);
        return;
    }
    DBImpFilters rule;
    // A rule that cannot be loaded is not deleted; the rebuild then shows what the table holds.
    if (rule.mKey(lbF->RowTag(row).toLongLong()))
        rule.Delete();
    Update();
}

void ccFilters::lbF_CellPopUpChanged(int row, int column, const QString& newText, const QString&)
{
    // Taken before Update, after which this row number may belong to another rule.
    const qint64 key = lbF->RowTag(row).toLongLong();
    DBImpFilters rule;
    // A rule removed meanwhile is not written back as a new one.
    if (rule.mKey(key)) {
        if (column == 0)
            rule.OriginAcct = newText;
        else if (column == 2)
            rule.PostTo = newText;
        // Tested after a change to either pop-up and without regard to case, so "Cash" against
        // "CASH" is refused. Nothing is saved then, and Update puts the stored account back in the
        // cell.
        if (rule.OriginAcct.compare(rule.PostTo, Qt::CaseInsensitive) != 0)
            rule.SaveData();
        else
            KVUtils::MsgBox(kSameAccount);
    }
    Update();
    Reselect(key);
    lbFH->Resize();
}

void ccFilters::lbF_CellTextChanged(int row, int, const QString& text)
{
    const qint64 key = lbF->RowTag(row).toLongLong();
    DBImpFilters rule;
    if (rule.mKey(key)) {
        // Stored in upper case: "coffee shop" becomes "COFFEE SHOP", and the rebuilt list shows it
        // that way.
        rule.FilterText = text.toUpper();
        rule.SaveData();
    }
    Update();
    Reselect(key);
    lbFH->Resize();
}

// The edited rule stays selected, also when its new value sorted it elsewhere.
void ccFilters::Reselect(qint64 key)
{
    // When no row carries the key, because the rule was removed meanwhile, nothing is selected
    // here.
    for (int row = 0; row < lbF->ListCount(); ++row) {
        if (lbF->RowTag(row).toLongLong() == key)
            lbF->ResetRow(row);
    }
}
