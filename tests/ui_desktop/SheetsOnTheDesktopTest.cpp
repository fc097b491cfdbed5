// The sheets on a real desktop: an X server with a window manager that frames every window
// with a title bar, started for this program alone (run-on-desktop). The main window stands as
// it is used: snapped to the right half of a 1920 x 1080 screen, as it first opens on a
// 1366 x 768 one, at its least size and maximised there. Every sheet opens over it with its
// whole frame, title bar included, on the screen's free area; a sheet that grows stays there;
// a move the user makes through the window manager is kept as the sheet grows and when it is
// shown again; and the main window itself opens with its title bar on the screen, maximised
// again after it was closed maximised. A busy
// account's ledgers read their payees from their first column at half a screen and as the
// window first opens. A ledger's divider the user drags with the mouse stays where it is left
// as the window manager resizes the window and after a restart. A place stored at the ends of
// the numbers opens wholly on the screen, and is given back there when the window manager
// un-maximises the window.
#include "ui_main/UiMainTestEnv.h"

#include "support/ListFitCheck.h"
#include "support/PlaceEnds.h"
#include "support/SeededControlFiles.h"
#include "support/WidgetPlacing.h"

#include "controls/InfoBar.h"
#include "controls/kvStepBar.h"
#include "controls/kvaSplitter.h"
#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/list/TypedListGrid.h"
#include "core/ShownText.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookInOut.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"
#include "ui/daybooks/wAddSplitTransaction.h"
#include "ui/daybooks/wShowAcMov.h"
#include "ui/import/ccImportOFX.h"
#include "ui/import/wGetAccount.h"
#include "ui/main/AccountLedger.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccMovements.h"
#include "ui/main/wAddAccount.h"
#include "ui/main/wSelectDB.h"
#include "ui/main/wTransfer.h"
#include "ui/maintenance/wDaybook.h"
#include "ui/reports/wDoPandL.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Long enough for a window manager on a slow machine; reached at once when all is well.
constexpr int kWait = 20000;

// The split definition: a share on each of ten revenue accounts, so that the wizard's second
// step has a line for each, and grows to show them.
constexpr const char* kSplitBasis = "Trade Sales Shared by the Ten Divisions";
constexpr int kShares = 10;

// The payees of the statements the import page is shown with.
const QStringList kStatementPayees = {"TESCO STORES 2231",  "AMAZON.CO.UK*MK1234", "HMRC VAT",
                                      "BRITISH GAS",        "ROYAL MAIL GROUP LTD", "SCREWFIX DIRECT",
                                      "B&Q WAREHOUSE 1180", "WICKES BUILDING SUPPLIES LTD"};

// The room a column of `texts` takes at its readable least, shown by their first 12 characters
// (a pixel either side for the rounding of the shortening).
int FirstCharactersRoom(const SpecialListbox* list, const QStringList& texts)
{
    const QFontMetrics metrics(list->font());
    int room = 0;
    for (const QString& text : texts)
        room = std::max(room, metrics.horizontalAdvance(text.size() > 12 ? text.left(12) + QChar(0x2026) : text));
    return room + SpecialListbox::kColumnPadding + 2;
}

struct Desktop
{
    enum Placing { AsItOpens, Centred, RightHalf, Maximised };

    const char* name;
    QSize screen;
    QSize window;   // its client area; none when maximised or snapped
    Placing placing;
};

const Desktop kDesktops[] = {
    // Snapped as a window manager snaps it: its frame, borders and title bar included, fills
    // the right half of the screen's free area.
    {"snapped to half of a 1920 x 1080 screen", {1920, 1080}, {}, Desktop::RightHalf},
    {"as it opens on a 1366 x 768 screen", {1366, 768}, {1120, 739}, Desktop::AsItOpens},
    {"at its least size", {1366, 768}, {788, 564}, Desktop::Centred},
    {"maximised", {1366, 768}, {}, Desktop::Maximised},
};

// The desktops of the screen the program runs on: the program runs once for each screen, on
// an X server of its own.
std::vector<Desktop> DesktopsOfThisScreen()
{
    std::vector<Desktop> found;
    for (const Desktop& desktop : kDesktops)
        if (QGuiApplication::primaryScreen()->geometry().size() == desktop.screen)
            found.push_back(desktop);
    return found;
}

QString Text(const QRect& r)
{
    return QStringLiteral("[%1,%2 %3 x %4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window's frame, title bar included, as the window manager last told the program.
QRect Frame(const QWidget* window)
{
    return window->windowHandle() ? window->geometry().marginsAdded(window->windowHandle()->frameMargins())
                                   : window->frameGeometry();
}

// Framed by the window manager, with a title bar above its client area, and shown.
bool Framed(const QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->isExposed()
           && Frame(window).top() < window->geometry().top();
}

// Waits until the window manager has framed and shown the window, and the program has seen
// every event the X server had for it.
::testing::AssertionResult WaitFramed(const QWidget* window)
{
    if (!QTest::qWaitFor([window] { return Framed(window); }, kWait))
        return ::testing::AssertionFailure() << window->windowTitle().toStdString() << " was never framed: "
                                             << Text(Frame(window)).toStdString();
    QGuiApplication::sync();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WaitFor(const std::function<bool()>& condition, const QString& what)
{
    if (QTest::qWaitFor(condition, kWait)) {
        QGuiApplication::sync();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what.toStdString();
}

// A sheet's frame, title bar included, lies on the free area of the screen and over the
// window: within its edges where it is no wider, and below its title bar.
std::string Misplaced(const QWidget* sheet, const QWidget* window)
{
    QStringList faults;
    const QRect frame = Frame(sheet);
    const QRect area = window->screen()->availableGeometry();
    const QRect over = Frame(window);
    if (!area.contains(frame))
        faults << QStringLiteral("its frame %1 leaves the screen's free area %2").arg(Text(frame), Text(area));
    if (frame.width() <= over.width() && (frame.left() < over.left() || frame.right() > over.right()))
        faults << QStringLiteral("its frame %1 passes the edge of the window's %2").arg(Text(frame), Text(over));
    if (frame.top() < window->geometry().top())
        faults << QStringLiteral("its frame %1 covers the title bar of the window's %2").arg(Text(frame), Text(over));
    return faults.join(u"; ").toStdString();
}

std::string At(const QPoint& p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString();
}

// Runs xdotool, which asks the window manager; the window manager does it in its own time.
void Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(kWait)) << "xdotool " << arguments.join(u' ').toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// Waits, reading nothing of the window system, until the window manager has shown the window:
// the user can move or resize it only then, and the program learns of it later, as on a busy start.
void WaitShownReadingNothing(const QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {"-id", QString::number(window->winId())});
        ASSERT_TRUE(info.waitForFinished(kWait));
        if (info.readAllStandardOutput().contains("IsViewable"))
            return;
        ASSERT_LT(waited.elapsed(), kWait) << "the window manager never showed the window";
        QThread::msleep(20);
    }
}

// Moves the window as the user's tools do, through the window manager: the program learns of
// it only as the window manager moves the window. Waits until it stands there.
void MoveThroughWindowManager(QWidget* window, const QPoint& by)
{
    const QPoint target = window->geometry().topLeft() + by;
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmove", "--sync", QString::number(window->winId()), QString::number(target.x()),
                                     QString::number(target.y())}));
    ASSERT_TRUE(WaitFor([&] { return window->geometry().topLeft() == target; },
                        QStringLiteral("the window manager left the window at %1, not at %2,%3")
                            .arg(Text(window->geometry()))
                            .arg(target.x())
                            .arg(target.y())));
}

// Resizes the window as the user does, through the window manager. Waits until the program has
// learnt of it.
void ResizeThroughWindowManager(QWidget* window, const QSize& size)
{
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowsize", "--sync", QString::number(window->winId()), QString::number(size.width()),
                                     QString::number(size.height())}));
    ASSERT_TRUE(WaitFor([&] { return window->size() == size; },
                        QStringLiteral("the window manager left the window at %1, not %2 x %3")
                            .arg(Text(window->geometry()))
                            .arg(size.width())
                            .arg(size.height())));
}

// Maximises the window, or gives it back its size, as the user does: a double click on its
// title bar, which the window manager answers.
void ToggleMaximisedThroughWindowManager(QWidget* window)
{
    const QRect frame = Frame(window);
    const QPoint title(frame.left() + frame.width() / 3, (frame.top() + window->geometry().top()) / 2);
    // From a pixel aside: a pointer already where it is sent is never seen to move, and xdotool
    // would wait for it in vain.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", QString::number(title.x() + 1), QString::number(title.y())}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--sync", QString::number(title.x()), QString::number(title.y()), "click",
                                     "--repeat", "2", "--delay", "80", "1"}));
}

// The wizard filled as the user does, and at its second step: its lines built and the sheet
// grown to show them.
void SecondStep(QDialog* sheet)
{
    auto* wizard = qobject_cast<wAddSplitTransaction*>(sheet);
    ASSERT_NE(wizard, nullptr);
    wizard->puJSON()->setCurrentIndex(wizard->puJSON()->findText(QString::fromLatin1(kSplitBasis)));
    ASSERT_GE(wizard->puJSON()->currentIndex(), 0);
    wizard->puAccount()->setCurrentIndex(wizard->puAccount()->findData(QStringLiteral("DEBTORS")));
    ASSERT_GE(wizard->puAccount()->currentIndex(), 0);
    wizard->txtPayee()->setText(QStringLiteral("Riverside Allotment Society 02"));
    wizard->txtRef()->setText(QStringLiteral("INV-2026-0001"));
    wizard->txtAmt()->setText(QStringLiteral("123456789.12"));
    const QSize before = wizard->size();
    wizard->StepBar()->SetCurrentStep(1);
    wizard->StepBar_Action(1);
    QApplication::processEvents();
    ASSERT_EQ(wizard->ppTran()->currentIndex(), 1);
    ASSERT_GT(wizard->lbT()->ListCount(), kShares);
    EXPECT_GT(wizard->width(), before.width()) << "the wizard did not grow for its lines";
}

struct Sheet
{
    const char* name;
    std::function<void(Main*, qint64)> open;
    std::function<void(QDialog*)> grow;   // the user's steps that make it grow
};

const Sheet kSheets[] = {
    {"Add Sales", [](Main* w, qint64) { wAddSalesTransaction::Instance()->ShowWindow(w); }, {}},
    {"Add Expenses", [](Main* w, qint64) { wAddExpensesTransaction::Instance()->ShowWindow(w); }, {}},
    {"Add Banking", [](Main* w, qint64) { wAddBankTransaction::Instance()->ShowWindow(w); }, {}},
    {"split sale", [](Main* w, qint64) { wAddSplitSalesTransaction::Instance()->ShowWindow(w); }, &SecondStep},
    {"split expense", [](Main* w, qint64) { wAddSplitExpensesTransaction::Instance()->ShowWindow(w); }, {}},
    {"Transfer", [](Main* w, qint64) { wTransfer::ShowWindow(w, QStringLiteral("BANK1")); }, {}},
    {"Get Account", [](Main* w, qint64) { wGetAccount().ShowWindow(w); }, {}},
    {"daybook definition", [](Main*, qint64) { wDaybook::Instance()->ShowWindow(nullptr, QStringLiteral("S")); }, {}},
    {"account editor", [](Main* w, qint64) { wAddAccount::Instance()->ShowWindow(w, QStringLiteral("A"), QString()); }, {}},
    {"movements", [](Main* w, qint64 key) { wShowAcMov::Instance()->ShowWindow(w, key); }, {}},
    {"books", [](Main* w, qint64) { wSelectDB::Instance()->ShowWindow(w); }, {}},
    {"profit and loss", [](Main* w, qint64) { wDoPandL::Instance()->ShowMe(w); }, {}},
};

} // namespace

