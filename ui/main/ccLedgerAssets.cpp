#include "ui/main/ccLedgerAssets.h"

#include "controls/ColumnFitting.h"
#include "controls/NamesBand.h"
#include "controls/kvaSplitter.h"
#include "controls/list/TypedListGrid.h"
#include "ui/main/ListLook.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccMovements.h"
#include "ui/main/StackPage.h"

#include <QFontMetrics>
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
    m_widestRange = new ccMovements(this);
    m_widestRange->hide();
    // Above the movements, their dates and buttons stand beside the chooser.
    m_band = new NamesBand(m_AllAccountsDisplay, m_Movements->Controls(), this);
    m_kvaSplitter1 = new kvaSplitter(this);
    m_kvaSplitter1->NameForPrefs = "Ledger";
    connect(m_kvaSplitter1, &kvaSplitter::Open, this, [this] { kvaSplitter1_Open(); });
    // A reload keeps the chooser where it stands: picking accounts one after another does not
    // make the page jump.
    connect(m_Movements, &ccMovements::Filled, this, [this] { FitChooser(false); });
    // The figures keep the room of those of every account of the picked one's type, as read with
    // the widest movements: a pick between accounts of one type moves no figure column where
    // the room holds them.
    m_Movements->KeepFiguresRoom = [this](SpecialListbox* list, const QString& accountID, const QDate& from,
                                          const QDate& to) {
        if (!accountID.isEmpty())
            ReadWidest();
        m_widest.HoldRange(list, accountID, from, to);
    };
    connect(m_kvaSplitter1, &kvaSplitter::Dragged, this, [this] { FitChooser(false); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_kvaSplitter1);
}

void ccLedgerAssets::kvaSplitter1_Open()
{
    m_kvaSplitter1->AddControl(m_band, true);
    m_kvaSplitter1->AddControl(m_Movements, false);
    m_kvaSplitter1->FitPosition(201);   // the design place, unless a stored one follows
}

void ccLedgerAssets::Update()
{
    m_AllAccountsDisplay->AttachedCC = m_Movements;
    m_AllAccountsDisplay->DisplayType = DisplayType;
    m_AllAccountsDisplay->Update();
    m_Movements->SheetType = SheetType;
    m_widestRead = false;   // the book may have changed
    FitChooser();
}

void ccLedgerAssets::ReadWidest()
{
    if (!m_widestRead) {
        m_widestRead = true;
        // The id column shows one account's id on every row, by its 8 characters at its
        // readable least: the widest so shown of those listed stands for them.
        const SpecialListbox* chooser = m_AllAccountsDisplay->lbAc();
        const QFontMetrics metrics(m_widestRange->lbM()->font());
        QString id;
        int idWidth = -1;
        for (int r = 0; r < chooser->ListCount(); ++r) {
            const QString tag = chooser->RowTag(r).toString();
            const int width = metrics.horizontalAdvance(SpecialListbox::CodeEnds(tag, 4));
            if (width > idWidth) {
                id = tag;
                idWidth = width;
            }
        }
        if (m_widest.Reread(m_AllAccountsDisplay->ListedTypes(), this) || id != m_widestID) {
            m_widestID = id;
            m_widest.FillRange(m_widestRange->lbM(), id);
        }
    }
}

int ccLedgerAssets::WidestReadableWidth()
{
    ReadWidest();
    return ColumnFitting::ReadableWidth(m_widestRange->lbM());
}

void ccLedgerAssets::FitChooser(bool judge)
{
    // A page not shown is judged when it is: the widest movements are read for a page seen.
    // Before the splitter opens its stored or design place would override the width.
    if (!isVisible() || !m_kvaSplitter1->IsOpen())
        return;
    const SpecialListbox* chooser = m_AllAccountsDisplay->lbAc();
    const int whole = ColumnFitting::WholeWidth(chooser);
    if (whole == 0)
        return;
    // The movements at their readable least (figures whole, codes their telling ends, texts
    // their first characters) come first, then the chooser's names, then the movements whole;
    // a cut text shows whole in its tool tip. When the names cannot stand beside the widest
    // movements any account listed can show, at their readable least, the chooser goes above
    // them, as wide as its names and types: the room and the book choose, never the pick.
    // The room the page shows, not the width a layout too wide for it has made the page.
    const int room = StackPage::ShownWidth(this) - m_kvaSplitter1->handleWidth();
    const int names = ColumnFitting::NamesWidth(chooser);
    // The movements' panel holds the list within its margins.
    const QMargins around = m_Movements->layout() ? m_Movements->layout()->contentsMargins() : QMargins();
    const int margins = around.left() + around.right();
    const auto leastOf = [&](int listWidth) { return std::max(listWidth + margins, m_Movements->minimumSizeHint().width()); };
    const int widestLeast = leastOf(WidestReadableWidth());
    const bool sideBySide = judge ? names + widestLeast <= room : m_kvaSplitter1->orientation() == Qt::Horizontal;
    // Within the arrangement the movements shown are the ones fitted.
    const int least = leastOf(ColumnFitting::ReadableWidth(m_Movements->lbM()));
    const Qt::Orientation orientation = sideBySide ? Qt::Horizontal : Qt::Vertical;
    if (m_kvaSplitter1->orientation() != orientation)
        m_kvaSplitter1->setOrientation(orientation);
    // Above the ledger the chooser keeps to the width of its names and types, within the page:
    // its panel's margins told by its layout, not by widths a layout still to come may change.
    const QLayout* panel = m_AllAccountsDisplay->layout();
    const QMargins frame = panel ? panel->contentsMargins() : QMargins();
    const int above = whole + frame.left() + frame.right();
    const int band = StackPage::ShownWidth(this);
    m_AllAccountsDisplay->setMinimumWidth(sideBySide ? 0 : std::min(above, band));
    m_AllAccountsDisplay->setMaximumWidth(sideBySide ? QWIDGETSIZE_MAX : above);
    if (!sideBySide) {
        // Every account's row when they are few, else a third of the page, which scrolls: the
        // rows of a refill counted now, not at the next turn of the event loop, so that the
        // chooser opens at the height it keeps; its frame and heading as they are drawn, not
        // as a list still to be laid out holds them.
        m_AllAccountsDisplay->lbAc()->ShowRowsNow();
        const int rows = ListLook::AllRowsHeight(chooser);
        m_kvaSplitter1->Place(std::max(std::min(rows, height() / 3), kChooserLeast), kChooserLeast, QWIDGETSIZE_MAX);
        m_band->StandAbove(above, band);
        return;
    }
    m_band->StandBeside();
    // Beside the widest movements, so that the account picked never moves the divider.
    int wanted = whole;
    if (wanted + widestLeast > room)
        wanted = std::max(names, room - widestLeast);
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
