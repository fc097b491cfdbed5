/*
 * Lists the daybook definition files of the expense and sales folders, and lets the user open, add
 * or delete them. Update empties the list and intDB together and refills both through AddFolder,
 * one entry and one row per file, so that they keep the same order. Each row's tag holds the full
 * path, and RowFile hands it to the handlers, which work on the file itself and not on the shown
 * texts.
 */
#include "ui/maintenance/ccJSONTab.h"

#include "core/Common.h"
#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "posting/DayBookFolder.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookInOut.h"
#include "ui/main/ListLook.h"
#include "ui/maintenance/wDaybook.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>

const QString ccJSONTab::kNoBasisSelected = QStringLiteral("No Basis selected.\n\nNo file will be deleted.");
const QString ccJSONTab::kFileMissing = QStringLiteral("File does not exist.");

namespace {
constexpr int kButtonSize = 20;
}

ccJSONTab::ccJSONTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccJSONTab"));
    lbD = new SpecialListbox(this);
    lbD->setObjectName(QStringLiteral("lbD"));
    lbD->InitialValue = QStringLiteral("Daybook\tFile Name\tVAT Basis\tFirst Account");
    lbD->SetHasHeading(false);
    lbD->SetColumnCount(4);
    lbD->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lbD->SetScrollBarVertical(true);
    lbD->AlternateColor = QColor(QRgb(0xFFFFDF));
    lbD->HighlightColor = QColor(QRgb(0x8000FF));
    lbD->setSelectionMode(QAbstractItemView::SingleSelection);
    lbDHeading = ListLook::NewHeading(lbD, 16, QColor(QRgb(0x800040)), QColor(QRgb(0x66CCFF)),
                                      QColor(QRgb(0xE4FEFF)), QColor(QRgb(0xCCCCCC)));
    lbDHeading->setObjectName(QStringLiteral("lbDHeading"));
    // The file name takes the room to spare; the kind of daybook, bases and accounts show whole.
    ColumnFitting::Fit(lbD, lbDHeading, 1, {0, 2, 3});

    btnPlus = PMButton::Make(this, QStringLiteral("btnPlus"), 0, kButtonSize);
    btnMinus = PMButton::Make(this, QStringLiteral("btnMinus"), 1, kButtonSize);

    connect(lbD, &SpecialListbox::DoubleClick, this, [this] { lbD_DoubleClick(); });
    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    resize(628, 446);
}

void ccJSONTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same strip as on the accounts page: at a height of 446 the list takes 426, and the
    // second button starts at 19, overlapping the first by one pixel.
    const int listHeight = height() - kButtonSize;
    lbD->setGeometry(0, 0, width(), listHeight);
    btnPlus->move(0, listHeight);
    btnMinus->move(kButtonSize - 1, listHeight);
}

void ccJSONTab::Update()
{
    lbD->DeleteAllRows();
    // Must be cleared along with the rows, because AddFolder appends to both; otherwise old
    // entries would stay in front and entry and row numbers would no longer match.
    intDB.clear();
    AddFolder(Common::folderExpensesDayBook, QStringLiteral("Expense"));
    AddFolder(Common::folderSalesDayBook, QStringLiteral("Sales"));
    lbDHeading->Resize();
}

void ccJSONTab::AddFolder(const QString& folder, const QString& dbook)
{
    // A folder that is not set adds no rows, and the other one is still listed.
    if (folder.isEmpty())
        return;
    // The page lists the very definitions that the daybooks offer, from the same list.
    for (const DayBookFolder::Definition& listed : DayBookFolder::Definitions(folder)) {
        const QString name = QFileInfo(listed.Path).fileName();
        DayBookInOut definition;
        // Each file is read in full here, because the basis and the first account are found only
        // inside it.
        definition.InFile(listed.Path);
        struct_db entry;
        // FixedText holds each text to the byte length of its field, so a long file name may be
        // shown shortened.
        entry.dbook = FixedText(dbook, struct_db::DBookBytes);
        entry.filename = FixedText(name, struct_db::FileNameBytes);
        entry.vatbasis = FixedText(definition.VATBasis, struct_db::VATBasisBytes);
        // first() must not be called on an empty list; a definition without postings leaves the
        // account column blank.
        if (!definition.Posting.isEmpty())
            entry.first = FixedText(definition.Posting.first().acctid, struct_db::FirstBytes);
        intDB.append(entry);
        lbD->AddRow();
        const int row = lbD->LastIndex();
        lbD->CellValue(row, 0, entry.dbook);
        lbD->CellValue(row, 1, entry.filename);
        lbD->CellValue(row, 2, entry.vatbasis);
        lbD->CellValue(row, 3, entry.first);
        // The row finds its file by the full path, never by the name cut for the list.
        lbD->SetRowTag(row, listed.Path);
    }
}

QString ccJSONTab::RowFile(int row) const
{
    // With nothing selected the index is negative and the path comes back empty, which both
    // callers test before they touch a file.
    return row >= 0 && row < lbD->ListCount() ? lbD->RowTag(row).toString() : QString();
}

void ccJSONTab::lbD_DoubleClick()
{
    const int row = lbD->ListIndex();
    const QString path = RowFile(row);
    if (path.isEmpty())
        return;
    // The kind of daybook is taken from the text in column 0; whatever is not "Expense" opens as
    // sales.
    const bool expense = lbD->CellValueAsString(row, 0).compare(QStringLiteral("Expense"), Qt::CaseInsensitive) == 0;
    auto definition = std::make_unique<DayBookInOut>();
    definition->InFile(path);
    // A definition that could not be read has been said so; an empty sheet in its place could
    // write over it.
    if (!definition->Loaded())
        return;
    // The definition is handed over with std::move, so it must not be used here after this call.
    wDaybook::Instance()->ShowWindow(std::move(definition), expense ? QStringLiteral("E") : QStringLiteral("S"));
}

void ccJSONTab::btnPlus_Action()
{
    // A null pointer means that there is no definition to load; the sheet starts with the expense
    // kind.
    wDaybook::Instance()->ShowWindow(nullptr, QStringLiteral("E"));
    Update();
}

void ccJSONTab::btnMinus_Action()
{
    const int row = lbD->ListIndex();
    const QString path = RowFile(row);
    if (path.isEmpty()) {
        KVUtils::MsgBox(kNoBasisSelected);
        return;
    }
    // This form of the name is for the messages only; the test and the removal use the path.
    const QString name = ShownText::Visible(QFileInfo(path).fileName());
    // The file is looked up again because the list shows the folder as it was at the last Update,
    // and the file may have gone since.
    if (QFileInfo(path).isFile()) {
        if (QFile::remove(path))
            KVUtils::MsgBox(QStringLiteral("File ") + name + QStringLiteral(" deleted."));
        else
            KVUtils::MsgBox(QStringLiteral("File ") + name + QStringLiteral(" could not be deleted."));
        // The list is read again whether or not the removal worked, so it shows what is really in
        // the folders.
        Update();
    } else {
        KVUtils::MsgBox(kFileMissing + QStringLiteral("\n\n") + name);
    }
    // Both loaders run after a deletion, a failed deletion and a missing file alike; they are
    // skipped only when no row was selected.
    Common::loadEDBJSON();
    Common::loadSDBJSON();
}
