#include "ui/import/ccImportOFX.h"

#include "core/BytesKeyed.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/MemoryRoom.h"
#include "core/NumberFormat.h"
#include "core/RoomSetAside.h"
#include "core/ShownText.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/WorkProgress.h"
#include "db/DBImpFilters.h"
#include "db/DBImpTrans.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "db/RepeatedDates.h"
#include "db/TakenRows.h"
#include "import/ImportRun.h"
#include "ui/import/ccFilters.h"
#include "ui/import/ParkedLines.h"
#include "ui/import/wGetAccount.h"
#include "ui/main/ListLook.h"
#include "ui/main/Main.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <vector>
#include <new>

const QString ccImportOFX::kSameAccount = QStringLiteral("Cannot use same account!");
const QString ccImportOFX::kNoQIFAccount = QStringLiteral("No QIF Account selected.");
const QString ccImportOFX::kPickNotStored = QStringLiteral(
    "Another user is working on that line at this moment, so the choice was not stored. Choose it again once their "
    "work has ended.");
const QString ccImportOFX::kListQuery = QStringLiteral(
    "Select\n ImpTrans.mKey, ImpTrans.AcctID, ImpTrans.TrnAmt, ImpTrans.DtPosted, ImpTrans.PostTo \nFROM ImpTrans \nORDER BY\n"
    " ImpTrans.Payee, ImpTrans.AcctID, ImpTrans.DtPosted, ImpTrans.mKey");

namespace {

// Tells what room refused left undone, in the room set aside for it. With no room even for the
// words, the lists' empty counts are what tells it: the program goes on.
void TellOfRoom(const std::function<QString()>& words)
{
    try {
        KVUtils::MsgBox(words());
    } catch (const std::bad_alloc&) {
    }
}

const QString kHeadings = QStringLiteral("Date\tAccount ID\tFITID\tBorC\tType\tReference\tPayee\tAmount\tPosting");
// The columns' types, a letter each: the parked lines, and the known ones with their choice
// of account and their filter box.
const QString kUnknownTypes = QStringLiteral("DSSSSSSCS");
const QString kKnownTypes = QStringLiteral("DSSSSSSCLB");

// Our own pictures: a statement page with an arrow into it, and two turning wheels.
QIcon Picture(bool import)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter g(&pixmap);
        g.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        g.scale(u, u);
        if (import) {
            g.setPen(QPen(QColor(80, 80, 80), 1));
            g.setBrush(Qt::white);
            g.drawRect(QRectF(4.5, 1.5, 10, 13));
            g.setPen(QPen(QColor(160, 160, 160), 1));
            for (int y = 5; y <= 11; y += 2)
                g.drawLine(QPointF(7, y), QPointF(13, y));
            g.setPen(QPen(QColor(0, 128, 0), 2));
            g.drawLine(QPointF(0.5, 8), QPointF(6, 8));
            g.drawLine(QPointF(4, 5.5), QPointF(6.5, 8));
            g.drawLine(QPointF(4, 10.5), QPointF(6.5, 8));
        } else {
            g.setPen(QPen(QColor(0, 0, 160), 1.5));
            g.setBrush(QColor(102, 204, 255));
            g.drawEllipse(QPointF(6, 6), 4.5, 4.5);
            g.setBrush(QColor(204, 255, 102));
            g.drawEllipse(QPointF(11, 11), 3.8, 3.8);
        }
        g.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A caption, or a count: a count shows a number, or nothing until the lines are counted.
QLabel* CountLabel(QWidget* parent, const QString& name, Qt::Alignment alignment, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(pal);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A list tab: the count line (with the tab's button at its right, if any) above the
// list, which fills the rest; gives the list's heading.
ListBoxHeading* LayOutListTab(QWidget* tab, QLabel* label, QLabel* number, SpecialListbox* list, QPushButton* button)
{
    auto* heading = ListLook::NewHeading(list, 14, QColor(0, 0, 255), QColor(204, 255, 102), QColor(246, 255, 218),
                                         QColor(204, 204, 204));
    auto* bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(number);
    bar->addStretch();
    if (button)
        bar->addWidget(button);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 6, 4, 4);   // the list takes the tab's width
    layout->addLayout(bar);
    layout->addWidget(list, 1);
    return heading;
}

} // namespace

SpecialListbox* ccImportOFX::NewList(QWidget* parent, const QString& name, int columns)
{
    auto* list = new SpecialListbox(parent);
    list->setObjectName(name);
    list->InitialValue = columns == 10 ? kHeadings + QStringLiteral("\tFilter") : kHeadings;
    list->SetHasHeading(false);
    list->SetColumnCount(columns);
    list->SetScrollBarVertical(true);
    list->SetScrollBarHorizontal(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetTextFont(QStringLiteral("Gill Sans"), 14);
    list->AlternateColor = QColor(255, 255, 206);
    list->HighlightColor = QColor(255, 204, 102);
    list->DateColor = QColor(0, 128, 64);
    list->NegativeCurrencyColor = QColor(255, 0, 0);
    list->DateFormat = QStringLiteral("dd-mmm-yyyy");
    list->DateAlign = 2;
    list->CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    list->CurrencyAlign = 1;
    list->StringAlign = 0;
    list->PopupListAlign = 2;
    list->BooleanAlign = 2;
    list->TrueText = QStringLiteral("Yes");
    list->FalseText = QStringLiteral("No");
    list->EditableColumns = columns == 10 ? QStringLiteral("8,9") : QString();
    return list;
}

ccImportOFX::ccImportOFX(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccImportOFX"));
    btnOFX = new QPushButton(Picture(true), QStringLiteral("Import OFX file(s)"), this);
    btnOFX->setObjectName(QStringLiteral("btnOFX"));
    btnQIF = new QPushButton(Picture(true), QStringLiteral("Import QIF file(s)"), this);
    btnQIF->setObjectName(QStringLiteral("btnQIF"));
    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));

