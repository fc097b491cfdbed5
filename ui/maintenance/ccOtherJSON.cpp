#include "ui/maintenance/ccOtherJSON.h"

#include "controls/ColumnFitting.h"
#include "controls/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/maintenance/ccYearStart.h"

#include <QHBoxLayout>

#include <algorithm>

ccOtherJSON::ccOtherJSON(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccOtherJSON"));
    // Owned by the page from the start: the splitter takes them in only when it first opens.
    // Neither pane goes below its own least size, so the splitter never cuts a pop-up off.
    VRates = new ccVATRates(this);
    VRates->setObjectName(QStringLiteral("VRates"));
    YrStart = new ccYearStart(this);
    YrStart->setObjectName(QStringLiteral("YrStart"));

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
    FitPanes();
}

void ccOtherJSON::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);   // after the splitter's own, which placed its divider
    FitPanes();
}

void ccOtherJSON::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPanes();
}

void ccOtherJSON::FitPanes()
{
    if (!WindowSplitter1->IsOpen())
        return;   // its stored or design place would override the width
    const int rates = ColumnFitting::WholeWidth(VRates->lbVR);
    if (rates == 0)
        return;
    const int needed = rates + (VRates->width() - VRates->lbVR->width());
    const int room = width() - WindowSplitter1->handleWidth() - YrStart->minimumSizeHint().width();
    // Only ever to the right of the stored or design place.
    const int wanted = std::max(WindowSplitter1->Position(), std::min(needed, room));
    if (wanted != WindowSplitter1->Position())
        WindowSplitter1->FitPosition(wanted);   // the program's choice, not stored as the user's
}
