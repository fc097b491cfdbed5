#include "ui/maintenance/ccOtherJSON.h"

#include "controls/kvaSplitter.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/maintenance/ccYearStart.h"

#include <QHBoxLayout>

ccOtherJSON::ccOtherJSON(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccOtherJSON"));
    // Owned by the page from the start: the splitter takes them in only when it first opens.
    VRates = new ccVATRates(this);
    VRates->setObjectName(QStringLiteral("VRates"));
    VRates->setMinimumWidth(kMinPane);
    YrStart = new ccYearStart(this);
    YrStart->setObjectName(QStringLiteral("YrStart"));
    YrStart->setMinimumWidth(kMinPane);

    WindowSplitter1 = new kvaSplitter(this);
    WindowSplitter1->setObjectName(QStringLiteral("WindowSplitter1"));
    WindowSplitter1->NameForPrefs = QStringLiteral("OtherJSON");
    WindowSplitter1->setChildrenCollapsible(false);   // no docking
    connect(WindowSplitter1, &kvaSplitter::Open, this, [this] { WindowSplitter1_Open(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WindowSplitter1);
    resize(628, 424);
}

void ccOtherJSON::WindowSplitter1_Open()
{
    WindowSplitter1->AddControl(VRates, true);
    WindowSplitter1->AddControl(YrStart, false);
    WindowSplitter1->SetPosition(kDesignLeft);   // the design place, unless a stored one follows
}

void ccOtherJSON::Update()
{
    VRates->Update();
    YrStart->Update();
}
