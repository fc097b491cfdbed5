#include "ui/main/AccountLedger.h"

#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/NamesBand.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "controls/WorkProgress.h"
#include "controls/kvaSplitter.h"
#include "core/ShownText.h"
#include "core/kvExtendsGraphics.h"
#include "db/DBModule.h"
#include "db/KeptBook.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/StackPage.h"
#include "ui/main/ccActData.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kListWidth = 300;       // the list's design width beside the month
constexpr int kSplitterPlace = 301;   // the divider's design place
constexpr int kNamePadding = 12;      // a name's margins inside its row
constexpr int kListLeast = 140;       // above the month: room for a few rows
}

AccountLedger::AccountLedger(const QStringList& accountTypes, const QString& splitterName, QWidget* parent)
    : QWidget(parent), m_accountTypes(accountTypes)
{
    resize(768, 504);

    // A plain one-column list; the heading takes its caption from "InitialValue".
    m_list = new QTableWidget(0, 1, this);
    m_list->setProperty("InitialValue", QStringLiteral("Accounts"));
    m_list->horizontalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(24);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setDragEnabled(false);
    m_list->setPalette(kvExtendsGraphics::ReadableSelection(m_list->palette()));   // the chosen name reads

    m_ListBoxHeading1 = ListLook::NewHeading(m_list, 14, QColor(255, 255, 102), QColor(0, 128, 255),
                                             QColor(102, 255, 255), QColor(153, 153, 153));

    m_ActData = new ccActData(this);
    m_widestMonth = new ccActData(this);
    m_widestMonth->hide();
    // Above the month, the month's own controls stand beside the names.
    m_band = new NamesBand(m_list, m_ActData->Controls(), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (splitterName.isEmpty()) {
        m_box = layout;
        m_list->setFixedWidth(kListWidth);
        layout->setSpacing(16);
        layout->addWidget(m_band, 0, Qt::AlignLeft);
        layout->addWidget(m_ActData, 1);
    } else {
        m_WindowSplitter1 = new kvaSplitter(this);
        m_WindowSplitter1->NameForPrefs = splitterName;
        layout->setSpacing(0);
        layout->addWidget(m_WindowSplitter1);
        connect(m_WindowSplitter1, &kvaSplitter::Open, this, [this] { WindowSplitter1_Open(); });
        // A place the user drags the divider to becomes the list's own width, though never
        // narrower than its names while the month leaves room for them.
        connect(m_WindowSplitter1, &kvaSplitter::Dragged, this, [this] {
            if (m_WindowSplitter1->IsOpen())
                FitMonth(false);
        });
    }

    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { AccountList_Change(); });
    connect(m_ActData, &ccActData::Filled, this, [this] {
        // Filled from the book as it stood then: no older than what was kept at the last look.
        m_monthVersion = imDB::db ? imDB::db->Kept().Version() : 0;
        FitMonth(false);
    });
}

void AccountLedger::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);   // after the splitter's own, which placed its divider
    FitMonth(true);
}

void AccountLedger::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitMonth(true);
}

int AccountLedger::NamesWidth() const
{
    // The widest name, and a word at least while the list is empty.
    const QFontMetrics metrics = m_list->fontMetrics();
    int widest = metrics.horizontalAdvance(QStringLiteral("Wholesale Region"));
    for (int r = 0; r < m_list->rowCount(); ++r)
        if (const QTableWidgetItem* item = m_list->item(r, 0))
            widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    return widest + kNamePadding + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
}

int AccountLedger::WidestReadableWidth()
{
    if (!m_widestRead) {
        m_widestRead = true;
        // Within a refill the book was brought up already: what is kept is taken as it stands.
        if (m_widestKept ? m_widest.Retake(m_accountTypes) : m_widest.Reread(m_accountTypes, this))
            m_widest.FillMonth(m_widestMonth->lbDat());
    }
    return ColumnFitting::ReadableWidth(m_widestMonth->lbDat());
}

void AccountLedger::FitMonth(bool judge)
{
    // A page not shown is judged when it is: the widest month is read for a page seen.
    if (!isVisible())
        return;
    const int readable = ColumnFitting::ReadableWidth(m_ActData->lbDat());
    if (readable == 0)
        return;
    if (m_WindowSplitter1 && !m_WindowSplitter1->IsOpen())
        return;   // its stored or design place would override the width
    // The names are the list's first claim: it keeps the width the user gave it, never less
    // than its names need, and gives up room only while the month's payees would otherwise be
    // cut short of their readable least. When the names and the widest month any of them can
    // show, at its readable least, cannot stand side by side, the list goes above the month,
    // as wide as its names: the room and the book choose, never the account picked.
    const int names = NamesWidth();
    const int gap = m_WindowSplitter1 ? m_WindowSplitter1->handleWidth() : m_box->spacing();
    // The room the page shows, not the width a layout too wide for it has made the page.
    const int room = StackPage::ShownWidth(this) - gap;
    // The month's panel holds its list within its margins.
    const QMargins around = m_ActData->layout() ? m_ActData->layout()->contentsMargins() : QMargins();
    const int margins = around.left() + around.right();
    const auto least = [&](int listWidth) { return std::max(listWidth + margins, m_ActData->minimumSizeHint().width()); };
    const int widest = WidestReadableWidth();
    const bool sideBySide = judge ? names + least(widest) <= room : Beside();
    if (sideBySide != Beside())
        Arrange(sideBySide);
    // Above the month the band spans the page.
    const int band = StackPage::ShownWidth(this);
    // Within the arrangement the month shown is the one fitted.
    const int monthLeast = least(readable);
    if (sideBySide) {
        // A width the user gave is kept; the design width gives way down to what the names need
        // while the widest month is short of the room that shows it whole: a list's blank room is
        // no reason to cut a payee, and the account picked never moves the divider.
        const int design = m_WindowSplitter1 ? kSplitterPlace : kListWidth;
        const int monthWhole = std::max(ColumnFitting::WholeWidth(m_widestMonth->lbDat()) + margins, least(widest));
        const int fitted = std::max(names, std::min(design, room - monthWhole));
        if (m_WindowSplitter1) {
            m_WindowSplitter1->Place(fitted, names, room - monthLeast);
        } else if (const int width = std::max(names, std::min(fitted, room - monthLeast)); width != m_list->width()) {
            m_list->setFixedWidth(width);
        }
        m_band->StandBeside();
    } else {
        // Every account's row when they are few, else a third of the page, which scrolls.
        const int rows = ListLook::AllRowsHeight(m_list);
        const int high = std::max(std::min(rows, height() / 3), kListLeast);
        if (m_WindowSplitter1) {
            // As wide as its names, within the page, beside the controls as well.
            m_list->setMinimumWidth(std::min(names, band));
            m_list->setMaximumWidth(names);
            m_WindowSplitter1->Place(high, kListLeast, QWIDGETSIZE_MAX);
        } else {
            m_list->setFixedSize(names, high);
        }
        m_band->StandAbove(names, band);
    }
}

bool AccountLedger::Beside() const
{
    return m_WindowSplitter1 ? m_WindowSplitter1->orientation() == Qt::Horizontal
                             : m_box->direction() == QBoxLayout::LeftToRight;
}

void AccountLedger::Arrange(bool sideBySide)
{
    if (m_WindowSplitter1) {
        m_WindowSplitter1->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
        // Above the month the list keeps to the width of its names, at the left; beside it,
        // it fills its side of the divider.
        if (sideBySide) {
            m_list->setMinimumWidth(0);
            m_list->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        return;
    }
    m_box->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Above the month the band spans the page; beside it, it keeps to the list's width.
    m_box->setAlignment(m_band, sideBySide ? Qt::AlignLeft : Qt::Alignment());
    if (sideBySide) {
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void AccountLedger::WindowSplitter1_Open()
{
    if (!m_WindowSplitter1)
        return;
    // The heading lives inside the list and moves with it, in the band.
    m_WindowSplitter1->AddControl(m_band, true);
    m_WindowSplitter1->AddControl(m_ActData, false);
    m_WindowSplitter1->FitPosition(kSplitterPlace);   // the design place, unless a stored one follows
}

void AccountLedger::Update()
{
    Refill(true);
}

void AccountLedger::Refresh()
{
    Refill(false);
}

void AccountLedger::Refill(bool dropChoice)
{
    const int serial = ++m_fillSerial;
    m_widestRead = false;   // the book may have changed
    Names names;
    ReadNote::Clear(m_list);
    if (imDB::db) {
        QStringList conditions;
        QVariantList values;
        for (const QString& type : m_accountTypes) {
            conditions << "Accounts.acType = ?";
            values << type;
        }
        const RecordSetPtr rs = imDB::db->SQLSelect(
            "Select Accounts.acName, Accounts.acctID FROM Accounts WHERE " + conditions.join(" OR ") +
                " ORDER BY LOWER(Accounts.acName), Accounts.acName",
            values);
        if (!rs) {
            m_names.clear();
            m_list->clearSelection();
            m_list->setRowCount(0);
            ReadNote::Failed(m_list);
            return;
        }
        WorkProgress progress(this, QStringLiteral("Listing accounts"));
        for (; !rs->AtEnd(); rs->MoveNext()) {
            names.append({rs->Field("acName").StringValue(), rs->Field("acctID").StringValue()});
            progress.Tick();
            if (serial != m_fillSerial)
                return;   // a newer refill ran while the progress was shown
        }
    }
    if (dropChoice || names != m_names) {
        m_list->clearSelection();
        m_list->setRowCount(0);
        m_list->setRowCount(int(names.size()));
        for (int row = 0; row < names.size(); ++row) {
            // Shown on its one line as the lists show it; whole in its tool tip where a narrow list cuts it.
            const auto& [name, id] = names.at(row);
            auto* item = new QTableWidgetItem(ShownText::Visible(name));
            item->setToolTip(ShownText::ToolTip(name));
            item->setData(Qt::UserRole, id);   // the row tag
            m_list->setItem(row, 0, item);
        }
        m_names = names;
    }
    if (!imDB::db)
        return;
    // One look at the book, and one read of what was added, serve the month shown and the
    // widest month of a page seen, which is judged now. The page shows no account's balance: it
    // asks for no sum of the book.
    m_widestKept = isVisible();
    if (m_widestKept)
        WidestLedger::BringUp(this);
    else
        imDB::db->Kept().Update(KeptBook::ForNone);
    RereadMonth();
    FitMonth(true);   // the names may need more room than before
    m_widestKept = false;
}

void AccountLedger::RereadMonth()
{
    if (m_ActData->intAct.isEmpty() || !imDB::db)
        return;
    // A month whose read failed said that coming back reads it again, whatever the book did.
    if (imDB::db->Kept().Version() == m_monthVersion && !ReadNote::Stands(m_ActData))
        return;
    m_ActData->Update(m_ActData->intAct);
}

void AccountLedger::AccountList_Change()
{
    const QList<QTableWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return;   // no row chosen: the month panel keeps its account
    m_ActData->Update(chosen.first()->data(Qt::UserRole).toString());
}
