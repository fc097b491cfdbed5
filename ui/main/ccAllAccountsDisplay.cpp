/*
 * Lists the accounts of one of two database views by name and type, and hands the id of the picked
 * row to the attached movements panel. Each row carries its account id as a tag, which is how a
 * pick in the list becomes an account. Update() reads DisplayType and AttachedCC afresh on each
 * call, so the owner sets both before calling it.
 */
#include "ui/main/ccAllAccountsDisplay.h"

#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "controls/WorkProgress.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/ccMovements.h"

#include <QVBoxLayout>

ccAllAccountsDisplay::ccAllAccountsDisplay(QWidget* parent)
    : QWidget(parent)
{
    resize(432, 430);

    m_lbAc = new SpecialListbox(this);
    m_lbAc->InitialValue = "Name\tAccount Type";
    m_lbAc->SetHasHeading(false);
    m_lbAc->SetTextFont("Gill Sans", 14);
    m_lbAc->TextColor = QColor(64, 0, 128);
    m_lbAc->HighlightColor = QColor(255, 164, 67);
    m_lbAc->AlternateColor = QColor(246, 255, 198);
    m_lbAc->BackgroundColor = QColor(255, 255, 255);
    m_lbAc->GradientFill = false;
    m_lbAc->EditableColumns = QString();

    m_lbAcH = ListLook::NewHeading(m_lbAc, 14, QColor(0, 0, 255), QColor(255, 255, 102),
                                   QColor(255, 255, 209), QColor(204, 204, 204));
    m_lbAcH->Resize();   // all the titles show before the first refill
    ColumnFitting::Fit(m_lbAc, m_lbAcH, 0, {}, {0}, {1});   // names whole before the type

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lbAc, 1);

    connect(m_lbAc, &SpecialListbox::Change, this, [this] { lbAc_Change(); });
}

// Follows the same choice of view as Update(), without regard to case, so a change to the types
// one view holds has to be made here too.
QStringList ccAllAccountsDisplay::ListedTypes() const
{
    if (DisplayType.compare("A", Qt::CaseInsensitive) == 0)
        return {"A", "L", "B"};
    if (DisplayType.compare("E", Qt::CaseInsensitive) == 0)
        return {"E", "R"};
    return {};
}

void ccAllAccountsDisplay::Update()
{
    // Numbers this refill so that it can tell when another has started inside it. If this one
    // holds 4 and a nested call raises the counter to 5, this one stops at its next check instead
    // of adding its remaining rows to the newer list.
    const int serial = ++m_fillSerial;
    m_lbAc->DeleteAllRows();
    ReadNote::Clear(m_lbAc);

    // The view's name is chosen here, never taken from outside.
    QString sql;
    if (DisplayType.compare("A", Qt::CaseInsensitive) == 0)
        sql = "Select * FROM AllAssetAccounts";
    else if (DisplayType.compare("E", Qt::CaseInsensitive) == 0)
        sql = "Select * FROM AllExpenseAccounts";

    bool added = false;
    const RecordSetPtr rs = (imDB::db && !sql.isEmpty()) ? imDB::db->SQLSelect(sql) : RecordSetPtr();
    // A null result counts as a failed read only when a view was chosen; with DisplayType unset
    // the list just stays empty, without a note.
    if (!rs && !sql.isEmpty())
        ReadNote::Failed(m_lbAc);
    if (rs) {
        WorkProgress progress(this, QStringLiteral("Listing accounts"));
        while (!rs->AtEnd()) {
            m_lbAc->AddRow();
            const int row = m_lbAc->LastIndex();
            m_lbAc->SetRowTag(row, rs->Field("acctID").StringValue());
            m_lbAc->CellValue(row, 0, rs->Field("acName").StringValue());
            m_lbAc->CellValue(row, 1, rs->Field("ActType").StringValue());
            added = true;
            rs->MoveNext();
            progress.Tick();
            if (serial != m_fillSerial)
                return;   // a newer refill ran while the progress was shown
        }
    }
    if (added) {
        m_lbAcH->Resize();
        ColumnFitting::Fit(m_lbAc, m_lbAcH, 0, {}, {0}, {1});   // names whole before the type
    }
    // The old pick went with the deleted rows, so the panel is emptied too, even when nothing was
    // read.
    if (AttachedCC)
        AttachedCC->SetAccountID(QString());
}

void ccAllAccountsDisplay::lbAc_Change()
{
    if (!AttachedCC)
        return;
    const int index = m_lbAc->ListIndex();
    AttachedCC->SetAccountID(index < 0 ? QString() : m_lbAc->RowTag(index).toString());
}