    auto* unknown = new QWidget;
    Label1 = CountLabel(unknown, QStringLiteral("Label1"), Qt::AlignLeft, QStringLiteral("Number in View"));
    lblNum1 = CountLabel(unknown, QStringLiteral("lblNum1"), Qt::AlignHCenter);
    lbI = NewList(unknown, QStringLiteral("lbI"), 9);
    lbI->SetColumnTypes(kUnknownTypes);   // empty, its dates and amounts keep their titles whole
    lbIH = LayOutListTab(unknown, Label1, lblNum1, lbI, nullptr);
    // The payee takes the room to spare; the codes keep their first characters, the lines'
    // FITIDs and then the types giving way to the end that tells them apart before the
    // accounts' ids (the account a line is of and the one it is to be posted to, codes named
    // among the names) do.
    ColumnFitting::Fit(lbI, lbIH, 6, {}, {1, 6, 8}, {1, 2, 3, 4, 5, 8});

    auto* known = new QWidget;
    Label2 = CountLabel(known, QStringLiteral("Label2"), Qt::AlignLeft, QStringLiteral("Number in View"));
    lblNum2 = CountLabel(known, QStringLiteral("lblNum2"), Qt::AlignLeft);
    btnProcessKnown = new QPushButton(Picture(false), QStringLiteral("Process Known"), known);
    btnProcessKnown->setObjectName(QStringLiteral("btnProcessKnown"));
    lbI1 = NewList(known, QStringLiteral("lbI1"), 10);
    lbI1->SetColumnTypes(kKnownTypes);
    lbIH1 = LayOutListTab(known, Label2, lblNum2, lbI1, btnProcessKnown);
    // The posting pop-up offers the chart's accounts' ids: judged on all of them, so that a pick
    // moves no column, it shows each whole or by the first and last characters that tell them
    // apart, as the account a line is of does, before a payee is cut below its first
    // characters (its pick whole in its tool tip), and stays in view with the amount.
    ColumnFitting::Fit(lbI1, lbIH1, 6, {}, {1, 6, 8}, {1, 2, 3, 4, 5, 8});

    auto* filters = new QWidget;
    btnProcess = new QPushButton(Picture(false), QStringLiteral("Process"), filters);
    btnProcess->setObjectName(QStringLiteral("btnProcess"));
    Filters = new ccFilters(filters);
    auto* filtersBar = new QHBoxLayout;
    filtersBar->addStretch();
    filtersBar->addWidget(btnProcess);
    auto* filtersLayout = new QVBoxLayout(filters);
    filtersLayout->addLayout(filtersBar);
    filtersLayout->addWidget(Filters, 1);

    TabPanel1->addTab(unknown, QStringLiteral("Unknown"));
    TabPanel1->addTab(known, QStringLiteral("Known"));
    TabPanel1->addTab(filters, QStringLiteral("Filters"));

    auto* buttons = new QHBoxLayout;
    btnOFX->setMinimumSize(140, 22);
    btnQIF->setMinimumSize(140, 22);
    buttons->addWidget(btnOFX);
    buttons->addWidget(btnQIF);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(TabPanel1, 1);

    connect(btnOFX, &QPushButton::clicked, this, &ccImportOFX::btnOFX_Action);
    connect(btnQIF, &QPushButton::clicked, this, &ccImportOFX::btnQIF_Action);
    connect(TabPanel1, &QTabWidget::currentChanged, this, &ccImportOFX::TabPanel1_Change);
    connect(lbI1, &SpecialListbox::CellPopUpChanged, this, &ccImportOFX::lbI1_CellPopUpChanged);
    connect(btnProcessKnown, &QPushButton::clicked, this, &ccImportOFX::btnProcessKnown_Action);
    connect(btnProcess, &QPushButton::clicked, this, &ccImportOFX::btnProcess_Action);
    ChooseAccount = [](QWidget* parent) {
        wGetAccount sheet;
        return sheet.ShowWindow(parent);
    };
    resize(584, 370);
}

QSet<QString> ccImportOFX::ChartAccounts() const
{
    // Account ids are compared without regard to letter case, as the database does.
    return DBModule::CaselessIDs(DBModule::AllAccounts());
}

void ccImportOFX::Update()
{
    // Not in the middle of the page's own work, which may be waiting for another user inside its
    // transaction: the work reads the lists again as it ends.
    if (m_busy)
        return;
    const RoomSetAside aside;
    if (!Rebuild())
        TellOfRoom([] {
            return QStringLiteral("The parked lines are more than the memory left to list them; close other "
                                  "programs, then choose the Unknown tab to list them.");
        });
}

