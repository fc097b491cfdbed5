#include "ui/main/ccLedgerAssets.h"

#include "controls/ColumnFitting.h"
#include "controls/kvaSplitter.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccMovements.h"
#include "ui/main/StackPage.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include <algorithm>

namespace {
constexpr int kChooserLeast = 140;  // room for the start of a name, or for a few rows
}

ccLedgerAssets::ccLedgerAssets(QWidget* parent)
    : QWidget(parent)
{
    resize(574, 462);

    m_AllAccountsDisplay = new ccAllAccountsDisplay(this);
    m_Movements = new ccMovements(this);
    m_kvaSplitter1 = new kvaSplitter(this);
    m_kvaSplitter1->NameForPrefs = "Ledger";
    connect(m_kvaSplitter1, &kvaSplitter::Open, this, [this] { kvaSplitter1_Open(); });
    // A refill may put the chooser above a wider ledger but never back beside it: picking
    // accounts one after another does not make the page jump.
    connect(m_Movements, &ccMovements::Filled, this, [this] { FitChooser(false); });
    connect(m_kvaSplitter1, &kvaSplitter::Dragged, this, [this] { FitChooser(false); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_kvaSplitter1);
}

void ccLedgerAssets::kvaSplitter1_Open()
{
    m_kvaSplitter1->AddControl(m_AllAccountsDisplay, true);
    m_kvaSplitter1->AddControl(m_Movements, false);
    m_kvaSplitter1->FitPosition(201);   // the design place, unless a stored one follows
}

void ccLedgerAssets::Update()
{
    m_AllAccountsDisplay->AttachedCC = m_Movements;
    m_AllAccountsDisplay->DisplayType = DisplayType;
    m_AllAccountsDisplay->Update();
    m_Movements->SheetType = SheetType;
    FitChooser();
}

void ccLedgerAssets::FitChooser(bool mayGoBeside)
{
    // Before the splitter opens its stored or design place would override the width.
    if (!m_kvaSplitter1->IsOpen())
        return;
    const SpecialListbox* chooser = m_AllAccountsDisplay->lbAc();
    const SpecialListbox* movements = m_Movements->lbM();
    const int whole = ColumnFitting::WholeWidth(chooser);
    if (whole == 0)
        return;
    // The movements at their readable least (figures whole, codes their telling ends, texts
    // their first characters) come first, then the chooser's names, then the movements whole;
    // a cut text shows whole in its tool tip. When the names cannot stand beside the movements
    // at their readable least, the chooser goes above them, as wide as its names and types.
    // The room the page shows, not the width a layout too wide for it has made the page.
    const int room = StackPage::ShownWidth(this) - m_kvaSplitter1->handleWidth();
    const int names = ColumnFitting::NamesWidth(chooser);
    // The movements' panel holds the list within its margins.
    const QMargins around = m_Movements->layout() ? m_Movements->layout()->contentsMargins() : QMargins();
    const int margins = around.left() + around.right();
    const int least = std::max(ColumnFitting::ReadableWidth(movements) + margins, m_Movements->minimumSizeHint().width());
    const bool sideBySide = names + least <= room && (mayGoBeside || m_kvaSplitter1->orientation() == Qt::Horizontal);
    const Qt::Orientation orientation = sideBySide ? Qt::Horizontal : Qt::Vertical;
    if (m_kvaSplitter1->orientation() != orientation)
        m_kvaSplitter1->setOrientation(orientation);
    // Above the ledger the chooser keeps to the width of its names and types.
    const int chrome = m_AllAccountsDisplay->width() - chooser->width();
    m_AllAccountsDisplay->setMaximumWidth(sideBySide ? QWIDGETSIZE_MAX : whole + std::max(chrome, 0));
    if (!sideBySide) {
        // Every account's row when they are few, else a third of the page, which scrolls.
        const int rows = chooser->verticalHeader()->length() + chooser->height() - chooser->viewport()->height();
        m_kvaSplitter1->Place(std::max(std::min(rows, height() / 3), kChooserLeast), kChooserLeast, QWIDGETSIZE_MAX);
        return;
    }
    int wanted = whole;
    if (wanted + least > room)
        wanted = std::max(names, room - least);
    wanted = std::min(wanted, whole);
    // A place the user gave stands in for the chooser's own width, the names and the movements'
    // readable least still kept.
    m_kvaSplitter1->Place(wanted, std::min(names, room - least), room - least);
}

void ccLedgerAssets::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);   // after the splitter's own, which placed its divider
    FitChooser();
}

void ccLedgerAssets::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitChooser();
}
