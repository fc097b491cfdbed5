#include "ui/main/ccLedgerAssets.h"

#include "controls/kvaSplitter.h"
#include "controls/TypedListGrid.h"
#include "ui/main/ListLook.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccMovements.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {
constexpr int kChooserShare = 40;   // percent of the page the chooser may take for its names
constexpr int kChooserLeast = 140;  // room for the start of a name and its id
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
    connect(m_Movements, &ccMovements::Filled, this, [this] { FitChooser(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_kvaSplitter1);
}

void ccLedgerAssets::kvaSplitter1_Open()
{
    m_kvaSplitter1->AddControl(m_AllAccountsDisplay, true);
    m_kvaSplitter1->AddControl(m_Movements, false);
    m_kvaSplitter1->SetPosition(201);   // the design place, unless a stored one follows
}

void ccLedgerAssets::Update()
{
    m_AllAccountsDisplay->AttachedCC = m_Movements;
    m_AllAccountsDisplay->DisplayType = DisplayType;
    m_AllAccountsDisplay->Update();
    m_Movements->SheetType = SheetType;
    FitChooser();
}

void ccLedgerAssets::FitChooser()
{
    // Before the splitter opens its stored or design place would override the width.
    if (!m_kvaSplitter1->IsOpen())
        return;
    const int names = ListLook::WholeWidth(m_AllAccountsDisplay->lbAc());
    if (names == 0)
        return;
    // The chooser follows its names, narrower as well as wider, up to a share of the page.
    const int wanted = std::max(std::min(names, width() * kChooserShare / 100), kChooserLeast);
    if (m_kvaSplitter1->Position() != wanted)
        m_kvaSplitter1->SetPosition(wanted);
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
