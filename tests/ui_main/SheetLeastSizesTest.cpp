// Every sheet filled as a bookkeeper fills it (names of 30 characters, a long daybook name, the
// largest amounts), and every pane of the main window: at the sizes the window opens at and at
// their least sizes no control overlaps another, none leaves its sheet or pane, and no pop-up,
// field or label cuts the text it shows.
#include "UiMainTestEnv.h"

#include "support/SeededControlFiles.h"
#include "support/WidgetPlacing.h"

#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookInOut.h"
#include "posting/EntryWriter.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"
#include "ui/daybooks/wShowAcMov.h"
#include "ui/import/wGetAccount.h"
#include "ui/main/ccMain.h"
#include "ui/main/wAddAccount.h"
#include "ui/main/wSelectDB.h"
#include "ui/main/wTransfer.h"
#include "ui/maintenance/wDaybook.h"
#include "ui/reports/wDoPandL.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <functional>

namespace {

// Twenty-nine characters here, and thirty each in the expenses name and the payee below.
constexpr const char* kSalesBasis = "Garden Goods Trade Sales 2026";
constexpr const char* kExpensesBasis = "Office Supplies Purchases 2026";
constexpr const char* kPayee = "Timberline Supplies Wholesale.";
constexpr const char* kReference = "INV-2026-000123";
constexpr const char* kAmount = "99,999,999.99";

// The name also ends the test's name in the suite made at the end of the file, so it must be
// unique and hold only letters, digits and underscores. A width of 0 makes the height count for
// nothing.
struct WindowSize
{
    const char* name;
    int width;   // 0: the window's least size
    int height;
};

// As the window first opens, maximised on a 1366 x 768 screen below a 30-pixel title bar, and
// at its least size.
const WindowSize kSizes[] = {{"opening", 1120, 739}, {"maximised", 1366, 738}, {"least", 0, 0}};

void Check(QWidget* top, const QString& view)
{
    // Runs the layout and paint events still waiting, so that the widgets are measured where they
    // come to rest.
    QApplication::processEvents();
    QStringList found;
    WidgetPlacing::CollectPlacing(top, found, true);
    WidgetPlacing::CollectCuts(top, found);
    // An expectation rather than an assertion: a fault is reported with the size then in force,
    // and the caller goes on to the next view.
    EXPECT_TRUE(found.isEmpty()) << view.toStdString() << " at " << top->width() << "x" << top->height() << ":\n  "
                                 << found.join(QStringLiteral("\n  ")).toStdString();
}

// Each pop-up shows its widest item, as when the longest name is picked.
void PickWidest(QWidget* sheet)
{
    for (QComboBox* box : sheet->findChildren<QComboBox*>()) {
        // Hidden and disabled boxes are left as they are, and an empty one has no item to pick.
        if (!box->isVisible() || !box->isEnabled() || box->count() == 0)
            continue;
        // Widths are compared in pixels in the box's own font, since the item with the most
        // characters need not be the widest. Of equally wide items the first stays picked, and a
        // box of one item skips the loop and keeps item 0.
        int widest = 0;
        for (int i = 1; i < box->count(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i))
                > box->fontMetrics().horizontalAdvance(box->itemText(widest)))
                widest = i;
        box->setCurrentIndex(widest);
    }
    QApplication::processEvents();
}

struct Sheet
{
    const char* name;
    // Expected to block in the sheet's modal loop until the sheet is rejected. The number is the
    // key of the transaction posted in Book(), which only the movements sheet uses.
    std::function<void(Main*, qint64)> open;
    // Called from the test's timer while open is still blocked.
    std::function<void(QDialog*)> fill;   // the sheet's fields as the user types them
};

// The test calls fill without asking whether it is set, and an empty std::function would throw, so
// sheets with nothing to type get this one.
void NoFields(QDialog*) {}

// Entry may be a base class that several sheets share, as the sale and the expense do. It needs
// txtPayee(), txtRef() and txtAmt().
template<class Entry>
void FillEntry(QDialog* sheet)
{
    auto* entry = qobject_cast<Entry*>(sheet);
    // A failed assertion leaves only this function: the timer's handler goes on to reject the
    // sheet, so the run does not hang.
    ASSERT_NE(entry, nullptr);
    entry->txtPayee()->setText(QString::fromLatin1(kPayee));
    entry->txtRef()->setText(QString::fromLatin1(kReference));
    entry->txtAmt()->setText(QString::fromLatin1(kAmount));
}