class SheetsOnTheDesktopTest : public UiMainTest
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        desktops = DesktopsOfThisScreen();
        ASSERT_FALSE(desktops.empty()) << "no case for a screen of " << QGuiApplication::primaryScreen()->geometry().width()
                                       << " x " << QGuiApplication::primaryScreen()->geometry().height();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run-on-desktop";
        ASSERT_NO_FATAL_FAILURE(SeededControlFiles::Seed(BuiltResources(), home.path(), {}, {}));
        ASSERT_NO_FATAL_FAILURE(Book());
    }

    void TearDown() override
    {
        SeededControlFiles::Forget();
        UiMainTest::TearDown();
    }

    // Accounts of every kind with names of thirty characters, the split definition of ten
    // shares, and one sale posted on it.
    void Book()
    {
        AddAccount("BANK1", "Business Current Account No 01", "B", Money("-123456789.12"));
        AddAccount("DEBTORS", "Debtors of the Northern Region", "A", Money("-888888888.88"));
        AddAccount("LONGLOAN", "Long Term Loan from the Bank 2", "L", Money("-999999999.99"));
        AddAccount("OFFICE", "Office Supplies and Stationery", "E", Money("0"));
        QByteArray shares;
        for (int i = 0; i < kShares; ++i) {
            const QString id = QStringLiteral("DIVISION%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            AddAccount(id, QStringLiteral("Sales of Division %1 to the Trade").arg(i + 1, 2, 10, QLatin1Char('0')), "R",
                       Money("0"));
            shares += (i ? ", " : "") + QStringLiteral(R"({"AccountID": "%1", "Percentage": 10})").arg(id).toLatin1();
        }
        QFile file(QDir(Common::folderSalesDayBook).filePath(QString::fromLatin1(kSplitBasis) + ".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"FileInfo": {"FileName": ")") + kSplitBasis
                   + R"(", "FileType": "Daybook Control File", "FileAuthor": "Aldric Software", "FileDate": "2026-01-01",
                   "Copyright": "Copyright \u00a9 Aldric Software 2025"}, "Body": {"VATBasis": "STANDARD", "PostTo": [)"
                   + shares + "]}}");
        file.close();
        Common::loadSDBJSON();
        ASSERT_TRUE(Common::SDBJson.contains(QString::fromLatin1(kSplitBasis)));

        // A sale as its sheet posts it, for the movements viewer.
        ASSERT_TRUE(DBModule::PostSalesDaybook(QString::fromLatin1(kSplitBasis), "DEBTORS", Money("1200"), QDate(2026, 12, 2),
                                               "Riverside Allotment Society 02", "INV-2026-0001"))
            << recorder->messages.join("\n").toStdString();
        const RecordSetPtr first = imDB::db->SQLSelect("SELECT MIN(mKey) AS k FROM Transactions");
        ASSERT_TRUE(first && !first->AtEnd());
        transaction = first->Field("k").IntegerValue();
    }

    // A busy month on the bank account and the debtors: 400 entries between them, payees of 44
    // characters and nine-digit figures.
    void BusyMonth()
    {
        const QString payees[] = {"Timberline Garden Supplies Wholesale Limited", "Northern Counties Office Stationery Supplies",
                                  "Wholesale Horticultural Sundries of Yorkshire"};
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(DBModule::PostBankDaybook("BANK1", "DEBTORS", Money(i % 2 ? "-123456789.12" : "98765432.10"),
                                                  QDate(2026, 12, 1 + i % 28), payees[i % 3],
                                                  QStringLiteral("INV-2026-%1").arg(i + 200, 6, 10, QLatin1Char('0'))))
                << recorder->messages.join("\n").toStdString();
        // And a hundred purchases of stationery, for the expenses' ledger.
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(DBModule::PostBankDaybook("BANK1", "OFFICE", Money("-4567.89"), QDate(2026, 12, 1 + i % 28),
                                                  payees[(i + 1) % 3], QStringLiteral("PO-%1").arg(i + 5000, 6, 10, QLatin1Char('0'))))
                << recorder->messages.join("\n").toStdString();
    }

    // The payees of every list `page` shows read from the list's first column, and its codes
    // show apart; the window pictured as `shot`.
    static void ExpectPayeesRead(QWidget* page, const char* what, const QString& shot)
    {
        SCOPED_TRACE(what);
        QApplication::processEvents();
        SaveListShot(page->window(), shot);
        int payees = 0;
        for (SpecialListbox* list : page->findChildren<SpecialListbox*>()) {
            if (!list->isVisible() || list->ListCount() == 0)
                continue;
            payees += list->InitialValue.split(u'\t').contains(QStringLiteral("Payee"));
            EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << list->objectName().toStdString() << " starts scrolled sideways";
            const QStringList faults = ReadableTextFaults(list);
            EXPECT_TRUE(faults.isEmpty()) << list->objectName().toStdString() << ":\n" << faults.join(u'\n').toStdString();
            // Nor do two different codes show alike.
            for (int c = 0; c < list->ColumnCount(); ++c) {
                const QStringList alike = list->IsCodeColumn(c) ? AlikeCodeFaults(list, c) : QStringList();
                EXPECT_TRUE(alike.isEmpty()) << list->objectName().toStdString() << " column " << c << ":\n"
                                             << alike.mid(0, 4).join(u'\n').toStdString();
            }
        }
        EXPECT_GT(payees, 0) << "no list of payees shown";
    }

    // Opens the main window and puts it where the desktop has it, as the user does.
    void OpenWindow(const Desktop& desktop)
    {
        delete Main::Existing();
        QApplication::processEvents();
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(WaitFramed(window));
        const QRect area = window->screen()->availableGeometry();
        switch (desktop.placing) {
        case Desktop::AsItOpens:
            break;
        case Desktop::Maximised:
            window->showMaximized();
            ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && Frame(window).width() == area.width(); },
                                QStringLiteral("the window was not maximised")));
            break;
        case Desktop::Centred:
        case Desktop::RightHalf: {
            // Through the window manager, as the user does: a move asked of Qt goes out with the
            // size Qt last heard of, and a late report of an earlier size can make that the old
            // one, undoing a resize the window manager has not yet reported.
            QSize client = desktop.window;
            if (desktop.placing == Desktop::RightHalf) {
                const QMargins frame = window->windowHandle()->frameMargins();
                client = QSize(area.width() / 2 - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
            }
            ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, client));
            const QSize frame = Frame(window).size();
            const QPoint place = desktop.placing == Desktop::RightHalf
                                     ? QPoint(area.right() + 1 - frame.width(), area.top())
                                     : area.topLeft() + QPoint(area.width() - frame.width(), area.height() - frame.height()) / 2;
            ASSERT_NO_FATAL_FAILURE(MoveThroughWindowManager(window, place - Frame(window).topLeft()));
            break;
        }
        }
        if (!desktop.window.isEmpty()) {
            ASSERT_EQ(window->size(), desktop.window);
        }
        if (desktop.placing == Desktop::RightHalf) {
            ASSERT_EQ(Frame(window).width(), area.width() / 2);
        }
        ASSERT_TRUE(area.contains(Frame(window))) << Text(Frame(window)).toStdString();
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Opens a sheet as its page does and runs `inSheet` once it shows; then closes it.
    void WithSheet(const Sheet& sheet, const std::function<void(QDialog*)>& inSheet)
    {
        bool seen = false;
        WhileModal([&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            seen = true;
            inSheet(shown);
            shown->reject();
        }, [&] { sheet.open(window, transaction); });
        EXPECT_TRUE(seen) << sheet.name << " did not open";
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        recorder->messages.clear();
    }

    // The page `tab` of the work area `area`, shown as the user shows it; none where it cannot be.
    QWidget* ShowPage(int area, int tab) const
    {
        PagePanelHeader* header = WidgetPlacing::ShowArea(window->AppMain, area);
        if (!header || !WidgetPlacing::ClickTab(header, tab))
            return nullptr;
        return header->LinkedPagePanel()->currentWidget();
    }

    // The user clicks the posting cell of the Known list's row and picks the account from its menu.
    static void PickPosting(SpecialListbox* list, int row, const QString& account)
    {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->data().toString() == account) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    answered = true;
                    return;
                }
            menu->close();
        });
        const QRect cell = list->visualRect(list->model()->index(row, 8));
        ASSERT_TRUE(list->viewport()->rect().contains(cell.center())) << "the posting cell of row " << row
                                                                      << " is out of view";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        ASSERT_TRUE(answered) << "no menu of accounts to pick from";
        ASSERT_EQ(list->Cell(row, 8), account);
    }

    // Where each column of a list stands: its left edge and its width.
    static QVector<QPair<int, int>> Columns(const SpecialListbox* list)
    {
        QVector<QPair<int, int>> placed;
        for (int c = 0; c < list->ColumnCount(); ++c)
            placed << qMakePair(list->columnViewportPosition(c), list->columnWidth(c));
        return placed;
    }

    static std::string Placed(const QVector<QPair<int, int>>& placed)
    {
        QStringList out;
        for (const auto& [left, width] : placed)
            out << QStringLiteral("%1+%2").arg(left).arg(width);
        return out.join(u' ').toStdString();
    }

    // Five posting accounts picked in turn on the Known list's first rows, `look` run before the
    // first and after each: no pick moves a column.
    static void PickFive(SpecialListbox* list, const std::function<void(const QString&)>& look)
    {
        const char* picks[] = {"OFFICE", "LONGLOAN", "DEBTORS", "DIVISION03", "OFFICE"};
        ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("before-a-pick")));
        for (int pick = 0; pick < 5; ++pick) {
            const QString account = QString::fromLatin1(picks[pick]);
            SCOPED_TRACE(account.toStdString());
            const auto before = Columns(list);
            ASSERT_NO_FATAL_FAILURE(PickPosting(list, pick, account));
            EXPECT_EQ(Columns(list), before) << "the columns stood at " << Placed(before) << "\nand stand at "
                                             << Placed(Columns(list));
            ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("pick-%1").arg(pick + 1)));
        }
    }

    // An OFX statement of `account`'s `lines` lines as a bank writes them: types, long FITIDs,
    // payees and no references; its path.
    QString WriteStatement(const QString& account, int lines) const
    {
        const char* types[] = {"DEBIT", "CREDIT", "DIRECTDEBIT", "POS", "CREDIT", "DEBIT"};
        const qint64 length = account.size();
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("<STMTTRN><TRNTYPE>%1<DTPOSTED>202611%2<TRNAMT>%3%4.%5<FITID>%6<NAME>%7</STMTTRN>")
                        .arg(QLatin1String(types[i % 6]))
                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                        .arg(i % 3 ? QStringLiteral("-") : QString())
                        .arg(23 * i + 7)
                        .arg(i % 10 * 11, 2, 10, QLatin1Char('0'))
                        .arg(QStringLiteral("202611%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                             + QString::number(length * 100000000000000 + 48213 * length + 977 * qint64(i)))
                        .arg(kStatementPayees[i % kStatementPayees.size()])
                        .toLatin1();
        const QString path = QDir(home.path()).filePath(account + QStringLiteral(".ofx"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP<BANKACCTFROM>"
                   "<BANKID><ACCTID>" + account.toLatin1() + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + text
                   + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
        return path;
    }

    // The movements list of a ledger page shown, and a pick of an account in its chooser, as the
    // user picks it; no list where the page is none.
    static std::pair<SpecialListbox*, std::function<bool(const QString&)>> LedgerOf(QWidget* shown)
    {
        if (auto* ledger = shown->findChild<AccountLedger*>()) {
            auto* accounts = ledger->findChild<QTableWidget*>();
            return {ledger->ActData()->lbDat(), [accounts](const QString& account) {
                        for (int r = 0; r < accounts->rowCount(); ++r)
                            if (accounts->item(r, 0)->data(Qt::UserRole).toString() == account) {
                                accounts->setCurrentCell(r, 0);
                                accounts->selectRow(r);
                                return true;
                            }
                        return false;
                    }};
        }
        auto* assets = shown->findChild<ccLedgerAssets*>();
        if (!assets)
            return {nullptr, {}};
        SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
        return {assets->Movements()->lbM(), [chooser](const QString& account) {
                    for (int r = 0; r < chooser->ListCount(); ++r)
                        if (chooser->RowTag(r).toString() == account) {
                            chooser->SetListIndex(r);
                            return true;
                        }
                    return false;
                }};
    }

    // The statements imported through the Import Data page as the user imports them, and its
    // Known list shown.
    void ImportAndShowKnown(const QStringList& statements, SpecialListbox*& known)
    {
        PagePanelHeader* banking = WidgetPlacing::ShowArea(window->AppMain, 2);
        ASSERT_NE(banking, nullptr);
        ASSERT_TRUE(WidgetPlacing::ClickTab(banking, 3));
        auto* page = banking->LinkedPagePanel()->findChild<ccImportOFX*>();
        ASSERT_NE(page, nullptr);
        page->ImportOFX(statements);
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        page->TabPanel1->setCurrentIndex(1);
        QApplication::processEvents();
        known = page->lbI1;
    }

    // The ids of the chart's accounts.
    static QStringList ChartIds()
    {
        QStringList chart;
        for (RecordSetPtr rs = imDB::db->SQLSelect("SELECT acctID FROM Accounts"); rs && !rs->AtEnd(); rs->MoveNext())
            chart << rs->Field("acctID").StringValue();
        return chart;
    }

    // The rows a look at the accounts of an import list reads: those in view, and the first
    // three of each account wherever the list shows them; `firstOf` each account's first.
    static QVector<int> AccountRows(const SpecialListbox* list, QMap<QString, int>& firstOf)
    {
        firstOf.clear();
        QMap<QString, int> taken;
        QVector<int> rows;
        for (int r = 0; r <= std::max(list->rowAt(list->viewport()->height() - 1), 0); ++r)
            rows << r;
        for (int r = 0; r < list->ListCount(); ++r) {
            const QString account = list->Cell(r, 1);
            if (!firstOf.contains(account))
                firstOf.insert(account, r);
            if (taken[account]++ < 3)
                rows << r;
        }
        return rows;
    }

    // The accounts' ids an import list shows on `rows`, the window pictured as `shot`: no two ids
    // alike, and each whole or by its first 8 characters and its last 4 ("CURRENTA…UNT1"), never
    // by fewer (with `fewer`, only where the list has no room for that: a list at its least
    // size). Where one shows less than its readable least (an id of up to 13 characters cut, or a
    // longer one by fewer characters), nothing else keeps more than its own: the type no more
    // than its 8 characters, the payees no more than their first 12, the posting pop-up no more
    // than the widest of `chart` beside its arrows and the line ids no more than one end.
    void ExpectAccountsByTheirCharacters(SpecialListbox* list, const QVector<int>& rows, const QStringList& chart,
                                         const QString& shot, bool fewer = false) const
    {
        QApplication::processEvents();
        SaveListShot(window, shot);
        QStringList widths;
        const QStringList titles = list->InitialValue.split(u'\t');
        for (int column = 0; column < list->ColumnCount(); ++column)
            widths << QStringLiteral("%1 %2 px").arg(titles.value(column)).arg(list->columnWidth(column));
        QStringList cut;
        QHash<QString, QString> idOf;   // by the text shown
        for (const int r : rows) {
            const QString whole = list->WholeShown(r, 1);
            const QString shown = list->FittedShown(r, 1);
            EXPECT_EQ(idOf.value(shown, whole), whole) << "\"" << shown.toStdString() << "\" for two ids";
            idOf.insert(shown, whole);
            if (shown == whole)
                continue;
            EXPECT_TRUE(fewer || ShownByItsCharacters(shown, whole))
                << "row " << r << " shows \"" << shown.toStdString() << "\" for " << whole.toStdString() << " ("
                << widths.join(u", ").toStdString() << ")";
            if (whole.size() <= 13 || !ShownByItsCharacters(shown, whole))
                cut << shown;
        }
        if (cut.isEmpty())
            return;
        const QString why = QStringLiteral(" while the account shows \"%1\" (%2)").arg(cut.first(), widths.join(u", "));
        int posting = 0;
        for (const QString& id : chart)
            posting = std::max(posting, QFontMetrics(list->font()).horizontalAdvance(id));
        posting += SpecialListbox::kPopupArrows + SpecialListbox::kColumnPadding + 2;
        EXPECT_LE(list->columnWidth(8), posting) << "the posting pop-up" << why.toStdString();
        EXPECT_LE(list->columnWidth(6), FirstCharactersRoom(list, kStatementPayees)) << "the payee" << why.toStdString();
        for (const int r : rows) {
            const QString type = list->FittedShown(r, 4);
            EXPECT_LE(type.size(), 9) << "the type \"" << type.toStdString() << "\"" << why.toStdString();
            const QString fitid = list->FittedShown(r, 2);
            EXPECT_TRUE(fitid.startsWith(QChar(0x2026)) || fitid.endsWith(QChar(0x2026)))
                << "the line id \"" << fitid.toStdString() << "\"" << why.toStdString();
        }
    }

    // The desktops of this screen where the main window's client is half a screen (958 pixels
    // wide) or at its least size (788).
    std::vector<Desktop> HalfScreenAndLeastSize() const
    {
        std::vector<Desktop> found;
        for (const Desktop& desktop : desktops)
            if (desktop.placing == Desktop::RightHalf || desktop.placing == Desktop::Centred)
                found.push_back(desktop);
        return found;
    }

    std::vector<Desktop> desktops;
    Main* window = nullptr;
    qint64 transaction = 0;
};

TEST_F(SheetsOnTheDesktopTest, EverySheetOpensOverTheWindowWithItsWholeFrameOnTheScreenAndStaysThereAsItGrows)
{
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        for (const Sheet& sheet : kSheets) {
            SCOPED_TRACE(sheet.name);
            WithSheet(sheet, [&](QDialog* shown) {
                ASSERT_TRUE(WaitFramed(shown));
                EXPECT_EQ(Misplaced(shown, window), "") << "as it opens";
                if (!sheet.grow)
                    return;
                ASSERT_NO_FATAL_FAILURE(sheet.grow(shown));
                ASSERT_TRUE(WaitFramed(shown));
                EXPECT_EQ(Misplaced(shown, window), "") << "grown";
            });
        }
    }
}

// The user moves the wizard aside, off the window, to see what lies under it; the wizard keeps
// that place as it grows at its second step, and when it is minimised and shown again.
TEST_F(SheetsOnTheDesktopTest, ASheetTheUserMovedStaysWhereTheUserPutItAsItGrowsAndWhenShownAgain)
{
    const Sheet& wizard = kSheets[3];
    ASSERT_STREQ(wizard.name, "split sale");
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        WithSheet(wizard, [&](QDialog* shown) {
            ASSERT_TRUE(WaitFramed(shown));
            const QRect area = window->screen()->availableGeometry();
            // Near the screen's left edge, and down a little.
            const QRect before = Frame(shown);
            ASSERT_NO_FATAL_FAILURE(MoveThroughWindowManager(shown, QPoint(area.left() + 40 - before.left(), 30)));
            const QPoint put = Frame(shown).topLeft();
            if (Frame(window).left() > area.left()) {
                ASSERT_LT(put.x(), Frame(window).left()) << "the drag should take it past the window's edge";
            }

            ASSERT_NO_FATAL_FAILURE(SecondStep(shown));
            ASSERT_TRUE(WaitFramed(shown));
            EXPECT_EQ(At(Frame(shown).topLeft()), At(put)) << "grown";
            EXPECT_TRUE(area.contains(Frame(shown))) << Text(Frame(shown)).toStdString();

            const QString id = QString::number(shown->winId());
            ASSERT_NO_FATAL_FAILURE(Xdotool({"windowminimize", id}));
            ASSERT_TRUE(WaitFor([&] { return !shown->windowHandle()->isExposed(); }, QStringLiteral("never minimised")));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"windowactivate", id}));
            ASSERT_TRUE(WaitFramed(shown));
            EXPECT_EQ(At(Frame(shown).topLeft()), At(put)) << "shown again";
        });
    }
}

