/*
 * Edits the VAT account and the list of rates stored in VATRates.json. Update reads the file into
 * a fresh V_Rates, and Setup and PopVR fill the page from it, row n of the list being element n of
 * v_Rates. The edit handlers change that object only while Editable allows, then write it out. A
 * failed write leads back to Update, so the page returns to what the file holds. Until the first
 * Update there is no V_Rates and edits do nothing.
 */
#include "ui/maintenance/ccVATRates.h"

#include "core/Common.h"
#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/PMButton.h"
#include "controls/ShownPopUp.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "posting/TypedPercentage.h"
#include "posting/V_Rates.h"
#include "ui/main/ListLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>

const QString ccVATRates::kNoRateSelected = QStringLiteral("No rate selected.");

namespace {
constexpr int kButtonSize = 20;
constexpr int kMargin = 20;
constexpr int kAccountLeft = 159;   // the VAT account's pop-up, right of its label
constexpr int kListTop = 100;
}

ccVATRates::ccVATRates(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccVATRates"));
    Label1 = new QLabel(QStringLiteral("VAT Rates"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = Label1->font();
    title.setPointSize(16);
    Label1->setFont(title);
    Label2 = new QLabel(QStringLiteral("VAT Account"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    puVAT = new QComboBox(this);
    puVAT->setObjectName(QStringLiteral("puVAT"));
    puVAT->setSizeAdjustPolicy(QComboBox::AdjustToContents);   // the pane keeps every account id whole

    lbVR = new SpecialListbox(this);
    lbVR->setObjectName(QStringLiteral("lbVR"));
    lbVR->InitialValue = QStringLiteral("Reference\tDisplay Text\tPercentage");
    lbVR->EditableColumns = QStringLiteral("0,1,2");
    lbVR->NumberFormat = QStringLiteral("#,###,###,##0.0\\ ;(#,###,###,##0.0);\\ ");
    lbVR->SetHasHeading(false);
    lbVR->SetColumnCount(3);
    lbVR->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lbVR->SetScrollBarVertical(true);
    lbVR->SetScrollBarHorizontal(false);
    lbVR->setSelectionMode(QAbstractItemView::SingleSelection);
    lbVATHeading = ListLook::NewHeading(lbVR, 16, QColor(QRgb(0x800040)), QColor(QRgb(0x66CCFF)),
                                        QColor(QRgb(0xE4FEFF)), QColor(QRgb(0xCCCCCC)));
    lbVATHeading->setObjectName(QStringLiteral("lbVATHeading"));
    // The display text takes the room to spare; the reference shows whole.
    ColumnFitting::Fit(lbVR, lbVATHeading, 1, {0});

    btnPlus = PMButton::Make(this, QStringLiteral("btnPlus"), 0, kButtonSize);
    btnMinus = PMButton::Make(this, QStringLiteral("btnMinus"), 1, kButtonSize);

    // The user's own choice only: filling and selecting by code runs no handler.
    connect(puVAT, &QComboBox::activated, this, [this] { puVAT_Change(); });
    connect(lbVR, &SpecialListbox::CellTextChanged, this, &ccVATRates::lbVR_CellTextChanged);
    connect(lbVR, &SpecialListbox::CellNumberTyped, this, &ccVATRates::lbVR_CellNumberTyped);
    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    resize(376, 300);
}

// Defined here, where V_Rates is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ccVATRates::~ccVATRates() = default;

void ccVATRates::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A pane 376 wide gives 336; below 40 the result is held at 0 rather than going negative.
    const int inner = qMax(0, width() - 2 * kMargin);
    Label1->setGeometry(kMargin, 20, inner, 20);
    Label2->setGeometry(39, 68, 100, 20);
    // At a width of 376 the pop-up gets 376 - 159 - 20 = 197. It never goes below the least width
    // Setup gave it, even if the pane is narrower.
    puVAT->setGeometry(kAccountLeft, 67, qMax(puVAT->minimumWidth(), width() - kAccountLeft - kMargin), 22);
    // The 32 kept below the list hold the 20-high buttons and a gap of 12: a height of 300 puts
    // the list from 100 to 268. The list keeps at least 20 however low the pane.
    const int listBottom = qMax(kListTop + kButtonSize, height() - 32);
    lbVR->setGeometry(kMargin, kListTop, inner, listBottom - kListTop);
    btnPlus->move(kMargin, listBottom);
    // One pixel of overlap, so the two buttons share an edge.
    btnMinus->move(kMargin + kButtonSize - 1, listBottom);
}

QSize ccVATRates::minimumSizeHint() const
{
    // The same left offset and margin as in resizeEvent; change them together, or the pop-up no
    // longer fits the width reported here.
    const int account = kAccountLeft + std::max(puVAT->minimumWidth(), puVAT->minimumSizeHint().width()) + kMargin;
    const int title = 2 * kMargin + Label1->minimumSizeHint().width();
    const int rows = 3 * lbVR->verticalHeader()->defaultSectionSize();
    return {std::max(account, title), kListTop + rows + 32};
}

QSize ccVATRates::sizeHint() const
{
    const int chrome = lbVR->height() - lbVR->viewport()->height();   // its heading and frame
    // Five rates ask for six rows; two or fewer ask for three, the same number the minimum height
    // is based on.
    const int rows = std::max(lbVR->ListCount() + 1, 3) * lbVR->verticalHeader()->defaultSectionSize();
    // The zero width leaves the minimum's width as it is; only the height grows with the rates.
    return minimumSizeHint().expandedTo({0, kListTop + chrome + rows + 32});
}

bool ccVATRates::Editable() const
{
    // A file with a damaged value is shown as it reads, and left for the user to mend.
    return vr && vr->Loaded() && vr->Damage().isEmpty();
}

void ccVATRates::Update()
{
    // Replacing the object drops every unsaved change and ends the life of any reference into the
    // old v_Rates.
    vr = std::make_unique<V_Rates>();
    vr->InFile(QDir(Common::folderJSON).filePath(QStringLiteral("VATRates.json")));
    if (!vr->Loaded()) {
        // What could not be read is never shown, edited or written over.
        vr->VatAccount.clear();
        vr->v_Rates.clear();
    }
    Setup();
    const bool editable = Editable();
    puVAT->setEnabled(editable);
    lbVR->setEnabled(editable);
    btnPlus->setEnabled(editable);
    btnMinus->setEnabled(editable);
}

// An editable file offers every account. A damaged one that still loaded offers just its stored
// account, so the value can be seen though not changed. With nothing loaded the pop-up stays
// empty.
void ccVATRates::Setup()
{
    puVAT->clear();
    if (Editable())
        ShownPopUp::Add(puVAT, DBModule::AllAccounts());
    else if (vr && vr->Loaded() && !vr->VatAccount.isEmpty())
        ShownPopUp::Add(puVAT, vr->VatAccount, vr->VatAccount);
    // Qt measures the preferred width again when the items change, the least width only once.
    puVAT->setMinimumWidth(puVAT->sizeHint().width());
    updateGeometry();
    // Chosen only after the items are in, as the choice is made among them.
    ShownPopUp::Choose(puVAT, vr ? vr->VatAccount : QString());
    PopVR();
}

// Rows are added in the order of v_Rates, with no sorting or skipping. The edit and delete
// handlers use the row number as an index into v_Rates, so this order must be kept.
void ccVATRates::PopVR()
{
    lbVR->DeleteAllRows();
    if (!vr)
        return;
    for (const struct_vat& rate : vr->v_Rates) {
        lbVR->AddRow();
        const int row = lbVR->LastIndex();
        lbVR->CellValue(row, 0, rate.Desc);
        lbVR->CellValue(row, 1, rate.display);
        lbVR->CellValue(row, 2, rate.percentage);
    }
    if (lbVR->ListCount() > 0)
        lbVATHeading->Resize();
}

// Callers must have passed Editable first, since vr is used here without a null check. After a
// failure vr is a different object.
void ccVATRates::Save()
{
    if (!vr->SaveData())
        Update();   // the page shows what is stored, never an edit that was not written
}

void ccVATRates::puVAT_Change()
{
    if (!Editable() || puVAT->currentIndex() < 0)
        return;
    vr->VatAccount = puVAT->currentData().toString();
    Save();
}

// Stores the edited text in vr, saves, then refills the list, so the cell shows the text as
// stored: capitals in column 0, and both columns cut to their fixed size.
void ccVATRates::lbVR_CellTextChanged(int row, int column, const QString& text)
{
    if (!Editable() || row < 0 || row >= vr->v_Rates.size())
        return;
    // Valid only until Update runs, which replaces vr; do not use it after a failed save.
    struct_vat& rate = vr->v_Rates[row];
    if (column == 0)
        rate.Desc = FixedText(text.toUpper(), V_Rates::DescBytes);
    else if (column == 1)
        rate.display = FixedText(text, V_Rates::DisplayBytes);
    if (!vr->SaveData()) {
        Update();
        return;
    }
    PopVR();
}

// The column only says where to put the stored rate back after a refusal; an accepted value goes
// to the percentage whatever the column.
void ccVATRates::lbVR_CellNumberTyped(int row, int column, const QString& text)
{
    if (!Editable() || row < 0 || row >= vr->v_Rates.size())
        return;
    // Judged on the text typed, as a rate of the file is: a refused rate keeps the one stored.
    const std::optional<double> percent = TypedPercentage::Read(text, QStringLiteral("VAT rate"));
    if (!percent) {
        lbVR->CellValue(row, column, vr->v_Rates[row].percentage);
        return;
    }
    vr->v_Rates[row].percentage = *percent;
    Save();
}

void ccVATRates::btnPlus_Action()
{
    if (!Editable())
        return;
    // A placeholder rate of 0 is saved at once, before the user has typed anything into it.
    vr->AddRate(QStringLiteral("?"), QStringLiteral("Untitled"), 0);
    if (!vr->SaveData()) {
        Update();
        return;
    }
    PopVR();
    // The new row is looked up by its display text instead of assuming where AddRate put it. The
    // first match in any letter case is selected.
    for (int row = 0; row < lbVR->ListCount(); ++row) {
        if (lbVR->CellValueAsString(row, 1).compare(QStringLiteral("Untitled"), Qt::CaseInsensitive) == 0) {
            lbVR->SetListIndex(row);
            break;
        }
    }
}

void ccVATRates::btnMinus_Action()
{
    const int row = lbVR->ListIndex();
    if (row < 0) {
        KVUtils::MsgBox(kNoRateSelected);
        return;
    }
    if (!Editable())
        return;
    // The list row serves directly as the index of the rate, which holds because PopVR keeps the
    // order.
    vr->RemoveRate(row);
    if (!vr->SaveData()) {
        Update();
        return;
    }
    PopVR();
}
