#include "ui/maintenance/ccOtherJSON.h"

#include "controls/ColumnFitting.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/main/StackPage.h"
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
    connect(WindowSplitter1, &kvaSplitter::Dragged, this, [this] { FitPanes(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WindowSplitter1);
    resize(628, 424);
}

void ccOtherJSON::WindowSplitter1_Open()
{
    WindowSplitter1->AddControl(VRates, true);
    WindowSplitter1->AddControl(YrStart, false);
    WindowSplitter1->FitPosition(kDesignLeft);   // the design place, unless a stored one follows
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
    // Side by side while the page shows both panes at their least, else the year start below
    // the rates: the page is never wider than its window.
    const int shown = StackPage::ShownWidth(this);
    const int handle = WindowSplitter1->handleWidth();
    const bool sideBySide = VRates->minimumSizeHint().width() + handle + YrStart->minimumSizeHint().width() <= shown;
    const Qt::Orientation orientation = sideBySide ? Qt::Horizontal : Qt::Vertical;
    if (WindowSplitter1->orientation() != orientation)
        WindowSplitter1->setOrientation(orientation);
    // Above the year start the rates keep the height they ask, the page scrolling down to the
    // year start if need be, rather than be squeezed to a row.
    VRates->setMinimumHeight(sideBySide ? 0 : VRates->sizeHint().height());
    if (!sideBySide) {
        WindowSplitter1->Place(VRates->minimumHeight(), VRates->minimumHeight(), QWIDGETSIZE_MAX);
        return;
    }
    const int needed = rates + (VRates->width() - VRates->lbVR->width());
    const int room = shown - handle - YrStart->minimumSizeHint().width();
    // Only ever to the right of the user's or the design place, as far as the rates need to
    // show whole and the year start keeps its least.
    WindowSplitter1->Place(std::min(std::max(kDesignLeft, needed), room), needed, room);
}