const Sheet kSheets[] = {
    {"account", [](Main* w, qint64) { wAddAccount::Instance()->ShowWindow(w, QStringLiteral("A"), QString()); },
     [](QDialog* sheet) {
         auto* editor = qobject_cast<wAddAccount*>(sheet);
         ASSERT_NE(editor, nullptr);
         editor->txtName->setText(QStringLiteral("Business Current Account No 01"));
         editor->txtAccountID->setText(QStringLiteral("BUSINESSCURR"));
         editor->txtOpBal->setText(QString::fromLatin1(kAmount));
     }},
    {"transfer", [](Main* w, qint64) { wTransfer::ShowWindow(w, QStringLiteral("BUSINESSCURRENT")); },
     [](QDialog* sheet) {
         auto* transfer = qobject_cast<wTransfer*>(sheet);
         ASSERT_NE(transfer, nullptr);
         transfer->txtAmt()->setText(QString::fromLatin1(kAmount));
     }},
    {"sale", [](Main* w, qint64) { wAddSalesTransaction::Instance()->ShowWindow(w); }, &FillEntry<wAddDaybookEntry>},
    {"expense", [](Main* w, qint64) { wAddExpensesTransaction::Instance()->ShowWindow(w); }, &FillEntry<wAddDaybookEntry>},
    {"bank", [](Main* w, qint64) { wAddBankTransaction::Instance()->ShowWindow(w); }, &FillEntry<wAddBankTransaction>},
    {"split-sale", [](Main* w, qint64) { wAddSplitSalesTransaction::Instance()->ShowWindow(w); }, &FillEntry<wAddSplitTransaction>},
    {"split-expense", [](Main* w, qint64) { wAddSplitExpensesTransaction::Instance()->ShowWindow(w); },
     &FillEntry<wAddSplitTransaction>},
    {"movements", [](Main* w, qint64 key) { wShowAcMov::Instance()->ShowWindow(w, key); }, &NoFields},
    {"daybook-definition", [](Main*, qint64) { wDaybook::Instance()->ShowWindow(nullptr, QStringLiteral("E")); },
     [](QDialog* sheet) {
         // The fields are found by their type, not by name, so a line edit added to this sheet is
         // filled without a change here.
         for (QLineEdit* field : sheet->findChildren<QLineEdit*>())
             if (field->isVisible() && !WidgetPlacing::InsideComposite(field))
                 field->setText(QString::fromLatin1(kExpensesBasis));
     }},
    {"books", [](Main* w, qint64) { wSelectDB::Instance()->ShowWindow(w); }, &NoFields},
    {"statement-account", [](Main* w, qint64) { wGetAccount().ShowWindow(w); }, &NoFields},
    {"profit-and-loss", [](Main* w, qint64) { wDoPandL::Instance()->ShowMe(w); }, &NoFields},
};

} // namespace

// Each test starts from a seeded book with the main window already at the size under test and its
// work page started.
class SheetLeastSizesTest : public UiMainTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        // An assertion that fails inside a helper leaves only that helper. The wrapper makes SetUp
        // stop too, and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(Seed());
        ASSERT_NO_FATAL_FAILURE(Book());
        // The VAT rates' pane as a user left it, dragged narrow before the last restart.
        Common::Prefs->SetIntegerValue("Splitters", "OtherJSON", 120);
        // Made only now, so that it starts with the control files, the accounts and the splitter's
        // preference in place. UiMainTest::TearDown deletes it.
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const WindowSize size = GetParam();
        // The entry {0, 0} becomes the window's own minimum size, while {1120, 739} is taken as it
        // stands.
        window->resize(size.width ? QSize(size.width, size.height) : window->minimumSize());
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // Runs after a SetUp that failed part of the way too, since the framework still calls
        // TearDown then.
        SeededControlFiles::Forget();
        UiMainTest::TearDown();
    }

    // The control files of a first start, with a daybook of a long name on each side.
    void Seed()
    {
        ASSERT_NO_FATAL_FAILURE(SeededControlFiles::Seed(BuiltResources(), home.path(), {QString::fromLatin1(kSalesBasis)},
                                                         {"Office Supplies Purchases 2026"}));
        ASSERT_TRUE(Common::SDBJson.contains(QString::fromLatin1(kSalesBasis)));
        // A message left here would otherwise be counted against the first sheet opened.
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
    }

    // Names of thirty characters on every kind of account, and one posted sale.
    void Book()
    {
        AddAccount("BUSINESSCURRENT", "Business Current Account No 01", "B", Money("-99999999.99"));
        AddAccount("RESERVE", "Business Reserve Savings Accts", "B", Money("99999999.99"));
        AddAccount("DEBTORS", "Debtors of the Northern Region", "A", Money("-88888888.88"));
        AddAccount("LONGLOAN", "Long Term Loan from the Bank 2", "L", Money("-99999999.99"));
        AddAccount("OFFICE", "Office Supplies and Stationery", "E", Money("0"));
        AddAccount("GARDENSALES", "Sales of Garden Goods to Trade", "R", Money("0"));
        DBTransactions header;
        header.DtPosted = QDate(2026, 12, 2);
        header.AcctID = "DEBTORS";
        header.TrnAmount = Money("99999999.99");
        header.Posted = "Y";
        header.VATBasis = "STANDARD";
        header.Origin = "SDB";
        std::vector<DBAcMov> movements;
        // The three amounts cancel out: 99,999,999.99 - 83,333,333.33 - 16,666,666.66 = 0. The
        // first is also the header's amount.
        for (const auto& [account, amount] : {std::pair{"DEBTORS", "99999999.99"}, std::pair{"GARDENSALES", "-83333333.33"},
                                              std::pair{"VAT", "-16666666.66"}}) {
            DBAcMov m;
            m.Originator = "SDB";
            m.AcctID = account;
            m.DtPosted = header.DtPosted;
            m.TrnType = "SDB";
            m.Payee = kPayee;
            m.RefNum = kReference;
            m.TrnAmt = Money(amount);
            movements.push_back(m);
        }
        ASSERT_TRUE(EntryWriter::SaveEntry(header, movements)) << recorder->messages.join("\n").toStdString();
        // MIN gives a row even for an empty table, so it is the assertion on SaveEntry that shows
        // there is a transaction to find.
        const RecordSetPtr first = imDB::db->SQLSelect("SELECT MIN(mKey) AS k FROM Transactions");
        ASSERT_TRUE(first && !first->AtEnd());
        transaction = first->Field("k").IntegerValue();
    }

    static void ClickTab(PagePanelHeader* header, int tab)
    {
        // Paints at once instead of waiting for the event loop, so the tab places read next are
        // those of a painted strip.
        header->repaint();
        ASSERT_GT(header->ColPos().size(), tab);
        const struct_col_pos& pos = header->ColPos().at(tab);
        // Clicks the middle of the tab: one from 100 to 180 in a strip 30 high is clicked at (140,
        // 15).
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(int((pos.TabLeft + pos.TabRight) / 2), header->height() / 2));
        QApplication::processEvents();
    }

    PagePanelHeader* ShowArea(int area) { return WidgetPlacing::ShowArea(window->AppMain, area); }

    Main* window = nullptr;
    qint64 transaction = 0;
};