// As it first opens, after a restart where the user left it, and after a restart with a place
// stored whose title bar would stand above the screen (a window manager's thinner frame, say).
TEST_F(SheetsOnTheDesktopTest, TheMainWindowOpensWithItsTitleBarOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    EXPECT_TRUE(area.contains(Frame(window))) << "first start: " << Text(Frame(window)).toStdString();
    const QRect first = Frame(window);

    struct Restart
    {
        const char* name;
        int top;    // the client area's top stored; 0: as the window stored it
        int left;
    };
    const Restart restarts[] = {{"where it was", 0, 0}, {"its title bar above the screen", area.top() + 5, area.left() + 200}};
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(restart.name);
        ASSERT_TRUE(window->close());
        if (restart.top) {
            Common::Prefs->SetIntegerValue("Main", "Top", restart.top);
            Common::Prefs->SetIntegerValue("Main", "Left", restart.left);
        }
        delete Main::Existing();
        QApplication::processEvents();
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(WaitFramed(window));
        const QRect frame = Frame(window);
        EXPECT_TRUE(area.contains(QRect(frame.topLeft(), QSize(frame.width(), window->geometry().top() - frame.top()))))
            << Text(frame).toStdString();
        if (!restart.top) {
            EXPECT_EQ(frame, first);
        } else {
            EXPECT_EQ(frame.top(), area.top());
            EXPECT_EQ(window->geometry().left(), restart.left);
        }
    }
}

// On a busy start the window manager shows the main window before the program has read a word
// of it, and the user moves or resizes it then; once the program learns of its frame, it keeps
// what the user did. The user's second change goes through the window manager after whatever
// the program asked of it, as the window manager does each request in turn.
TEST_F(SheetsOnTheDesktopTest, AMoveOrResizeTheUserMakesAsTheMainWindowFirstShowsIsKept)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint put = area.topLeft() + QPoint(40, 60);
    const QSize size(900, 600);
    struct Order
    {
        const char* name;
        bool movedFirst;
    };
    for (const Order& order : {Order{"moved as it shows, then resized", true}, Order{"resized as it shows, then moved", false}}) {
        SCOPED_TRACE(order.name);
        delete Main::Existing();
        QApplication::processEvents();
        window = Main::Instance();
        window->show();
        const QString id = QString::number(window->winId());
        const QStringList move = {"windowmove", "--sync", id, QString::number(put.x()), QString::number(put.y())};
        const QStringList resize = {"windowsize", "--sync", id, QString::number(size.width()), QString::number(size.height())};
        // The program reads nothing while the tool runs.
        ASSERT_NO_FATAL_FAILURE(WaitShownReadingNothing(window));
        ASSERT_NO_FATAL_FAILURE(Xdotool(order.movedFirst ? move : resize));
        ASSERT_TRUE(WaitFramed(window));
        ASSERT_NO_FATAL_FAILURE(Xdotool(order.movedFirst ? resize : move));
        ASSERT_TRUE(WaitFor([&] { return order.movedFirst ? window->size() == size : window->geometry().topLeft() == put; },
                            QStringLiteral("the window manager's change never reached the program: %1")
                                .arg(Text(window->geometry()))));
        EXPECT_EQ(Text(window->geometry()).toStdString(), Text(QRect(put, size)).toStdString());
    }
}

// A move made as the main window first shows, whoever made it, is kept only as far as the title
// bar stays on the screen: the program cannot tell a move of the user's from a first report of a
// frame still being built, and a window whose title bar is off the screen cannot be dragged.
TEST_F(SheetsOnTheDesktopTest, AMoveAsTheMainWindowFirstShowsLeavesItsTitleBarOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    delete Main::Existing();
    QApplication::processEvents();
    window = Main::Instance();
    window->show();
    const QPoint put(area.left() + 40, area.top() - 10);
    ASSERT_NO_FATAL_FAILURE(WaitShownReadingNothing(window));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmove", "--sync", QString::number(window->winId()), QString::number(put.x()),
                                     QString::number(put.y())}));
    ASSERT_TRUE(WaitFramed(window));
    EXPECT_TRUE(WaitFor([&] { return Frame(window).top() >= area.top(); },
                        QStringLiteral("the title bar stands above the screen: %1").arg(Text(Frame(window)))));
    // Brought down as little as it can be, not placed afresh.
    EXPECT_LT(Frame(window).left(), put.x() + 10) << Text(Frame(window)).toStdString();
    EXPECT_LT(Frame(window).top(), area.top() + 10) << Text(Frame(window)).toStdString();
}

// Snapped to half a screen (a frame of 960 pixels, a client area of 958 within its borders) and
// as the window first opens: Banking, Ledger with the bank account picked, and Ledger, Assets
// and Liabilities with the bank and then the debtors picked, each of some 400 movements. Every
// payee reads by its first 12 characters at least, no two references show alike, and the lists
// start at their first column.
TEST_F(SheetsOnTheDesktopTest, ABusyAccountsLedgersReadTheirPayeesFromTheirFirstColumn)
{
    ASSERT_NO_FATAL_FAILURE(BusyMonth());
    int looked = 0;
    for (const Desktop& desktop : desktops) {
        if (desktop.placing == Desktop::Maximised || desktop.placing == Desktop::Centred)
            continue;
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        ccMain* work = window->AppMain;

        PagePanelHeader* banking = WidgetPlacing::ShowArea(work, 2);
        ASSERT_NE(banking, nullptr);
        ASSERT_TRUE(WidgetPlacing::ClickTab(banking, 1));
        auto* ledger = banking->LinkedPagePanel()->currentWidget()->findChild<AccountLedger*>();
        ASSERT_NE(ledger, nullptr);
        auto* accounts = ledger->findChild<QTableWidget*>();
        ASSERT_NE(accounts, nullptr);
        for (int r = 0; r < accounts->rowCount(); ++r)
            if (accounts->item(r, 0)->data(Qt::UserRole).toString() == QStringLiteral("BANK1")) {
                accounts->setCurrentCell(r, 0);
                accounts->selectRow(r);
            }
        QApplication::processEvents();
        ASSERT_GE(ledger->ActData()->lbDat()->ListCount(), 400);
        ExpectPayeesRead(ledger, "Banking, Ledger", QStringLiteral("banking-ledger-%1").arg(window->width()));

        PagePanelHeader* ledgers = WidgetPlacing::ShowArea(work, 3);
        ASSERT_NE(ledgers, nullptr);
        ASSERT_TRUE(WidgetPlacing::ClickTab(ledgers, 0));
        auto* assets = ledgers->LinkedPagePanel()->currentWidget()->findChild<ccLedgerAssets*>();
        ASSERT_NE(assets, nullptr);
        SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
        for (const char* account : {"BANK1", "DEBTORS"}) {
            SCOPED_TRACE(account);
            for (int r = 0; r < chooser->ListCount(); ++r)
                if (chooser->RowTag(r).toString() == QLatin1String(account))
                    chooser->SetListIndex(r);
            QApplication::processEvents();
            ASSERT_GE(assets->Movements()->lbM()->ListCount(), 400);
            ExpectPayeesRead(assets, "Ledger, Assets and Liabilities",
                             QStringLiteral("assets-ledger-%1-%2").arg(QLatin1String(account)).arg(window->width()));
        }
        ++looked;
    }
    EXPECT_GT(looked, 0);
}

// The import page's Known list on every desktop, at half a 1920 x 1080 screen too (a client area
// of 958 pixels): twenty lines of a QIF statement of the bank account, whose bank-or-credit, type
// and reference are empty on every line, and five posting accounts picked from the list's own
// pop-up, its menu answered as the user answers it. Before and after each pick, an account shows
// whole or by 8 characters at least, and no title or text of a column that has texts is cut,
// while a column empty on every line keeps any room beyond its cells' margins; at half a screen
// the account, "BANK", shows whole; and no pick moves a column.
TEST_F(SheetsOnTheDesktopTest, TheImportPagesKnownListKeepsItsAccountsAndStandsStillThroughPicks)
{
    AddAccount("BANK", "Business Bank Account", "B", Money("0"));
    QByteArray qif = "!Type:Bank\n";
    for (int i = 0; i < 20; ++i)
        qif += QStringLiteral("D%1/11/2026\nP%2\nT-%3.%4\n^\n")
                   .arg(1 + i, 2, 10, QLatin1Char('0'))
                   .arg(kStatementPayees[i % kStatementPayees.size()])
                   .arg(17 * i + 3)
                   .arg(i % 10 * 11, 2, 10, QLatin1Char('0'))
                   .toLatin1();
    const QString statement = QDir(home.path()).filePath(QStringLiteral("bank.qif"));
    QFile file(statement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qif);
    file.close();
    const int empty[] = {3, 4, 5};   // bank-or-credit, type, reference

    int looked = 0;
    bool imported = false;
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        PagePanelHeader* banking = WidgetPlacing::ShowArea(window->AppMain, 2);
        ASSERT_NE(banking, nullptr);
        ASSERT_TRUE(WidgetPlacing::ClickTab(banking, 3));
        auto* page = banking->LinkedPagePanel()->findChild<ccImportOFX*>();
        ASSERT_NE(page, nullptr);
        if (!imported) {
            page->ChooseAccount = [](QWidget*) { return QStringLiteral("BANK"); };
            recorder->openAnswers.push_back({statement});
            page->btnQIF_Action();
            ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
            imported = true;
        } else {
            // The picks of the desktop before are taken back, so that each desktop starts alike.
            imDB::db->SQLExecute(QStringLiteral("UPDATE ImpTrans SET PostTo = ''"));
            page->Update();
        }
        page->TabPanel1->setCurrentIndex(1);
        QApplication::processEvents();
        SpecialListbox* list = page->lbI1;
        ASSERT_EQ(list->ListCount(), 20);
        const QStringList titles = list->InitialValue.split(u'\t');
        for (const int c : empty)
            for (int r = 0; r < list->ListCount(); ++r)
                ASSERT_TRUE(list->Cell(r, c).isEmpty()) << "column " << c << " row " << r;

        auto look = [&](const QString& when) {
            SCOPED_TRACE(when.toStdString());
            QApplication::processEvents();
            SaveListShot(window, QStringLiteral("import-known-%1-%2").arg(window->width()).arg(when));
            QStringList roomy;   // empty columns that keep room beyond their cells' margins
            for (const int c : empty)
                if (list->TextRoom(c) > 0)
                    roomy << QStringLiteral("\"%1\" keeps %2 px, its title showing \"%3\"")
                                 .arg(titles[c])
                                 .arg(list->columnWidth(c))
                                 .arg(ShownTitle(page->lbIH1, list, c, titles[c]));
            for (int r = 0; r < list->ListCount() && desktop.placing == Desktop::RightHalf; ++r) {
                EXPECT_EQ(list->FittedShown(r, 1), list->WholeShown(r, 1)) << "row " << r;
            }
            if (roomy.isEmpty())
                return;
            QStringList cut;
            for (int c = 0; c < list->ColumnCount(); ++c) {
                if (std::find(std::begin(empty), std::end(empty), c) != std::end(empty))
                    continue;
                const QString title = ShownTitle(page->lbIH1, list, c, titles[c]);
                if (title != titles[c])
                    cut << QStringLiteral("the title \"%1\" shows \"%2\"").arg(titles[c], title);
                for (int r = 0; r < list->ListCount(); ++r) {
                    const QString whole = list->WholeShown(r, c);
                    const QString shown = list->FittedShown(r, c);
                    if (shown != whole)
                        cut << QStringLiteral("row %1 shows \"%2\" for \"%3\"").arg(r).arg(shown, whole);
                }
            }
            // An account shows whole or by its first and last 4 characters at the least.
            for (int r = 0; r < list->ListCount(); ++r) {
                const QString shown = list->FittedShown(r, 1);
                EXPECT_TRUE(shown == list->WholeShown(r, 1) || shown.size() - 1 >= 8)
                    << "the account " << list->WholeShown(r, 1).toStdString() << " shows \"" << shown.toStdString()
                    << "\" while " << roomy.join(u"; ").toStdString();
            }
            EXPECT_TRUE(cut.isEmpty()) << cut.mid(0, 6).join(u'\n').toStdString() << "\nwhile "
                                       << roomy.join(u"; ").toStdString();
        };

        ASSERT_NO_FATAL_FAILURE(PickFive(list, look));
        const RecordSetPtr stored = imDB::db->SQLSelect("SELECT COUNT(*) AS n FROM ImpTrans WHERE PostTo <> ''");
        ASSERT_TRUE(stored && !stored->AtEnd());
        EXPECT_EQ(stored->Field("n").IntegerValue(), 5);
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        ++looked;
    }
    EXPECT_GT(looked, 0);
}

// The import page's Known list at half a screen (a client area of 958 pixels), holding the lines
// of two statements, of BANK and of SAVINGS, as a bank writes them: types, long FITIDs, payees
// and no references. Before and after each of five postings picked from the list's own pop-up,
// every account shows whole, and no pick moves a column.
TEST_F(SheetsOnTheDesktopTest, TheImportPagesKnownListShowsTwoAccountsWholeThroughPicksAtHalfAScreen)
{
    const auto half = std::find_if(desktops.begin(), desktops.end(),
                                   [](const Desktop& desktop) { return desktop.placing == Desktop::RightHalf; });
    if (half == desktops.end())
        GTEST_SKIP() << "no desktop of half a screen on this screen";
    AddAccount("BANK", "Business Bank Account", "B", Money("0"));
    AddAccount("SAVINGS", "Business Savings Account", "B", Money("0"));
    QStringList statements;
    for (const char* account : {"BANK", "SAVINGS"})
        statements << WriteStatement(QString::fromLatin1(account), 15);

    ASSERT_NO_FATAL_FAILURE(OpenWindow(*half));
    ASSERT_EQ(window->width(), 958);
    SpecialListbox* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ImportAndShowKnown(statements, list));
    ASSERT_EQ(list->ListCount(), 30);
    // The rows a pick is made on: the first five the list shows, BANK's and SAVINGS' both.
    QSet<QString> accounts;
    for (int r = 0; r < 5; ++r)
        accounts.insert(list->Cell(r, 1));
    ASSERT_EQ(accounts.size(), 2) << "the first five rows hold one account alone";

    auto look = [&](const QString& when) {
        SCOPED_TRACE(when.toStdString());
        QApplication::processEvents();
        SaveListShot(window, QStringLiteral("import-two-accounts-958-%1").arg(when));
        for (int r = 0; r < list->ListCount(); ++r) {
            ASSERT_LE(list->Cell(r, 1).size(), 8);
            EXPECT_EQ(list->FittedShown(r, 1), list->WholeShown(r, 1))
                << "row " << r << " at " << list->columnWidth(1) << " px, FITID at " << list->columnWidth(2)
                << " px showing \"" << list->FittedShown(r, 2).toStdString() << "\"";
        }
    };
    ASSERT_NO_FATAL_FAILURE(PickFive(list, look));
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
}

// The import page's Known list at half a screen (a client area of 958 pixels) and at its least
// size (788), whatever accounts its lines are of: BANK, SAVINGS and CURRENTACC1, an id of eleven
// characters; and BANK's 20,000-line statement beside SAVINGS' fifteen lines, which the list
// shows far down. Before and after each of five picks every account, on every row, shows whole
// or by its first 8 characters and its last 4, never by its end alone ("…CC1") nor by its first
// four ("CURR…ACC1"); and wherever one is cut, the type shows no more than its 8 characters,
// the payees no more than their first 12, the posting pop-up no more than its widest choice and
// the line ids no more than one end.
TEST_F(SheetsOnTheDesktopTest, TheImportPagesKnownListShowsEveryAccountByItsCharactersWhateverItHolds)
{
    // Each screen the tests run on holds one of them: none found is a fault of the setting.
    ASSERT_FALSE(HalfScreenAndLeastSize().empty()) << "no desktop of half a screen or of the least size on this screen";
    struct Case
    {
        const char* what;
        QList<QPair<QString, int>> statements;   // each account's lines
    };
    const Case cases[] = {
        {"three-accounts", {{"BANK", 15}, {"SAVINGS", 15}, {"CURRENTACC1", 15}}},
        {"two-beside-20000-lines", {{"BANK", 20000}, {"SAVINGS", 15}}},
    };
    AddAccount("BANK", "Business Bank Account", "B", Money("0"));
    AddAccount("SAVINGS", "Business Savings Account", "B", Money("0"));
    AddAccount("CURRENTACC1", "Second Current Account", "B", Money("0"));
    const QStringList chart = ChartIds();
    for (const Desktop& desktop : HalfScreenAndLeastSize()) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        const int width = window->width();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            imDB::db->SQLExecute(QStringLiteral("DELETE FROM ImpTrans"));
            QStringList statements;
            int lines = 0;
            for (const auto& [account, count] : c.statements) {
                statements << WriteStatement(account, count);
                lines += count;
            }
            SpecialListbox* list = nullptr;
            ASSERT_NO_FATAL_FAILURE(ImportAndShowKnown(statements, list));
            ASSERT_EQ(list->ListCount(), lines);
            QMap<QString, int> firstOf;
            const QVector<int> rows = AccountRows(list, firstOf);
            ASSERT_EQ(firstOf.size(), c.statements.size());
            const QString shot = QStringLiteral("import-%1-%2-%3").arg(QLatin1String(c.what)).arg(width);
            auto look = [&](const QString& when) {
                SCOPED_TRACE(when.toStdString());
                ExpectAccountsByTheirCharacters(list, rows, chart, shot.arg(when));
            };
            ASSERT_NO_FATAL_FAILURE(PickFive(list, look));
            // Each account's first rows as the user scrolls to them.
            for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it) {
                list->scrollTo(list->model()->index(*it, 0), QAbstractItemView::PositionAtCenter);
                ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("at-%1").arg(it.key().toLower())));
            }
            list->scrollToTop();
        }
    }
}

// The import page's lists at half a screen and at its least size with long account ids: the
// Known list of BANK's lines and CURRENTACCOUNT1's (15 characters), and the Unknown list of an
// id of 12 characters and two IBAN-like ids of 22 and 24 alike in their first 8 and last 4
// characters. On the Known list before and after each of five picks, and on the Unknown list
// as it is shown and as the user scrolls to each account's rows, no two ids show alike, and at
// half a screen every id shows whole or by its first 8 characters and its last 4
// ("CURRENTA…UNT1"); at the least size one shows less only while no other column keeps more
// than its readable least.
TEST_F(SheetsOnTheDesktopTest, TheImportPagesListsShowLongAccountIdsByTheirFirst8AndLast4Characters)
{
    // Each screen the tests run on holds one of them: none found is a fault of the setting.
    ASSERT_FALSE(HalfScreenAndLeastSize().empty()) << "no desktop of half a screen or of the least size on this screen";
    AddAccount("BANK", "Business Bank Account", "B", Money("0"));
    AddAccount("CURRENTACCOUNT1", "Second Current Account", "B", Money("0"));
    const QStringList chart = ChartIds();
    QStringList statements;
    for (const char* account : {"BANK", "CURRENTACCOUNT1", "UNKNOWNACC12", "GB29NWBK60161331926819", "GB29NWBK7016133192686819"})
        statements << WriteStatement(QString::fromLatin1(account), 15);
    for (const Desktop& desktop : HalfScreenAndLeastSize()) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        imDB::db->SQLExecute(QStringLiteral("DELETE FROM ImpTrans"));
        SpecialListbox* known = nullptr;
        ASSERT_NO_FATAL_FAILURE(ImportAndShowKnown(statements, known));
        ASSERT_EQ(known->ListCount(), 30);
        const QString shot = QStringLiteral("import-long-ids-%1-%2-%3").arg(window->width());
        const bool fewer = desktop.placing != Desktop::RightHalf;
        QMap<QString, int> firstOf;
        QVector<int> rows = AccountRows(known, firstOf);
        ASSERT_EQ(firstOf.size(), 2);
        ASSERT_NO_FATAL_FAILURE(PickFive(known, [&](const QString& when) {
            SCOPED_TRACE(when.toStdString());
            ExpectAccountsByTheirCharacters(known, rows, chart, shot.arg(QStringLiteral("known"), when), fewer);
        }));

        auto* page = window->findChild<ccImportOFX*>();
        ASSERT_NE(page, nullptr);
        page->TabPanel1->setCurrentIndex(0);
        SpecialListbox* unknown = page->lbI;
        ASSERT_EQ(unknown->ListCount(), 45);
        rows = AccountRows(unknown, firstOf);
        ASSERT_EQ(firstOf.size(), 3);
        ExpectAccountsByTheirCharacters(unknown, rows, chart, shot.arg(QStringLiteral("unknown"), QStringLiteral("as-shown")),
                                        fewer);
        for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            unknown->scrollTo(unknown->model()->index(*it, 0), QAbstractItemView::PositionAtCenter);
            ExpectAccountsByTheirCharacters(unknown, rows, chart, shot.arg(QStringLiteral("unknown"), it.key().toLower()),
                                            fewer);
        }
    }
}

// The import page's Known list at half a screen (a client area of 958 pixels) and at its least
// size, the chart holding GB29NWBK60161331926819 and GB29NWBK60161331936819, alike in their
// first 8 and last 4 characters, and 12345612345678, each picked from the Posting pop-up's own
// menu on a line of BANK's statement, as the user picks it: before and after each pick no column
// moves; after them each pick shows, as painted, no two alike, a cut one whole in its tool tip.
// At half a screen each shows whole or by its first 8 and last 4 characters at the least (each
// end grown where two would read alike) and every payee reads by its first 12 characters at the
// least. At the least size, which holds no room for both, a pick shows less only while the
// payees show no more than their title, and then by its last characters, the line ids still told
// apart.
TEST_F(SheetsOnTheDesktopTest, TheImportPagesPostingPopUpTellsLongAccountIdsApart)
{
    // Each screen the tests run on holds one of them: none found is a fault of the setting.
    ASSERT_FALSE(HalfScreenAndLeastSize().empty()) << "no desktop of half a screen or of the least size on this screen";
    const QStringList picks = {"GB29NWBK60161331926819", "GB29NWBK60161331936819", "12345612345678"};
    AddAccount("BANK", "Business Bank Account", "B", Money("0"));
    for (const QString& id : picks)
        AddAccount(id, "Business Account Abroad", "B", Money("0"));
    const QStringList statements = {WriteStatement(QStringLiteral("BANK"), 15)};
    for (const Desktop& desktop : HalfScreenAndLeastSize()) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        if (desktop.placing == Desktop::RightHalf) {
            ASSERT_EQ(window->width(), 958);
        }
        imDB::db->SQLExecute(QStringLiteral("DELETE FROM ImpTrans"));
        SpecialListbox* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(ImportAndShowKnown(statements, list));
        ASSERT_EQ(list->ListCount(), 15);
        const QString shot = QStringLiteral("import-posting-ids-%1-%2").arg(window->width());
        QApplication::processEvents();
        SaveListShot(window, shot.arg(QStringLiteral("before-a-pick")));
        for (int row = 0; row < picks.size(); ++row) {
            SCOPED_TRACE(picks[row].toStdString());
            const auto before = Columns(list);
            ASSERT_NO_FATAL_FAILURE(PickPosting(list, row, picks[row]));
            QApplication::processEvents();
            EXPECT_EQ(Columns(list), before) << "the columns stood at " << Placed(before) << "\nand stand at "
                                             << Placed(Columns(list));
        }
        SaveListShot(window, shot.arg(QStringLiteral("picked")));
        const QString widths = QStringLiteral("the Posting pop-up %1 px, the Payee %2 px")
                                   .arg(list->columnWidth(8))
                                   .arg(list->columnWidth(6));
        const bool halfScreen = desktop.placing == Desktop::RightHalf;
        QHash<QString, QString> idOf;   // by the text shown
        bool cut = false;
        for (int row = 0; row < picks.size(); ++row) {
            const QString shown = list->FittedShown(row, 8);
            ASSERT_EQ(list->WholeShown(row, 8), picks[row]);
            EXPECT_EQ(idOf.value(shown, picks[row]), picks[row])
                << "\"" << shown.toStdString() << "\" for two ids (" << widths.toStdString() << ")";
            idOf.insert(shown, picks[row]);
            EXPECT_EQ(list->model()->index(row, 8).data(Qt::ToolTipRole).toString(),
                      shown == picks[row] ? QString() : ShownText::ToolTip(picks[row]));
            if (ShownByItsCharacters(shown, picks[row]))
                continue;
            cut = true;
            EXPECT_TRUE(!halfScreen && shown.startsWith(QChar(0x2026)) && picks[row].endsWith(shown.mid(1)))
                << "\"" << shown.toStdString() << "\" for " << picks[row].toStdString() << " (" << widths.toStdString() << ")";
        }
        if (halfScreen) {
            const QStringList faults = ReadableTextFaults(list);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString() << "\n(" << widths.toStdString() << ")";
        }
        if (cut) {
            // The payee at its title, no more.
            auto* page = window->findChild<ccImportOFX*>();
            ASSERT_NE(page, nullptr);
            const QFontMetrics titleMetrics(SpecialListbox::LayoutFont(page->lbIH1->TextFont, page->lbIH1->TextSize));
            const int least = std::max(LeastCellRoom(list) + 2, titleMetrics.horizontalAdvance(QStringLiteral("Payee")) + 2 * 6 + 2);
            EXPECT_LE(list->columnWidth(6), least + 1) << "the payee while a pick is cut (" << widths.toStdString() << ")";
            const QStringList alike = AlikeCodeFaults(list, 2);
            EXPECT_TRUE(alike.isEmpty()) << "line ids alike:\n" << alike.join(u'\n').toStdString();
        }
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
    }
}

// Every ledger page on every desktop, as the window opens and with the busiest account picked:
// no page is wider than its window, and from half a screen on its payees read by their first
// 12 characters. The pages are pictured where KELVORA_LIST_SHOTS names a folder.
TEST_F(SheetsOnTheDesktopTest, EveryLedgerPageKeepsWithinItsWindowBeforeAndAfterAPick)
{
    ASSERT_NO_FATAL_FAILURE(BusyMonth());
    QHash<QString, int> movements;
    const RecordSetPtr rs = imDB::db->SQLSelect("SELECT AcctID, COUNT(*) AS n FROM AcMov GROUP BY AcctID");
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        movements.insert(rs->Field("AcctID").StringValue(), int(rs->Field("n").IntegerValue()));
    struct Page
    {
        const char* name;
        int area;
        int tab;
    };
    const Page pages[] = {{"sales-ledger", 0, 1}, {"expenses-ledger", 1, 1}, {"banking-ledger", 2, 1},
                          {"assets-and-liabilities", 3, 0}, {"expenses-and-revenue", 3, 1}};
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        const int width = window->width();
        auto look = [&](const QString& shot, bool picked) {
            QApplication::processEvents();
            SaveListShot(window, shot);
            QStringList faults;
            WidgetPlacing::CollectPastTheWindow(window, faults);
            EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << ":\n" << faults.mid(0, 6).join(u'\n').toStdString();
            int payees = 0;
            for (SpecialListbox* list : window->findChildren<SpecialListbox*>()) {
                if (!list->isVisible() || list->ListCount() == 0)
                    continue;
                EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << shot.toStdString() << " starts scrolled sideways";
                if (width < 958)
                    continue;
                payees += list->InitialValue.split(u'\t').contains(QStringLiteral("Payee"));
                const QStringList unreadable = ReadableTextFaults(list);
                EXPECT_TRUE(unreadable.isEmpty()) << shot.toStdString() << ":\n" << unreadable.mid(0, 4).join(u'\n').toStdString();
            }
            if (picked && width >= 958) {
                EXPECT_GT(payees, 0) << shot.toStdString() << " shows no payees";
            }
        };
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            QWidget* shown = ShowPage(page.area, page.tab);
            ASSERT_NE(shown, nullptr);
            const QString shot = QStringLiteral("%1-%2-%3").arg(QLatin1String(page.name)).arg(width);
            look(shot.arg(QStringLiteral("before-a-pick")), false);
            // The busiest account of the page's chooser.
            if (auto* ledger = shown->findChild<AccountLedger*>()) {
                auto* accounts = ledger->findChild<QTableWidget*>();
                int busiest = -1;
                for (int r = 0; r < accounts->rowCount(); ++r)
                    if (busiest < 0 || movements.value(accounts->item(r, 0)->data(Qt::UserRole).toString())
                                           > movements.value(accounts->item(busiest, 0)->data(Qt::UserRole).toString()))
                        busiest = r;
                ASSERT_GE(busiest, 0);
                accounts->setCurrentCell(busiest, 0);
                accounts->selectRow(busiest);
                QApplication::processEvents();
                EXPECT_GE(ledger->ActData()->lbDat()->ListCount(), 100);
            } else {
                auto* assets = shown->findChild<ccLedgerAssets*>();
                ASSERT_NE(assets, nullptr);
                SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
                int busiest = -1;
                for (int r = 0; r < chooser->ListCount(); ++r)
                    if (busiest < 0 || movements.value(chooser->RowTag(r).toString())
                                           > movements.value(chooser->RowTag(busiest).toString()))
                        busiest = r;
                ASSERT_GE(busiest, 0);
                chooser->SetListIndex(busiest);
                QApplication::processEvents();
                EXPECT_GE(assets->Movements()->lbM()->ListCount(), 100);
            }
            look(shot.arg(QStringLiteral("picked")), true);
        }
    }
}

// Snapped to half a screen (a client area of 958 pixels): both Ledger pages with the busiest
// expense, revenue, bank and debtors picked in turn, each followed by other accounts of its type
// whose figures are alike in size or have more or fewer digits (seven whole digits, three, nine):
// the expenses' movements all on one side, the revenues' all on the other. And the month ledgers
// with the busiest account and one without a movement in the month. Every figure and date column
// shows its title whole and is no narrower than it, a Ledger page's figures show whole, and a
// pick between two accounts of one type moves no figure column.
TEST_F(SheetsOnTheDesktopTest, TheLedgerPagesKeepEveryFigureTitledThroughPicksAtHalfAScreen)
{
    const auto half = std::find_if(desktops.begin(), desktops.end(),
                                   [](const Desktop& desktop) { return desktop.placing == Desktop::RightHalf; });
    if (half == desktops.end())
        GTEST_SKIP() << "no desktop of half a screen on this screen";
    ASSERT_NO_FATAL_FAILURE(BusyMonth());
    AddAccount("REPAIRS", "Repairs to the Glasshouses", "E", Money("0"));
    AddAccount("POSTAGE", "Postage and Carriage", "E", Money("0"));
    AddAccount("CONTRACTS", "Landscaping Contracts", "R", Money("0"));
    AddAccount("ROYALTIES", "Royalties on Seed Varieties", "R", Money("0"));
    AddAccount("DEPOSITS", "Deposits Paid to Suppliers", "A", Money("0"));
    // Purchases, sales and interest through the other bank account: figures of four whole digits
    // whose balances reach six; repairs and contracts of seven, postage, royalties and deposits of
    // three.
    const struct
    {
        const char* account;
        const char* amount;
        int entries;
    } posted[] = {{"PURCHASES", "-9876.54", 30}, {"SALES", "6543.21", 40}, {"BANKINTEREST", "8765.43", 20},
                  {"REPAIRS", "-1234567.89", 3}, {"POSTAGE", "-123.45", 4},  {"CONTRACTS", "2345678.91", 3},
                  {"ROYALTIES", "234.56", 4},     {"DEPOSITS", "-345.67", 2}};
    for (const auto& [account, amount, entries] : posted)
        for (int i = 0; i < entries; ++i)
            ASSERT_TRUE(DBModule::PostBankDaybook("BANK", QString::fromLatin1(account), Money(amount),
                                                  QDate(2026, 12, 1 + i % 28),
                                                  QStringLiteral("Riverside Allotment Society %1").arg(i % 7),
                                                  QStringLiteral("SO-%1").arg(i + 7000, 6, 10, QLatin1Char('0'))))
                << recorder->messages.join("\n").toStdString();
    // The accounts of each type, the busiest first.
    QHash<QString, QStringList> busiest;
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "SELECT Accounts.acType AS t, AcMov.AcctID AS id, COUNT(*) AS n FROM AcMov JOIN Accounts ON "
        "Accounts.acctID = AcMov.AcctID GROUP BY Accounts.acType, AcMov.AcctID ORDER BY n DESC");
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        busiest[rs->Field("t").StringValue()] << rs->Field("id").StringValue();
    // Those picked of each type.
    const QHash<QString, QStringList> picked = {{"E", {"OFFICE", "PURCHASES", "POSTAGE", "REPAIRS"}},
                                                {"R", {"SALES", "BANKINTEREST", "ROYALTIES", "CONTRACTS"}},
                                                {"B", {"BANK1", "BANK"}},
                                                {"A", {"DEBTORS", "DEPOSITS"}}};
    for (auto it = picked.cbegin(); it != picked.cend(); ++it)
        ASSERT_EQ(busiest.value(it.key()).mid(0, it->size()), *it) << it.key().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenWindow(*half));
    ASSERT_EQ(window->width(), 958);
    // The figure and date columns of a list shown, each title whole and no column narrower
    // than its title, and with `whole` every figure whole; their widths, whether each keeps
    // the room the page holds for the figures of the type, and whether one keeps more than its
    // own figures and title need.
    struct Figures
    {
        QVector<int> widths;
        bool holding = true;
        bool beyondOwn = false;
    };
    auto figures = [&](SpecialListbox* list, const QString& shot, bool whole) {
        SCOPED_TRACE(shot.toStdString());
        QApplication::processEvents();
        SaveListShot(window, shot);
        const auto* heading = list->findChild<ListBoxHeading*>();
        EXPECT_NE(heading, nullptr);
        const QStringList titles = list->InitialValue.split(u'\t');
        const QFontMetrics titleFont(SpecialListbox::LayoutFont(heading->TextFont, heading->TextSize));
        const QFontMetrics cellFont(list->font());
        const QVector<int> room = list->FiguresRoomWidths(list->font());
        Figures shown;
        QVector<int>& widths = shown.widths;
        for (int c = 0; c < list->ColumnCount(); ++c) {
            if (list->ColumnType(c) != u"C" && list->ColumnType(c) != u"D")
                continue;
            widths << list->columnWidth(c);
            if (room.value(c) > 0)
                shown.holding = shown.holding && list->columnWidth(c) >= room.value(c) + SpecialListbox::kColumnPadding;
            int own = titleFont.horizontalAdvance(titles[c]) + 2 * SpecialListbox::kColumnPadding;
            for (int r = 0; r < list->ListCount(); ++r)
                own = std::max(own, cellFont.horizontalAdvance(list->WholeShown(r, c)) + 2 * SpecialListbox::kColumnPadding);
            shown.beyondOwn = shown.beyondOwn || list->columnWidth(c) > own;
            EXPECT_EQ(ShownTitle(heading, list, c, titles[c]), titles[c])
                << "\"" << titles[c].toStdString() << "\" at " << list->columnWidth(c) << " px";
            EXPECT_GE(list->columnWidth(c), titleFont.horizontalAdvance(titles[c]))
                << "\"" << titles[c].toStdString() << "\"";
            for (int r = 0; r < list->ListCount() && whole; ++r) {
                EXPECT_EQ(list->FittedShown(r, c), list->WholeShown(r, c))
                    << "\"" << titles[c].toStdString() << "\" row " << r << " at " << list->columnWidth(c) << " px";
            }
        }
        EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
        // Room kept beyond what the page's own figures need never stands while an account or
        // type shows fewer than its 8 characters or a title fewer than its first four.
        for (int c = 0; c < list->ColumnCount() && shown.beyondOwn; ++c) {
            const QString title = ShownTitle(heading, list, c, titles[c]);
            EXPECT_TRUE(title == titles[c] || title.startsWith(titles[c].left(4)))
                << "\"" << titles[c].toStdString() << "\" shows as \"" << title.toStdString() << "\" beside figures kept room for";
            if (!list->IsCodeColumn(c))
                continue;
            for (int r = 0; r < list->ListCount(); ++r) {
                const QString whole = list->WholeShown(r, c);
                const QString fitted = list->FittedShown(r, c);
                EXPECT_TRUE(fitted == whole || fitted.size() - 1 >= 8)
                    << "\"" << whole.toStdString() << "\" shows as \"" << fitted.toStdString() << "\" beside figures kept room for";
            }
        }
        return shown;
    };
    // Each pick of a page, and whether it is of the type of the pick before.
    struct Pick
    {
        QString account;
        bool typeBefore;
    };
    struct Page
    {
        const char* name;
        int area;
        int tab;
        QList<Pick> picks;
        bool holding;   // every pick keeps the room of its type's figures at half a screen
    };
    const auto ofType = [&](const char* type) {
        QList<Pick> picks;
        for (const QString& account : picked.value(QString::fromLatin1(type)))
            picks.append({account, !picks.isEmpty()});
        return picks;
    };
    // The busy bank account's and debtors' nine-digit figures leave the other bank account and
    // the deposits too little room beside their own codes and titles: there the figures give
    // way first.
    const Page pages[] = {
        {"assets-and-liabilities", 3, 0, ofType("B") + ofType("A"), false},
        {"expenses-and-revenue", 3, 1, ofType("E") + ofType("R"), true},
        // The month ledgers: the busiest account, then one without a movement in the month.
        {"sales-ledger", 0, 1, {{busiest.value("A").value(0), false}, {QStringLiteral("PANDL"), false}}, true},
        {"expenses-ledger", 1, 1, {{busiest.value("E").value(0), false}, {QStringLiteral("LONGLOAN"), false}}, true},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        QWidget* shown = ShowPage(page.area, page.tab);
        ASSERT_NE(shown, nullptr);
        const auto [list, pick] = LedgerOf(shown);
        ASSERT_NE(list, nullptr);
        const bool ranges = list->InitialValue.contains(QStringLiteral("Debit"));
        Figures before;
        QString pickedBefore;
        for (const auto& [account, typeBefore] : page.picks) {
            SCOPED_TRACE(account.toStdString());
            ASSERT_TRUE(pick(account));
            QApplication::processEvents();
            ASSERT_GE(list->ListCount(), 2);
            const Figures shown =
                figures(list, QStringLiteral("%1-958-%2").arg(QLatin1String(page.name), account.toLower()), ranges);
            // Where the room holds the figures of the type beside the page's own readable
            // least, a pick among its accounts moves none.
            if (page.holding) {
                EXPECT_TRUE(shown.holding) << "the figures of its type lack room";
            }
            if (typeBefore && shown.holding && before.holding) {
                EXPECT_EQ(shown.widths, before.widths) << "the figures moved with a pick from " << pickedBefore.toStdString()
                                                       << ", an account of the same type";
            }
            before = shown;
            pickedBefore = account;
        }
    }
}

// Both Ledger pages at half a screen (a client area of 958 pixels) and at the least size (788), on
// a book whose figures run to eleven digits (its balances to twelve), the busiest and next busiest bank, debtors', expense
// and revenue accounts picked in turn, and an expense and a revenue of three digits: an expense
// leaves Credit blank and a revenue Debit. At half a screen Date, Payee, Debit, Credit and
// Balance show their titles whole; at the least size a figure's or date's title is cut only
// where no code shows more than the end that tells its rows apart (a code the same on every
// row, a letter), and no payee more than its first 12 characters.
TEST_F(SheetsOnTheDesktopTest, TheLedgerPagesTitleTheirFiguresOnABookOfElevenDigits)
{
    // Each screen the tests run on holds one of them: none found is a fault of the setting.
    ASSERT_FALSE(HalfScreenAndLeastSize().empty()) << "no desktop of half a screen or of the least size on this screen";
    AddAccount("DEPOSITS", "Deposits Paid to Suppliers", "A", Money("0"));
    AddAccount("POSTAGE", "Postage and Carriage", "E", Money("0"));
    AddAccount("ROYALTIES", "Royalties on Seed Varieties", "R", Money("0"));
    const struct
    {
        const char* bank;
        const char* account;
        const char* amount;
        int entries;
    } posted[] = {{"BANK1", "DEBTORS", "-98765432109.87", 60}, {"BANK1", "DEBTORS", "98765432109.87", 60},
                  {"BANK1", "OFFICE", "-12345678901.23", 30},  {"BANK", "PURCHASES", "-3456789012.34", 20},
                  {"BANK", "SALES", "23456789012.34", 25},     {"BANK", "BANKINTEREST", "5678901234.56", 15},
                  {"BANK", "DEPOSITS", "-67890123456.78", 5},  {"BANK", "POSTAGE", "-123.45", 4},
                  {"BANK", "ROYALTIES", "234.56", 4}};
    const QStringList payees = {"Timberline Garden Supplies Wholesale", "Riverside Allotment Society"};
    for (const auto& [bank, account, amount, entries] : posted)
        for (int i = 0; i < entries; ++i)
            ASSERT_TRUE(DBModule::PostBankDaybook(QString::fromLatin1(bank), QString::fromLatin1(account), Money(amount),
                                                  QDate(2026, 12, 1 + i % 28), payees[i % 2],
                                                  QStringLiteral("INV-2026-%1").arg(i + 7000, 6, 10, QLatin1Char('0'))))
                << recorder->messages.join("\n").toStdString();
    struct Page
    {
        const char* name;
        int tab;
        QStringList picks;
    };
    const Page pages[] = {{"assets-and-liabilities", 0, {"BANK1", "BANK", "DEBTORS", "DEPOSITS"}},
                          {"expenses-and-revenue", 1, {"OFFICE", "PURCHASES", "POSTAGE", "SALES", "BANKINTEREST", "ROYALTIES"}}};
    const QStringList wholeAtHalf = {"Date", "Payee", "Debit", "Credit", "Balance"};
    for (const Desktop& desktop : HalfScreenAndLeastSize()) {
        SCOPED_TRACE(desktop.name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(desktop));
        const int width = window->width();
        const bool half = desktop.placing == Desktop::RightHalf;
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            QWidget* shown = ShowPage(3, page.tab);
            ASSERT_NE(shown, nullptr);
            const auto [list, pick] = LedgerOf(shown);
            ASSERT_NE(list, nullptr);
            const auto* heading = list->findChild<ListBoxHeading*>();
            ASSERT_NE(heading, nullptr);
            const QStringList titles = list->InitialValue.split(u'\t');
            for (const QString& account : page.picks) {
                SCOPED_TRACE(account.toStdString());
                ASSERT_TRUE(pick(account));
                QApplication::processEvents();
                ASSERT_GE(list->ListCount(), 4);
                SaveListShot(window, QStringLiteral("eleven-digits-%1-%2-%3").arg(QLatin1String(page.name)).arg(width).arg(account.toLower()));
                QStringList cut;
                for (int c = 0; c < list->ColumnCount(); ++c) {
                    const QString title = ShownTitle(heading, list, c, titles[c]);
                    if (title != titles[c])
                        cut << QStringLiteral("\"%1\" shows \"%2\" in %3 px").arg(titles[c], title).arg(list->columnWidth(c));
                }
                const std::string widths = cut.join(u"; ").toStdString();
                QStringList figuresCut;
                for (int c = 0; c < list->ColumnCount(); ++c) {
                    if (list->ColumnType(c) != u"C" && list->ColumnType(c) != u"D")
                        continue;
                    for (int r = 0; r < list->ListCount(); ++r)
                        ASSERT_EQ(list->FittedShown(r, c), list->WholeShown(r, c)) << "\"" << titles[c].toStdString() << "\" row " << r;
                    if (ShownTitle(heading, list, c, titles[c]) != titles[c])
                        figuresCut << titles[c];
                }
                if (half) {
                    for (int c = 0; c < list->ColumnCount(); ++c)
                        if (wholeAtHalf.contains(titles[c])) {
                            EXPECT_EQ(ShownTitle(heading, list, c, titles[c]), titles[c]) << widths;
                        }
                    continue;
                }
                if (figuresCut.isEmpty())
                    continue;
                // A figure's title cut at the least size: no code keeps more than its telling end,
                // no payee more than its first 12 characters.
                const std::string why = " while \"" + figuresCut.first().toStdString() + "\" is cut: " + widths;
                QStringList payeesShown;
                for (int c = 0; c < list->ColumnCount(); ++c) {
                    if (titles[c] == QStringLiteral("Payee")) {
                        EXPECT_LE(list->columnWidth(c), FirstCharactersRoom(list, payees)) << "the payee" << why;
                        continue;
                    }
                    if (!list->IsCodeColumn(c))
                        continue;
                    for (int r = 0; r < list->ListCount(); ++r) {
                        const QString text = list->FittedShown(r, c);
                        const bool oneEnd = text.startsWith(QChar(0x2026)) || text.endsWith(QChar(0x2026)) || text.size() <= 4;
                        if (!oneEnd) {
                            ADD_FAILURE() << "\"" << titles[c].toStdString() << "\" row " << r << " shows \"" << text.toStdString()
                                          << "\" in " << list->columnWidth(c) << " px" << why;
                            break;
                        }
                    }
                }
            }
        }
    }
}

// The Sales ledger with the window as wide as the screen, where the names stand beside the month:
// the user drags the divider with the mouse, the events going to the window through the window
// system as the X server's do. The divider stays there as the window manager resizes the window
// narrower and back, and after a restart with the stored preferences.
TEST_F(SheetsOnTheDesktopTest, ALedgerDividerTheUserDragsStaysThroughTheWindowManagersResizesAndARestart)
{
    auto showLedger = [this]() -> kvaSplitter* {
        PagePanelHeader* sales = WidgetPlacing::ShowArea(window->AppMain, 0);
        if (!sales || !WidgetPlacing::ClickTab(sales, 1))
            return nullptr;
        auto* ledger = sales->LinkedPagePanel()->currentWidget()->findChild<AccountLedger*>();
        if (!ledger)
            return nullptr;
        auto* accounts = ledger->findChild<QTableWidget*>();
        if (!accounts || accounts->rowCount() == 0)
            return nullptr;
        accounts->setCurrentCell(0, 0);
        accounts->selectRow(0);
        QApplication::processEvents();
        return ledger->findChild<kvaSplitter*>();
    };
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    const QRect area = window->screen()->availableGeometry();
    const QMargins frame = window->windowHandle()->frameMargins();
    const QSize wide(std::min(area.width() - frame.left() - frame.right(), 1400), 700);
    ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, wide));
    ASSERT_NO_FATAL_FAILURE(MoveThroughWindowManager(window, area.topLeft() - Frame(window).topLeft()));
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    QApplication::processEvents();
    kvaSplitter* splitter = showLedger();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->orientation(), Qt::Horizontal) << window->width() << " px";
    const int fitted = splitter->Position();

    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->mapTo(window, QPoint(handle->width() / 2, handle->height() / 2));
    QWindow* shown = window->windowHandle();
    QTest::mousePress(shown, Qt::LeftButton, {}, grip);
    for (int step = 10; step <= 80; step += 10)
        QTest::mouseMove(shown, grip + QPoint(step, 0));
    QTest::mouseRelease(shown, Qt::LeftButton, {}, grip + QPoint(80, 0));
    QApplication::processEvents();
    const int dragged = splitter->Position();
    ASSERT_EQ(dragged, fitted + 80);
    SaveListShot(window, QStringLiteral("ledger-divider-dragged-%1").arg(window->width()));

    ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, wide - QSize(1, 0)));
    EXPECT_EQ(splitter->Position(), dragged) << "a pixel narrower";
    ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, wide - QSize(40, 60)));
    EXPECT_EQ(splitter->Position(), dragged) << "40 pixels narrower and 60 lower";
    ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, wide));
    EXPECT_EQ(splitter->Position(), dragged) << "as it was";

    ASSERT_NO_FATAL_FAILURE(CloseAndReadPreferences());
    EXPECT_EQ(prefs->IntegerValue("Splitters", "Sales", 0), dragged);
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    ASSERT_TRUE(WaitFor([&] { return window->size() == wide; },
                        QStringLiteral("the window came back at %1").arg(Text(window->geometry()))));
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    QApplication::processEvents();
    splitter = showLedger();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->Position(), dragged) << "after a restart";
    SaveListShot(window, QStringLiteral("ledger-divider-restarted-%1").arg(window->width()));
}

// Closed maximised, as the user maximises it, through the window manager: at the next start it
// opens maximised, its frame and its status bar wholly on the screen; given back its size, it
// takes the size and place it had before it was maximised.
TEST_F(SheetsOnTheDesktopTest, AWindowClosedMaximisedOpensMaximisedAndGivesBackItsSizeAfterARestart)
{
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    const QRect area = window->screen()->availableGeometry();
    const QSize normal(900, 600);
    ASSERT_NO_FATAL_FAILURE(ResizeThroughWindowManager(window, normal));
    ASSERT_NO_FATAL_FAILURE(MoveThroughWindowManager(window, area.topLeft() + QPoint(60, 50) - Frame(window).topLeft()));
    const QRect placed = window->geometry();
    auto maximised = [&] { return window->isMaximized() && Frame(window).width() == area.width(); };
    ASSERT_NO_FATAL_FAILURE(ToggleMaximisedThroughWindowManager(window));
    ASSERT_TRUE(WaitFor(maximised, QStringLiteral("the window was not maximised: %1").arg(Text(Frame(window)))));

    ASSERT_NO_FATAL_FAILURE(CloseAndReadPreferences());
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    EXPECT_TRUE(WaitFor(maximised, QStringLiteral("the window came back at %1, not maximised").arg(Text(Frame(window)))));
    EXPECT_TRUE(area.contains(Frame(window))) << Text(Frame(window)).toStdString();
    const QRect bar(window->iBar->mapToGlobal(QPoint(0, 0)), window->iBar->size());
    EXPECT_TRUE(area.contains(bar)) << "the status bar stands at " << Text(bar).toStdString() << " on "
                                    << Text(area).toStdString();
    SaveListShot(window, QStringLiteral("restarted-maximised-%1").arg(area.width()));

    ASSERT_NO_FATAL_FAILURE(ToggleMaximisedThroughWindowManager(window));
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    EXPECT_TRUE(WaitFor([&] {
        const QRect g = window->geometry();
        return !window->isMaximized() && near(g.left(), placed.left()) && near(g.top(), placed.top())
               && near(g.width(), placed.width()) && near(g.height(), placed.height());
    },
                        QStringLiteral("given back its size, the window stands at %1, not at %2")
                            .arg(Text(window->geometry()), Text(placed))));
}

// What an earlier version stored for a window closed maximised: the maximised size as the normal
// place, and nothing saying it was maximised. The window opens as a normal window with its whole
// frame and its status bar on the screen.
TEST_F(SheetsOnTheDesktopTest, AMaximisedSizeStoredAsTheNormalPlaceOpensWhollyOnTheScreen)
{
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    const QRect area = window->screen()->availableGeometry();
    ASSERT_NO_FATAL_FAILURE(ToggleMaximisedThroughWindowManager(window));
    ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && Frame(window).width() == area.width(); },
                        QStringLiteral("the window was not maximised: %1").arg(Text(Frame(window)))));
    const QRect maximised = window->geometry();
    delete Main::Existing();
    QApplication::processEvents();
    WriteEarlierPlace(maximised);
    ReadPreferences();
    window = Main::Instance();
    window->show();
    ASSERT_TRUE(WaitFramed(window));
    EXPECT_TRUE(WaitFor([&] { return area.contains(Frame(window)); },
                        QStringLiteral("the window opened at %1 on %2").arg(Text(Frame(window)), Text(area))));
    EXPECT_FALSE(window->isMaximized());
    const QRect bar(window->iBar->mapToGlobal(QPoint(0, 0)), window->iBar->size());
    EXPECT_TRUE(area.contains(bar)) << "the status bar stands at " << Text(bar).toStdString() << " on "
                                    << Text(area).toStdString();
}

// A place at the ends of the numbers, as a damaged preferences file holds it: the window opens
// with its whole frame, title bar included, on the screen's free area and no smaller than its
// least size, maximised or full screen where so stored; given back its size, through the window
// manager as the user does, it stands wholly on the screen again.
TEST_F(SheetsOnTheDesktopTest, AStoredPlaceAtTheEndsOfTheNumbersStandsOnTheScreenAndIsGivenBackThere)
{
    using namespace PlaceEnds;
    struct Case
    {
        const char* name;
        State state;
        bool screenGone;   // left on a screen no longer there
        qint64 left;
        qint64 top;
        qint64 width;
        qint64 height;
    };
    const Case cases[] = {
        {"left near the end", Normal, false, kNearEnd, 100, 400, 300},
        {"top near the end", Normal, false, 100, kNearEnd, 400, 300},
        {"all four at the end", Normal, false, kIntMax, kIntMax, kIntMax, kIntMax},
        {"sizes of 2^31", Normal, false, 100, 100, kTwoTo31, kTwoTo31},
        {"negative ends, sizes of 2^32 + 1", Normal, true, kIntMin, kIntMin, kTwoTo32AndOne, kTwoTo32AndOne},
        {"negative sizes", Normal, false, 100, 100, kIntMin, kIntMin},
        {"maximised, sizes of 2^31", Maximised, false, 50, 50, kTwoTo31, kTwoTo31},
        {"maximised on a screen gone, left near the end", Maximised, true, kNearEnd, 100, 400, 300},
        {"maximised, all four at the end", Maximised, false, kIntMax, kIntMax, kIntMax, kIntMax},
        {"maximised, negative ends", Maximised, false, kIntMin, kIntMin, kIntMin, kIntMin},
        {"full screen, top near the end, sizes of 2^32 + 1", FullScreen, false, 100, kNearEnd, kTwoTo32AndOne,
         kTwoTo32AndOne},
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // Where the window stands once the wait is over, on the screen's free area.
    auto where = [&] { return "at " + Text(Frame(window)).toStdString() + " on " + Text(area).toStdString(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlace({c.state == FullScreen, c.state == Maximised, c.screenGone ? QStringLiteral("Projector") : screen->name(),
                    c.left, c.top, c.width, c.height});
        ReadPreferences();
        window = Main::Instance();
        window->show();
        if (c.state == FullScreen) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWait));
        } else {
            ASSERT_TRUE(WaitFramed(window));
        }
        auto standsWhollyOn = [&] {
            return !window->isMaximized() && !window->isFullScreen() && Framed(window) && area.contains(Frame(window))
                   && window->width() >= window->minimumWidth() && window->height() >= window->minimumHeight();
        };
        switch (c.state) {
        case Normal:
            EXPECT_TRUE(WaitFor(standsWhollyOn, QStringLiteral("the window opened off the screen"))) << where();
            break;
        case Maximised:
            EXPECT_TRUE(WaitFor([&] { return window->isMaximized() && Frame(window) == area; },
                                QStringLiteral("the window did not open maximised")))
                << where();
            ASSERT_NO_FATAL_FAILURE(ToggleMaximisedThroughWindowManager(window));
            EXPECT_TRUE(WaitFor(standsWhollyOn, QStringLiteral("given back its size, the window left the screen"))) << where();
            break;
        case FullScreen:
            // No frame: its client area is the whole screen.
            EXPECT_TRUE(WaitFor([&] { return window->isFullScreen() && window->geometry() == screen->geometry(); },
                                QStringLiteral("the window did not open full screen")))
                << "at " << Text(window->geometry()).toStdString();
            window->showNormal();
            EXPECT_TRUE(WaitFor(standsWhollyOn, QStringLiteral("given back its size, the window left the screen"))) << where();
            break;
        }
        delete Main::Existing();
        QApplication::processEvents();
        window = nullptr;
    }
}