bool ccImportOFX::Rebuild()
{
    // Room refused while the lists are read leaves them empty, never the program ended.
    try {
        Fill();
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        ClearLists();
        return false;
    }
    return true;
}

void ccImportOFX::ClearLists()
{
    m_unknownLines.reset();
    m_knownLines.reset();
    m_fitPending = {};
    m_othersMark.clear();
    lbI->DeleteAllRows();
    lbI1->DeleteAllRows();
    lblNum1->clear();
    lblNum2->clear();
}

void ccImportOFX::BroughtIntoView(bool clicked)
{
    if (clicked || ListsMayHaveMoved()) {
        // The page is seen before its lines are read, however many wait.
        window()->repaint();
        Update();
    }
    // The payee rules are few: read whenever their tab is seen.
    if (TabPanel1->currentIndex() == 2)
        Filters->Update();
}

bool ccImportOFX::ListsMayHaveMoved()
{
    if (!m_filled || !m_unknownLines || !m_knownLines || m_linesUnread || !ReadNote::Shown(lbI).isEmpty()
        || !ReadNote::Shown(lbI1).isEmpty() || !imDB::db)
        return true;
    // Only this page writes the parked lines here, and it reads them again after: what moves
    // them otherwise is the chart, which decides their lists, and another user. A question that
    // cannot be asked answers "may have".
    const QStringList accounts = DBModule::AllAccounts();
    if (imDB::db->Error() || accounts != m_listedAccounts)
        return true;
    return imDB::db->ParkedLinesWrittenElsewhere(m_othersMark);
}

void ccImportOFX::LinesUnread(int fill)
{
    if (fill != m_fillSerial || !m_unknownLines || m_linesUnread)
        return;   // read anew since, or told already
    m_linesUnread = true;
    // The lists show no row they cannot read, and count nothing, until they are read again. What
    // they were read from stays for any work under way that holds it.
    lbI->ShowSource(nullptr);
    lbI1->ShowSource(nullptr);
    lblNum1->clear();
    lblNum2->clear();
    ReadNote::Failed({lbI, lbI1});
}

void ccImportOFX::Fill()
{
    const int serial = ++m_fillSerial;
    m_linesUnread = false;
    m_unknownLines.reset();
    m_knownLines.reset();
    m_othersMark.clear();
    lbI->DeleteAllRows();
    lbI1->DeleteAllRows();
    ReadNote::Clear({lbI, lbI1});
    // The lists are empty until read: their counts too.
    lblNum1->clear();
    lblNum2->clear();
    bool read = false;
    // A page of lines that cannot be read while the lists are painted is told after the painting,
    // and the lists then say they could not read it.
    const QPointer<ccImportOFX> page(this);
    const auto failed = [page, serial] {
        if (page)
            page->LinesUnread(serial);
    };
    auto unknown = std::make_shared<ParkedLines>(false, QStringList(), failed);
    std::shared_ptr<ParkedLines> known;
    if (imDB::db) {
        // The chart first: each line then goes straight into its list.
        const QStringList accounts = DBModule::AllAccounts();
        known = std::make_shared<ParkedLines>(true, accounts, failed);
        if (!imDB::db->Error()) {
            m_listedAccounts = accounts;
            m_listedChart = DBModule::CaselessIDs(accounts);
            // Before the lines are read: what anyone else writes from here on is told later.
            imDB::db->ParkedLinesWrittenElsewhere(m_othersMark);
            read = ReadLines(m_listedChart, *unknown, *known);
        }
    } else {
        known = std::make_shared<ParkedLines>(true, QStringList(), failed);
    }
    if (imDB::db && !read) {
        // Lines or chart unread: no line is listed under the wrong state and no count is shown.
        lblNum1->clear();
        lblNum2->clear();
        ReadNote::Failed({lbI, lbI1});
        return;
    }
    // The lists' views are told of their rows only where room is left for their own work.
    MemoryRoom::KeepWindowRoom();
    m_unknownLines = unknown;
    m_knownLines = known;
    lbI->ShowSource(unknown);
    lbI1->ShowSource(known);
    m_fitPending = {unknown->Rows() > 0, known->Rows() > 0};
    ShowCounts();
    // A first look at the page shows the list that holds the lines, as an import does.
    if (!m_filled || (isVisible() && !m_visited))
        ShowListOf(unknown->Rows(), known->Rows());
    m_filled = true;
    m_visited = m_visited || isVisible();
    FitListInView();
}

void ccImportOFX::FitListInView()
{
    const int shown = TabPanel1->currentIndex();
    if (shown < 0 || shown >= int(m_fitPending.size()) || !m_fitPending[size_t(shown)])
        return;
    m_fitPending[size_t(shown)] = false;
    (shown == 0 ? lbIH : lbIH1)->Resize();
}

void ccImportOFX::ShowCounts()
{
    if (m_linesUnread) {
        // Lines the lists could not read are not counted as none.
        lblNum1->clear();
        lblNum2->clear();
        return;
    }
    lblNum1->setText(NumberFormat::Format(qint64(lbI->ListCount()), QStringLiteral("###,##0")));
    lblNum2->setText(NumberFormat::Format(qint64(lbI1->ListCount()), QStringLiteral("###,##0")));
}

void ccImportOFX::ShowListOf(qint64 unknown, qint64 known)
{
    if (unknown + known <= 0)
        return;
    const int shown = known * 2 >= unknown + known ? 1 : 0;
    if (TabPanel1->currentIndex() != shown) {
        // Rebuilt just now: the tab's own refresh is not asked for again.
        const QSignalBlocker quiet(TabPanel1);
        TabPanel1->setCurrentIndex(shown);
    }
    FitListInView();
}

bool ccImportOFX::ReadLines(const QSet<QString>& chart, ParkedLines& unknown, ParkedLines& known)
{
    enum { Key, Account, Amount, Date, PostTo, Count };
    int at[Count];
    bool first = true;
    // Each account id is looked up in the chart once; the lines find the answer again by the
    // id's bytes. A book of ever new ids starts the table again rather than growing it.
    constexpr qsizetype kIdsKept = 4096;
    BytesKeyed<bool> charted;
    qsizetype ids = 0;
    // A long read tells what it does: the window waits on it.
    WorkProgress progress(this, QStringLiteral("Listing the parked lines…"));
    progress.KeepWindowRoom();
    qint64 lines = 0;
    RepeatedDates dates;
    return imDB::db->SQLEachLong(kListQuery, {}, [&](const RowValues& row) {
        if (first) {
            // The columns are found by name once; each row is then read by position.
            const char* names[Count] = {"mKey", "AcctID", "TrnAmt", "DtPosted", "PostTo"};
            for (int i = 0; i < Count; ++i)
                at[i] = row.ColumnIndex(QLatin1StringView(names[i]));
            first = false;
        }
        if ((++lines & 1023) == 0)
            progress.Tick(lines);
        const QByteArrayView account = at[Account] < 0 ? QByteArrayView() : row.Utf8(at[Account]);
        bool inChart = false;
        const bool* found = charted.Find(account);
        if (found) {
            inChart = *found;
        } else {
            inChart = chart.contains(DBModule::CaselessID(QString::fromUtf8(account)));
            if (++ids > kIdsKept) {
                charted = BytesKeyed<bool>();
                ids = 1;
            }
            charted.Add(account, inChart);
        }
        ParkedLines& lines = inChart ? known : unknown;
        lines.Add(at[Key] < 0 ? qint64(0) : row.Integer(at[Key]), at[Amount] < 0 ? Currency() : row.Amount(at[Amount]),
                  at[Date] < 0 ? 0 : MonthOf(row.Utf8(at[Date]), dates), at[PostTo] >= 0 && !row.Utf8(at[PostTo]).isEmpty());
        // The first line of each account is measured with the lines a list samples, whatever
        // its place: no account's id is cut for lines of others.
        if (!found)
            lines.AddAccountRow();
        return true;
    });
}

int ccImportOFX::MonthOf(QByteArrayView date, RepeatedDates& dates)
{
    // Stored as "yyyy-MM-dd", maybe with a time after it: the month is its two digits.
    if (date.size() >= 10 && date[4] == '-' && date[7] == '-' && date[5] >= '0' && date[5] <= '1' && date[6] >= '0'
        && date[6] <= '9') {
        const int month = (date[5] - '0') * 10 + (date[6] - '0');
        if (month >= 1 && month <= 12)
            return month;
    }
    const std::optional<QDate> read = dates.Of(date);
    return read && read->isValid() ? read->month() : 0;
}

void ccImportOFX::btnOFX_Action()
{
    const QStringList files = KVUtils::GetOpenTextDialogMulti(QStringLiteral("ofx"), QStringLiteral("Import OFX File(s)"),
                                                              QStringLiteral("Import OFX"));
    if (!files.isEmpty())
        ImportOFX(files);
}

void ccImportOFX::btnQIF_Action()
{
    const QStringList files = KVUtils::GetOpenTextDialogMulti(QStringLiteral("qif"), QStringLiteral("Import QIF File(s)"),
                                                              QStringLiteral("Import QIF"));
    if (!files.isEmpty())
        ImportQIF(files);
}

void ccImportOFX::TabPanel1_Change(int index)
{
    // A list chosen is the user's: the page no longer chooses one as it is filled.
    m_visited = true;
    if (index == 0)
        Update();
    else if (index == 1 && (m_linesUnread || !ReadNote::Shown(lbI1).isEmpty()))
        Update();   // its words said that coming back reads it again
    else if (index == 1)
        FitListInView();
    else if (index == 2)
        Filters->Update();
}

void ccImportOFX::lbI1_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText)
{
    // Another piece of work of the page's holds the book: the choice waits for the user to make it again.
    if (m_busy || !imDB::db) {
        lbI1->CellPopupValue(row, column, oldText);
        return;
    }
    enum class Pick { Stored, Same, Gone, Held, Failed };
    Pick pick = Pick::Failed;
    const qint64 key = lbI1->RowTag(row).toLongLong();
    m_busy = true;
    {
        // The line is taken before it is read and stored, so that nobody else's write of it falls between.
        DBTransaction storing;
        const bool began = storing.IsOpen();
        if (began) {
            const TakenRows taken(QStringLiteral("ImpTrans"), {key});
            DBImpTrans line;
            switch (taken.Of(key)) {
            case TakenRows::Row::Held:
                pick = Pick::Held;
                break;
            case TakenRows::Row::Gone:
                pick = Pick::Gone;
                break;
            case TakenRows::Row::Unread:
                KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
                break;
            case TakenRows::Row::Taken:
                // A line gone from the table meanwhile is neither stored again nor inserted anew.
                if (!line.mKey(key)) {
                    pick = imDB::db->Error() ? Pick::Failed : Pick::Gone;
                } else if (newText.compare(line.AcctID, Qt::CaseInsensitive) == 0) {
                    pick = Pick::Same;
                } else {
                    line.PostTo = newText;
                    // A save that updated no row found the line gone: it stores nothing.
                    if (line.SaveData())
                        pick = imDB::db->RowsChanged() == 1 ? Pick::Stored : imDB::db->Error() ? Pick::Failed : Pick::Gone;
                    if (pick == Pick::Stored && !storing.Commit()) {
                        pick = Pick::Failed;
                        KVUtils::MsgBox(QStringLiteral("Database Error.\n") + storing.Failure());
                    }
                }
                break;
            }
        }
        if (!began && imDB::db->LockNotTaken())
            pick = Pick::Held;
        else if (!began)
            KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
    }
    m_busy = false;
    switch (pick) {
    case Pick::Stored:
        lbIH1->Resize();
        break;
    case Pick::Same:
        KVUtils::MsgBox(kSameAccount);
        lbI1->CellPopupValue(row, column, oldText);
        break;
    case Pick::Held:
        KVUtils::MsgBox(kPickNotStored);
        lbI1->CellPopupValue(row, column, oldText);
        break;
    case Pick::Gone:
        KVUtils::MsgBox(QStringLiteral("Another user posted or removed that line meanwhile, so the choice was not "
                                       "stored. The lists are read again."));
        Update();
        break;
    case Pick::Failed:
        break;
    }
}

void ccImportOFX::btnProcessKnown_Action()
{
    ProcessKnown();
}

void ccImportOFX::btnProcess_Action()
{
    UpdateFilters();
}

bool ccImportOFX::ReadStatements(const QStringList& files, bool qif, const QString& account, ImportRun::Lines& lines)
{
    WorkProgress progress(this, QStringLiteral("Reading statements…"), files.size() * 1000, true);
    progress.KeepWindowRoom();
    QStringList messages;
    const bool read = ImportRun::ReadStatements(files, qif, account, lines, messages, [&progress](qint64 done, qint64) {
        progress.Tick(done);
        return !progress.Canceled();
    });
    for (const QString& message : messages)
        KVUtils::MsgBox(message);
    return read;
}

void ccImportOFX::ImportOFX(const QStringList& files)
{
    if (files.isEmpty() || m_busy)
        return;
    ImportStatements(files, false, QString());
}

void ccImportOFX::ImportQIF(const QStringList& files)
{
    if (files.isEmpty() || m_busy)
        return;
    const QString account = ChooseAccount(Main::Existing() ? static_cast<QWidget*>(Main::Existing()) : window());
    if (account.isEmpty()) {
        KVUtils::MsgBox(kNoQIFAccount);
        return;
    }
    ImportStatements(files, true, account);
}

void ccImportOFX::ImportStatements(const QStringList& files, bool qif, const QString& account)
{
    // Room refused anywhere along the import ends the import, never the program: the run tells
    // what the book holds, and the page whatever it could not do after, in room set aside.
    const RoomSetAside aside;
    m_runState = ImportRun::State::NotWritten;
    try {
        ImportRun::Lines lines;
        if (ReadStatements(files, qif, account, lines))
            RunImport(std::move(lines));
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        m_busy = false;
        // Told as the book holds it: the run may have been written before room ran out.
        if (m_runState == ImportRun::State::NotWritten) {
            TellOfRoom([&] { return ImportRun::NoRoom(files); });
            return;
        }
        // The lists were the book's before the import: they count nothing until read again.
        ClearLists();
        TellOfRoom([&] {
            return QStringLiteral("%1: the memory left was too little to finish the import; close other programs, "
                                  "then choose the Unknown tab to see which lines are in the book.")
                .arg(ImportRun::FileNames(files));
        });
    }
}

void ccImportOFX::RunImport(ImportRun::Lines lines)
{
    ImportRun::Outcome outcome;
    m_busy = true;
    // Room refused around the run (the chart, the progress) ends the run before it writes,
    // never the program; the run itself tells room refused along it.
    try {
        m_chart = ChartAccounts();
        WorkProgress progress(this, QStringLiteral("Importing statement lines…"), lines.size(), true);
        progress.KeepWindowRoom();
        outcome = ImportRun::Run(lines, QDir(Common::folderJSON).filePath(QStringLiteral("TransTypes.json")), m_chart,
                                 [&progress](qint64 done, qint64) {
                                     progress.Tick(done);
                                     return !progress.Canceled();
                                 });
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        if (outcome.messages.isEmpty())
            outcome.messages << ImportRun::NoRoom(lines);
    }
    m_busy = false;
    m_runState = outcome.state;
    // The lines read are let go of once written: the lists filled after take their room.
    const QString names = lines.Files();
    lines = ImportRun::Lines();
    for (const QString& message : std::as_const(outcome.messages))
        KVUtils::MsgBox(message);
    if (outcome.state == ImportRun::State::Unknown) {
        // What the book holds cannot be told: the lists show it.
        Update();
        return;
    }
    if (!outcome.Written())
        return;
    if (RunWritten)
        RunWritten();
    // Lines in the book get the payee rules, whatever the engine said of its commit.
    if (!RunRules())
        TellOfRoom([&] {
            return QStringLiteral("%1: the statement lines were imported, but the memory left was too little to apply "
                                  "the payee rules to them; close other programs, then press Process on the Filters tab.")
                .arg(names);
        });
    if (!Rebuild()) {
        TellOfRoom([&] {
            return QStringLiteral("%1: the statement lines were imported, but the memory left was too little to list "
                                  "them; close other programs, then choose the Unknown tab to list them.")
                .arg(names);
        });
        return;
    }
    // The page shows the list the run's parked lines went to, the Known one when most did.
    ShowListOf(outcome.parked - outcome.parkedKnown, outcome.parkedKnown);
}

bool ccImportOFX::ProcessCurrent(const DBImpTrans& line, const QString& postTo)
{
    if (!m_busy)
        m_chart = ChartAccounts();
    return ImportRun::Post(line, postTo, QStringLiteral("IMPORT"), m_chart);
}

QString ccImportOFX::LeftToOthers(qsizetype lines, const QString& again)
{
    return QStringLiteral("Another user is posting or changing %1 of these lines at this moment: %2 left as that "
                          "user leaves %3. To post what is still waiting once their work has ended, %4 again.")
        .arg(lines == 1 ? QStringLiteral("one") : QString::number(lines),
             lines == 1 ? QStringLiteral("it was") : QStringLiteral("they were"),
             lines == 1 ? QStringLiteral("it") : QStringLiteral("them"), again);
}

void ccImportOFX::UpdateFilters()
{
    if (m_busy)
        return;
    const RoomSetAside aside;
    if (!RunRules())
        TellOfRoom([] {
            return QStringLiteral("The parked lines are more than the memory left to apply the payee rules to them; "
                                  "close other programs, then press Process on the Filters tab again.");
        });
    Update();
}

bool ccImportOFX::RunRules()
{
    // Room refused while a rule runs ends that rule's transaction, which is rolled back on the
    // way out, and the rules after it.
    try {
        QList<qint64> keys;
        // In the order the rules were made, the same on every engine.
        if (RecordSetPtr rs = imDB::db ? imDB::db->SQLSelect(QStringLiteral("Select mkey FROM ImpFilters ORDER BY mkey"))
                                       : RecordSetPtr()) {
            for (; !rs->AtEnd(); rs->MoveNext())
                keys.append(rs->Field(QStringLiteral("mkey")).IntegerValue());
        }
        // Rules over many lines take a while: the window tells so.
        WorkProgress progress(this, QStringLiteral("Applying the payee rules…"), keys.size());
        progress.KeepWindowRoom();
        m_progress = &progress;
        m_leftToOthers = 0;
        m_bookHeld = false;
        // A book another user held past the wait is not waited for again by the rules after.
        for (qint64 key : keys) {
            UpdateProcess(key);
            progress.Tick();
            if (m_bookHeld)
                break;
        }
        m_progress = nullptr;
        if (m_bookHeld)
            KVUtils::MsgBox(QStringLiteral("Another user is writing to the book at this moment, so the payee rules "
                                           "were not all applied. Press Process on the Filters tab again once their "
                                           "work has ended."));
        else if (m_leftToOthers > 0)
            KVUtils::MsgBox(LeftToOthers(m_leftToOthers, QStringLiteral("press Process on the Filters tab")));
    } catch (const std::bad_alloc&) {
        m_progress = nullptr;
        RoomSetAside::LetGo();
        m_busy = false;
        return false;
    }
    return true;
}

void ccImportOFX::UpdateProcess(qint64 key)
{
    if (m_busy || !imDB::db)
        return;
    DBImpFilters rule;
    if (!rule.mKey(key))
        return;
    m_chart = ChartAccounts();
    const QSet<QString>& chart = m_chart;
    // A rule without two accounts of the chart (the plus button's placeholder) is skipped.
    if (rule.OriginAcct.isEmpty() || rule.PostTo.isEmpty() || !chart.contains(DBModule::CaselessID(rule.OriginAcct))
        || !chart.contains(DBModule::CaselessID(rule.PostTo)))
        return;
    m_busy = true;
    {
        DBTransaction bracket;
        if (bracket.IsOpen()) {
            // Letter case is ignored for A-Z only, as SQLite's NOCASE and UPPER do: under the
            // byte collation PostgreSQL folds the same letters, so both engines pick the same lines.
            // PostgreSQL's LIKE takes a backslash as its escape, SQLite's none: both are given
            // that escape and the rule's backslashes are doubled, so that a backslash stands for
            // itself on both, while "%" and "_" stay wildcards.
            QString pattern = rule.FilterText;
            pattern.replace(u'\\', QStringLiteral("\\\\"));
            const QString matches = QStringLiteral(
                "AcctID = ? AND lower(AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\") AND "
                "UPPER(Payee COLLATE \"BINARY\") LIKE '%' || UPPER(? COLLATE \"BINARY\") || '%' ESCAPE '\\'");
            const QVariantList matched{rule.OriginAcct, rule.OriginAcct, pattern};
            // The lines the rule may post, those it matches and those given its account already,
            // taken before any of them is written: a line another user is posting, removing or
            // changing meanwhile is left to them. Their keys alone: a rule may name most of the lines.
            std::vector<qint64> candidates;
            imDB::db->SQLEachLong(QStringLiteral("Select mKey FROM ImpTrans WHERE (") + matches
                                      + QStringLiteral(") OR ImpTrans.PostTo = ?"),
                                  matched + QVariantList{rule.PostTo}, [&candidates](const RowValues& row) {
                                      candidates.push_back(row.Integer(0));
                                      return true;
                                  });
            std::optional<TakenRows> taken;
            if (!imDB::db->Error())
                taken.emplace(QStringLiteral("ImpTrans"), std::move(candidates));
            if (taken && !taken->Failed()) {
                m_leftToOthers += taken->HeldCount();
                // Only lines nobody else holds are given the rule's account: none is waited for.
                imDB::db->SQLExecute(QStringLiteral("UPDATE ImpTrans SET PostTo = ? WHERE mKey IN (SELECT mKey FROM "
                                                    "ImpTrans WHERE ")
                                         + matches + imDB::db->TakesRows() + u')',
                                     QVariantList{rule.PostTo} + matched);
            }
            std::vector<qint64> lines;
            if (taken && !taken->Failed() && !imDB::db->Error())
                imDB::db->SQLEachLong(QStringLiteral("Select mKey FROM ImpTrans WHERE ImpTrans.PostTo = ? ORDER BY mKey"),
                                      {rule.PostTo}, [&lines](const RowValues& row) {
                                          lines.push_back(row.Integer(0));
                                          return true;
                                      });
            // Each line is posted and removed in a savepoint of its own: a line whose posting fails
            // stays parked, and only the lines posted leave ImpTrans. A line that came after the
            // lines were taken waits for the next run of the rules.
            for (qint64 lineKey : lines) {
                if (m_progress)
                    m_progress->Tick(m_progress->Done());
                if (taken->Of(lineKey) != TakenRows::Row::Taken)
                    continue;
                ImportRun::PostParked(lineKey, QStringLiteral("BNK"), chart, [&chart](const DBImpTrans& line) {
                    return chart.contains(DBModule::CaselessID(line.AcctID));
                });
            }
            if (!bracket.Commit())
                KVUtils::MsgBox(QStringLiteral("Database Error.\n") + bracket.Failure());
        } else {
            m_bookHeld = imDB::db->LockNotTaken();
        }
    }
    m_busy = false;
}

void ccImportOFX::ProcessKnown()
{
    if (m_busy || !imDB::db)
        return;
    const RoomSetAside aside;
    bool shown = false;
    // Room refused while the lines are posted rolls their transaction back on the way out:
    // nothing of the press is written, and the program goes on.
    try {
        shown = PostKnown();
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        m_busy = false;
        TellOfRoom([] {
            return QStringLiteral("The lines to post are more than the memory left to post them; nothing was posted. "
                                  "Close other programs and press Process Known again.");
        });
    }
    if (!shown)
        Update();
}