// Each sheet opened over the window, filled, then at its least size.
TEST_P(SheetLeastSizesTest, EverySheetFilledKeepsItsControlsApartInsideAndWhole)
{
    for (const Sheet& sheet : kSheets) {
        SCOPED_TRACE(sheet.name);
        // The timer's handler sets this while open is blocked; it stays false if no modal sheet
        // ever showed.
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Null until the sheet is up, in which case the next tick, 20 ms later, looks again.
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible())
                return;
            // Stopped before anything else: the steps below run the event loop, where another tick
            // would enter this handler again for the same sheet.
            watch.stop();
            seen = true;
            sheet.fill(shown);
            PickWidest(shown);
            Check(shown, QString::fromLatin1(sheet.name));
            // Read after the filling, so it is the least size of the sheet with its texts in
            // place.
            const QSize least = shown->minimumSize();
            EXPECT_FALSE(least.isEmpty()) << sheet.name << " has no least size";
            shown->resize(least);
            Check(shown, QString::fromLatin1(sheet.name) + QStringLiteral(" at its least size"));
            // Ends the modal loop and lets open return. The handler must get here whatever the
            // checks find, so it uses expectations and never an assertion that would leave it
            // early.
            shown->reject();
        });
        watch.start();
        sheet.open(window, transaction);
        watch.stop();
        EXPECT_TRUE(seen) << sheet.name << " did not open";
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        // Each sheet answers for its own messages only.
        recorder->messages.clear();
    }
}

// Every page of every work area and every tab within a page, as the window is sized.
TEST_P(SheetLeastSizesTest, EveryPaneOfTheWindowKeepsItsControlsApartInsideAndWhole)
{
    // In the order of the area numbers given to ShowArea; the names serve only the reports.
    const char* areas[] = {"sales", "expenses", "banking", "ledger", "reports", "maintenance"};
    for (int area = 0; area < 6; ++area) {
        PagePanelHeader* header = ShowArea(area);
        ASSERT_NE(header, nullptr) << areas[area];
        for (int page = 0; page < header->Header.size(); ++page) {
            ASSERT_NO_FATAL_FAILURE(ClickTab(header, page));
            const QString name = QStringLiteral("%1 page %2").arg(QLatin1String(areas[area])).arg(page);
            // Read after the click, when the panel shows the page chosen. Pop-ups are set on this
            // page alone, but the whole window is checked.
            QWidget* shown = header->LinkedPagePanel()->currentWidget();
            PickWidest(shown);
            const QList<QTabWidget*> tabs = shown->findChildren<QTabWidget*>();
            // A page without inner tabs is checked once; any other is checked once for each tab,
            // brought forward in turn.
            if (tabs.isEmpty())
                Check(window, name);
            for (QTabWidget* inner : tabs) {
                for (int i = 0; i < inner->count(); ++i) {
                    inner->setCurrentIndex(i);
                    Check(window, name + QStringLiteral(" tab ") + inner->tabText(i));
                }
            }
        }
    }
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
}

// Runs both tests at each of the three sizes, six cases in all, each ending in its size's name,
// such as "least".
INSTANTIATE_TEST_SUITE_P(Sizes, SheetLeastSizesTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });
