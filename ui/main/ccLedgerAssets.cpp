#include "ui/main/ccLedgerAssets.h"

#include "controls/kvaSplitter.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccMovements.h"

#include <QHBoxLayout>

ccLedgerAssets::ccLedgerAssets(QWidget* parent)
    : QWidget(parent)
{
    resize(574, 462);

    m_AllAccountsDisplay = new ccAllAccountsDisplay(this);
    m_Movements = new ccMovements(this);
    m_kvaSplitter1 = new kvaSplitter(this);
    m_kvaSplitter1->NameForPrefs = "Ledger";
    connect(m_kvaSplitter1, &kvaSplitter::Open, this, [this] { kvaSplitter1_Open(); });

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
}