bool ccImportOFX::PostKnown()
{
    const QStringList accounts = DBModule::AllAccounts();
    const bool chartRead = !imDB::db->Error();
    m_chart = DBModule::CaselessIDs(accounts);
    const QSet<QString>& chart = m_chart;
    // The rows show the book as the lists read it, with this page's own picks, unless another
    // user wrote the parked lines since: a row read since then shows the book as it is now, and
    // may show a posting account nobody picked here.
    const bool othersWrote = imDB::db->ParkedLinesWrittenElsewhere(m_othersMark);
    // The lists stay as they are, less the lines posted, only where they still show the book:
    // the same chart, nobody else's writing, and every line posted as listed.
    bool asListed = chartRead && accounts == m_listedAccounts && !othersWrote;
    // The listed lines that may be posted: those that had a posting account when listed, those
    // picked since, and those given one by another user since. Each qualifies, as its row shows
    // it, by a Posting and an account of the chart now; in the lists' order, the "Unknown" list
    // first.
    struct Listed
    {
        int list = 0;
        int row = 0;
        qint64 key = 0;
    };
    std::vector<Listed> worklist;
    const std::array<SpecialListbox*, 2> lists{lbI, lbI1};
    const std::array<ParkedLines*, 2> lines{m_unknownLines.get(), m_knownLines.get()};
    std::array<std::vector<int>, 2> candidates;
    if (othersWrote)
        candidates = RowsPostedToNow();
    for (size_t l = 0; l < lists.size(); ++l) {
        if (!lines[l])
            continue;
        std::vector<int>& rows = candidates[l];
        rows.insert(rows.end(), lines[l]->PostedRows().cbegin(), lines[l]->PostedRows().cend());
        if (l == 1) {
            const QVector<int> picked = lbI1->ChangedRows(8);
            rows.insert(rows.end(), picked.cbegin(), picked.cend());
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    WorkProgress progress(this, QStringLiteral("Posting the known lines…"),
                          qint64(candidates[0].size() + candidates[1].size()) * 2);
    progress.KeepWindowRoom();
    // A rule is saved for each ticked Known line that qualifies, before the postings' transaction.
    const QVector<int> ticked = lbI1->ChangedRows(9);
    for (size_t l = 0; l < lists.size(); ++l) {
        SpecialListbox* list = lists[l];
        for (const int row : candidates[l]) {
            progress.Tick();
            const QString account = list->CellValueAsString(row, 1);
            const QString postTo = list->CellValueAsString(row, 8);
            if (postTo.isEmpty() || !chart.contains(DBModule::CaselessID(account)))
                continue;
            worklist.push_back(Listed{int(l), row, list->RowTag(row).toLongLong()});
            if (l != 1 || !std::binary_search(ticked.cbegin(), ticked.cend(), row) || !list->CellValueAsBoolean(row, 9))
                continue;
            DBImpFilters rule;
            rule.FilterText = list->CellValueAsString(row, 6);
            rule.OriginAcct = account;
            rule.PostTo = postTo;
            rule.SaveData();
        }
    }
    std::array<std::vector<int>, 2> posted;
    bool committed = false;
    qsizetype left = 0;
    m_busy = true;
    {
        DBTransaction press;
        if (press.IsOpen()) {
            // Every line is taken before any is posted: one another user posts, removes or changes
            // meanwhile is waited for, or left to them, and never posted twice.
            std::vector<qint64> keys;
            keys.reserve(worklist.size());
            for (const Listed& listed : worklist)
                keys.push_back(listed.key);
            const TakenRows taken(QStringLiteral("ImpTrans"), std::move(keys));
            left = taken.HeldCount();
            // A wait let the window run: what the lists show is read again after the press.
            asListed = asListed && !taken.Waited() && !taken.Failed();
            for (const Listed& listed : worklist) {
                progress.Tick();
                if (taken.Of(listed.key) != TakenRows::Row::Taken)
                    continue;
                const ImportRun::Parked parked =
                    ImportRun::PostParked(listed.key, QStringLiteral("BNK"), chart, [&chart](const DBImpTrans& line) {
                        if (chart.contains(DBModule::CaselessID(line.PostTo)))
                            return true;
                        KVUtils::MsgBox(QStringLiteral("%1 is not an account: the line stays parked.")
                                            .arg(ShownText::Name(line.PostTo)));
                        return false;
                    });
                // A line gone meanwhile has nothing to post, and its row goes.
                if (parked == ImportRun::Parked::Posted)
                    posted[size_t(listed.list)].push_back(listed.row);
                else
                    asListed = false;
            }
            if (taken.Failed()) {
                KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
            } else {
                committed = press.Commit();
                if (!committed)
                    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + press.Failure());
            }
        } else if (imDB::db->LockNotTaken()) {
            KVUtils::MsgBox(QStringLiteral("Another user is writing to the book at this moment, so nothing was posted. "
                                           "Press Process Known again once their work has ended."));
        } else {
            KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
        }
    }
    m_busy = false;
    if (left > 0)
        KVUtils::MsgBox(LeftToOthers(left, QStringLiteral("press Process Known")));
    // The lines posted leave the lists, which are read again where what they show has moved
    // otherwise: the chart changed since (lines change lists), another user wrote the parked
    // lines before or during the press, a line was not posted as listed, or a row posted stood
    // for the widest figure or month of its list.
    if (!committed || !asListed || imDB::db->ParkedLinesWrittenElsewhere(m_othersMark))
        return false;
    for (size_t l = 0; l < lists.size(); ++l)
        if (!posted[l].empty() && !lines[l]->Remove(posted[l]))
            return false;
    for (size_t l = 0; l < lists.size(); ++l)
        lists[l]->RemoveSourceRows(posted[l]);
    // The Filter ticks go, as with every listing of the lines; the picks are the book's.
    lbI1->ForgetChanges(9);
    ShowCounts();
    return true;
}

std::array<std::vector<int>, 2> ccImportOFX::RowsPostedToNow() const
{
    // Few lines wait with a posting account: their keys come from the index on it.
    QSet<qint64> keys;
    imDB::db->SQLEachLong(QStringLiteral("Select mKey FROM ImpTrans WHERE ImpTrans.PostTo > ''"), {},
                          [&keys](const RowValues& row) {
                              keys.insert(row.Integer(0));
                              return true;
                          });
    std::array<std::vector<int>, 2> rows;
    if (m_unknownLines)
        rows[0] = m_unknownLines->RowsOf(keys);
    if (m_knownLines)
        rows[1] = m_knownLines->RowsOf(keys);
    return rows;
}
