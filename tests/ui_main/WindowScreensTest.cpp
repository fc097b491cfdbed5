// Every work area, page and sheet of the window on a book with long names, the largest
// figures and negative balances, at the default size, maximised on a 1366 x 768 screen and at
// the minimum size: figures whole and in view, short names whole, nothing overlapping. The
// pictures go to a folder outside the sources for looking at by eye.
#include "UiMainTestEnv.h"

#include "support/ListFitCheck.h"

#include "core/Common.h"
#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/TypedListGrid.h"
#include "db/DBAcMov.h"
#include "db/DBTransactions.h"
#include "ui/import/ccImportOFX.h"
#include "ui/import/wGetAccount.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookInOut.h"
#include "posting/EntryWriter.h"
#include "ui/daybooks/wAddBankTransaction.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/daybooks/wAddSplitExpensesTransaction.h"
#include "ui/daybooks/wAddSplitSalesTransaction.h"
#include "ui/daybooks/wShowAcMov.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMovements.h"
#include "controls/kvaSplitter.h"
#include "ui/main/ccMain.h"
#include "ui/main/wAddAccount.h"
#include "ui/main/wSelectDB.h"
#include "ui/main/wTransfer.h"
#include "ui/maintenance/wDaybook.h"
#include "ui/reports/wDoPandL.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

struct WindowSize
{
    const char* name;
    int width;    // 0: the window's minimum
    int height;
};

// The window at its default size, maximised on a 1366 x 768 screen (a 30-pixel title bar
// above it) and at its minimum size.
const WindowSize kSizes[] = {{"default", 1120, 739}, {"maximised", 1366, 738}, {"minimum", 0, 0}};

constexpr int kShortName = 30;   // names this long or shorter are never cut

// Columns of names (of accounts, payees, books), by their titles.
bool IsNameColumn(const SpecialListbox* list, int column)
{
    static const QStringList names = {"Name", "Payee", "Primary", "Posted To", "Account", "Select Account",
                                      "Existing Databases", "Display Text", "Post To Account", "Originating Account"};
    return names.contains(list->InitialValue.split(u'\t').value(column));
}

bool IsFigure(const QString& type)
{
    return type == u"C" || type == u"N" || type == u"I";
}

// The room a cell takes as the grid draws it; a pop-up cell keeps its arrows' room too.
int CellNeed(const SpecialListbox* list, int row, int column)
{
    if (list->ColumnType(column) == u"L")
        return QFontMetrics(list->font()).horizontalAdvance(list->Cell(row, column)) + 34;
    return DrawnCellWidth(list, row, column);
}

// The part of a widget the window shows, in the widget's own coordinates.
QRect Shown(const QWidget* widget)
{
    return widget->visibleRegion().boundingRect();
}

QString NameOf(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// Composite Qt controls whose parts lie over each other by design.
bool IsComposite(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QHeaderView*>(widget) || qobject_cast<const QTabBar*>(widget)
           || qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QMenuBar*>(widget);
}

// A heading drawn over the edge of what it heads: a list's title row, a page panel's tabs.
bool HeadsTheOther(const QWidget* a, const QWidget* b)
{
    if (const auto* heading = qobject_cast<const ListBoxHeading*>(a))
        return heading->AssociatedListbox() == b;
    if (const auto* tabs = qobject_cast<const PagePanelHeader*>(a))
        return tabs->LinkedPagePanel() == b;
    return false;
}

void CollectOverlaps(const QWidget* parent, QStringList& found)
{
    if (IsComposite(parent))
        return;
    QList<const QWidget*> children;
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child && !child->isWindow() && child->isVisible())
            children << child;
    }
    // A scroll area's bars and viewport, and a tab widget's strip and pages, are Qt's own.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
    const bool compare = !area && !qobject_cast<const QTabWidget*>(parent);
    for (int i = 0; compare && i < children.size(); ++i) {
        // One pixel shared at an edge is a border drawn twice, not an overlap.
        const QRect a = children[i]->geometry().adjusted(1, 1, -1, -1);
        for (int j = i + 1; j < children.size(); ++j) {
            if (HeadsTheOther(children[i], children[j]) || HeadsTheOther(children[j], children[i]))
                continue;
            if (a.intersects(children[j]->geometry().adjusted(1, 1, -1, -1)))
                found << NameOf(children[i]) + QStringLiteral(" overlaps ") + NameOf(children[j]) + QStringLiteral(" in ")
                             + NameOf(parent);
        }
    }
    for (const QWidget* child : children) {
        if (area && child != area->viewport())
            continue;
        CollectOverlaps(child, found);
    }
}

// Checks every list `top` shows from the lists themselves.
void CheckLists(QWidget* top, const QString& view, bool whole)
{
    SCOPED_TRACE(view.toStdString());
    for (SpecialListbox* list : top->findChildren<SpecialListbox*>()) {
        if (!list->isVisible() || Shown(list).isEmpty())
            continue;
        const QString name = NameOf(list);
        const QRect shown = Shown(list->viewport());
        for (int c = 0; c < list->ColumnCount(); ++c) {
            if (list->isColumnHidden(c))
                continue;
            const QString type = list->ColumnType(c);
            const int left = list->columnViewportPosition(c);
            const int right = left + list->columnWidth(c);
            for (int r = 0; r < list->ListCount(); ++r) {
                const QString text = list->Cell(r, c);
                if (text.isEmpty())
                    continue;
                const bool cut = CellNeed(list, r, c) > list->columnWidth(c);
                if (IsFigure(type)) {
                    EXPECT_FALSE(cut) << name.toStdString() << " cuts the figure \"" << text.toStdString()
                                      << "\" in column " << c;
                } else if (whole && text.size() <= kShortName && IsNameColumn(list, c)) {
                    EXPECT_FALSE(cut) << name.toStdString() << " cuts \"" << text.toStdString() << "\" in column " << c;
                }
            }
            if (whole && IsFigure(type)) {
                EXPECT_GE(left, shown.left()) << name.toStdString() << " column " << c << " lies left of the view";
                EXPECT_LE(right, shown.right() + 1)
                    << name.toStdString() << " column " << c << " lies past the view (" << right << " > "
                    << shown.right() + 1 << ")";
            }
        }
    }
    // The plain lists of account names.
    for (QTableWidget* list : top->findChildren<QTableWidget*>()) {
        if (!list->isVisible() || Shown(list).isEmpty() || !whole)
            continue;
        const QFontMetrics metrics(list->font());
        for (int r = 0; r < list->rowCount(); ++r) {
            for (int c = 0; c < list->columnCount(); ++c) {
                const QTableWidgetItem* item = list->item(r, c);
                if (!item || item->text().size() > kShortName)
                    continue;
                EXPECT_LE(metrics.horizontalAdvance(item->text()) + 8,
                          std::min(list->columnWidth(c), Shown(list->viewport()).width()))
                    << NameOf(list).toStdString() << " cuts \"" << item->text().toStdString() << "\"";
            }
        }
    }
}

QString ShotFolder(const char* size)
{
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("kelvora-screens/%1").arg(QLatin1String(size)));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class WindowScreensTest : public UiMainTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        Seed();
        Book();
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const WindowSize size = GetParam();
        window->resize(size.width ? QSize(size.width, size.height) : window->minimumSize());
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        work = window->AppMain;
        folder = ShotFolder(size.name);
    }

    void TearDown() override
    {
        Common::folderJSON.clear();
        Common::folderBase.clear();
        Common::folderSalesDayBook.clear();
        Common::folderExpensesDayBook.clear();
        Common::folderPrintControl.clear();
        UiMainTest::TearDown();
    }

    bool Minimum() const { return GetParam().width == 0; }

    // The control files a first start copies into the user's folder, with one daybook each.
    void Seed()
    {
        const QDir base(QDir(BuiltResources()).filePath("Base"));
        const QDir json(QDir(home.path()).filePath("JSON"));
        Common::folderBase = base.path();
        Common::folderJSON = json.path();
        Common::folderSalesDayBook = json.filePath("SalesDayBook");
        Common::folderExpensesDayBook = json.filePath("ExpensesDayBook");
        Common::folderPrintControl = json.filePath("PrintControl");
        for (const QString& made : {Common::folderSalesDayBook, Common::folderExpensesDayBook, Common::folderPrintControl})
            ASSERT_TRUE(QDir().mkpath(made));
        for (const char* name : {"DBHandling.json", "AccountChanges.json", "YearStart.json", "DefaultAccounts.json",
                                 "VATRates.json", "TransTypes.json"})
            ASSERT_TRUE(QFile::copy(base.filePath(QLatin1String(name)), json.filePath(QLatin1String(name)))) << name;
        ASSERT_TRUE(QFile::copy(base.filePath("SalesDaybook/skel.json"), json.filePath("SalesDayBook/skel.json")));
        ASSERT_TRUE(QFile::copy(base.filePath("ExpensesDaybook/skel.json"), json.filePath("ExpensesDayBook/skel.json")));
        for (const QString& layout : QDir(base.filePath("PrintControl")).entryList(QDir::Files))
            QFile::copy(base.filePath("PrintControl/" + layout), json.filePath("PrintControl/" + layout));
        Common::loadVATRates();
        Common::loadSDBJSON();
        Common::loadEDBJSON();
        Common::loadDefaultAccounts();
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
    }

    void Post(const QString& origin, const QDate& date, const QString& payee,
              const std::vector<std::pair<QString, const char*>>& legs)
    {
        DBTransactions header;
        header.DtPosted = date;
        header.AcctID = legs.front().first;
        header.TrnAmount = Money(legs.front().second);
        header.Posted = "Y";
        header.VATBasis = "STANDARD";
        header.Origin = origin;
        std::vector<DBAcMov> movements;
        for (const auto& [account, amount] : legs) {
            DBAcMov m;
            m.Originator = origin;
            m.AcctID = account;
            m.DtPosted = date;
            m.TrnType = origin;
            m.Payee = payee;
            m.RefNum = "INV-2026-000123";
            m.TrnAmt = Money(amount);
            movements.push_back(m);
        }
        ASSERT_TRUE(EntryWriter::SaveEntry(header, movements)) << recorder->messages.join("\n").toStdString();
    }

    // Names of thirty characters, figures up to 99,999,999.99, balances below zero.
    void Book()
    {
        AddAccount("BUSINESSCURRENT", "Business Current Account No 01", "B", Money("-99999999.99"), Money("-99999999.99"));
        AddAccount("RESERVE", "Business Reserve Savings Accts", "B", Money("99999999.99"));
        AddAccount("DEBTORS", "Debtors of the Northern Region", "A", Money("-88888888.88"));
        AddAccount("LONGLOAN", "Long Term Loan from the Bank 2", "L", Money("-99999999.99"));
        AddAccount("OFFICE", "Office Supplies and Stationery", "E", Money("0"));
        AddAccount("GARDENSALES", "Sales of Garden Goods to Trade", "R", Money("0"));
        AddAccount("CONSULTING", "Consultancy Fees for the Month", "R", Money("0"));
        const QDate day(2026, 12, 2);
        Post("SDB", day, "Timberline Supplies Wholesale.",
             {{"DEBTORS", "99999999.99"}, {"GARDENSALES", "-83333333.33"}, {"VAT", "-16666666.66"}});
        Post("SDB", day.addDays(1), "Café Müller Garden Centre Ltd",
             {{"DEBTORS", "-1200.00"}, {"CONSULTING", "1000.00"}, {"VAT", "200.00"}});
        Post("EDB", day.addDays(2), "Northern Wholesale Stationery",
             {{"LONGLOAN", "-99999999.99"}, {"OFFICE", "83333333.33"}, {"VAT", "16666666.66"}});
        Post("BNK", day.addDays(3), "Consultancy Fees for the Month",
             {{"BUSINESSCURRENT", "-99999999.99"}, {"LONGLOAN", "99999999.99"}});
        Post("BNK", day.addDays(4), "Timberline Supplies Wholesale.",
             {{"BUSINESSCURRENT", "12345678.90"}, {"DEBTORS", "-12345678.90"}});
    }

    // A bank statement for the import page: lines of a known account and of an unknown one.
    QStringList Statements()
    {
        auto line = [](const char* type, const char* date, const char* amount, const char* fitid, const char* payee) {
            return QByteArray("<STMTTRN><TRNTYPE>") + type + "<DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>" + fitid
                   + "<REFNUM>INV-2026-000123<NAME>" + payee + "</STMTTRN>";
        };
        const QByteArray lines = line("DIRECTDEBIT", "20261201", "-99999999.99", "202612010000012345678901",
                                      "Café Müller Garden Centre Ltd")
                                 + line("CREDIT", "20261202", "88888888.88", "202612020000098765432109",
                                        "Timberline Supplies Wholesale.");
        QStringList files;
        // The statement's account is its bank id and account number together: the known one
        // has no bank id, so that it reads as the chart's BUSINESSCURRENT.
        const std::pair<const char*, const char*> accounts[] = {{"", "BUSINESSCURRENT"}, {"GB29NWBK", "60161331926819"}};
        for (const auto& [bank, account] : accounts) {
            const QString path = QDir(home.path()).filePath(QStringLiteral("%1%2.ofx").arg(QLatin1String(bank), QLatin1String(account)));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray bankId = *bank ? QByteArray("<BANKID>") + bank : QByteArray();
            file.write("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP"
                       "<BANKACCTFROM>"
                       + bankId + "<ACCTID>" + QByteArray(account) + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + lines
                       + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
            files << path;
        }
        return files;
    }

    // What the user sees now: pictured, and checked from the widgets.
    void Look(QWidget* top, const QString& view)
    {
        QApplication::processEvents();
        QTest::qWait(5);
        top->grab().save(QDir(folder).filePath(view + QStringLiteral(".png")));
        CheckLists(top, view, !Minimum());
        if (Minimum()) {
            QStringList overlaps;
            CollectOverlaps(top, overlaps);
            EXPECT_TRUE(overlaps.isEmpty()) << view.toStdString() << ":\n" << overlaps.join("\n").toStdString();
        }
    }

    // Picks a row in the lists of accounts that choose what a page shows, as the user does.
    void ChooseAccounts(QWidget* page)
    {
        for (QTableWidget* list : page->findChildren<QTableWidget*>()) {
            if (!list->isVisible() || list->rowCount() == 0)
                continue;
            list->setCurrentCell(0, 0);
            list->selectRow(0);
        }
        QApplication::processEvents();
    }

    static void ClickTab(PagePanelHeader* header, int tab)
    {
        header->repaint();
        ASSERT_GT(header->ColPos().size(), tab);
        const struct_col_pos& pos = header->ColPos().at(tab);
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(int((pos.TabLeft + pos.TabRight) / 2), header->height() / 2));
        QApplication::processEvents();
    }

    // Every page of the area, and every tab of a page.
    // Shows a work area and gives its own tab strip: the one nearest the area, not one inside a page.
    PagePanelHeader* ShowArea(int area)
    {
        work->sBar->SetItemIndex(area);
        work->sBar->repaint();
        QApplication::processEvents();
        QWidget* tab = work->ppMain->currentWidget();
        if (!tab)
            return nullptr;
        auto depth = [tab](const QWidget* w) {
            int d = 0;
            for (; w && w != tab; w = w->parentWidget())
                ++d;
            return d;
        };
        PagePanelHeader* header = nullptr;
        for (PagePanelHeader* candidate : tab->findChildren<PagePanelHeader*>())
            if (!header || depth(candidate) < depth(header))
                header = candidate;
        return header;
    }

    void LookThrough(int area, const QString& areaName)
    {
        PagePanelHeader* header = ShowArea(area);
        ASSERT_NE(header, nullptr) << areaName.toStdString();
        for (int page = 0; page < header->Header.size(); ++page) {
            ClickTab(header, page);
            const QString pageName = areaName + u'-' + QString::number(page);
            QWidget* shown = header->LinkedPagePanel()->currentWidget();
            if (auto* import = shown->findChild<ccImportOFX*>(); import && import->lbI->ListCount() == 0) {
                import->ImportOFX(Statements());
                ASSERT_GT(import->lbI->ListCount(), 0);
                ASSERT_GT(import->lbI1->ListCount(), 0);
            }
            if (auto* assets = shown->findChild<ccLedgerAssets*>()) {
                SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
                for (int r = 0; r < chooser->ListCount(); ++r)
                    if (chooser->RowTag(r).toString() == u"BUSINESSCURRENT")
                        chooser->SetListIndex(r);
            }
            ChooseAccounts(shown);
            const QList<QTabWidget*> tabs = shown->findChildren<QTabWidget*>();
            if (tabs.isEmpty()) {
                Look(window, pageName);
                continue;
            }
            for (QTabWidget* inner : tabs) {
                for (int i = 0; i < inner->count(); ++i) {
                    inner->setCurrentIndex(i);
                    Look(window, pageName + u'-' + inner->tabText(i).simplified().replace(u' ', u'_'));
                }
            }
        }
    }

    // Opens a sheet as its page does and looks at it, at its own size and, with the window at
    // its minimum, at the sheet's minimum too.
    void LookAtSheet(const QString& name, const std::function<void()>& open)
    {
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->isVisible())
                return;
            watch.stop();
            seen = true;
            Look(sheet, QStringLiteral("sheet-") + name);
            if (Minimum() && sheet->minimumSize() != sheet->size()) {
                sheet->resize(sheet->minimumSize());
                Look(sheet, QStringLiteral("sheet-") + name + QStringLiteral("-least"));
            }
            sheet->reject();
        });
        watch.start();
        open();
        watch.stop();
        EXPECT_TRUE(seen) << name.toStdString() << " did not open";
        EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
        recorder->messages.clear();
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
    QString folder;
};

TEST_P(WindowScreensTest, EveryAreaAndSheetShowsItsFiguresWholeAndNothingOverlaps)
{
    const char* areas[] = {"sales", "expenses", "banking", "ledger", "reports", "maintenance"};
    for (int area = 0; area < 6; ++area)
        ASSERT_NO_FATAL_FAILURE(LookThrough(area, QString::fromLatin1(areas[area])));

    LookAtSheet("account", [this] { wAddAccount::Instance()->ShowWindow(window, QStringLiteral("A"), QString()); });
    LookAtSheet("transfer", [this] { wTransfer::ShowWindow(window, QStringLiteral("BUSINESSCURRENT")); });
    LookAtSheet("sale", [this] { wAddSalesTransaction::Instance()->ShowWindow(window); });
    LookAtSheet("expense", [this] { wAddExpensesTransaction::Instance()->ShowWindow(window); });
    LookAtSheet("bank", [this] { wAddBankTransaction::Instance()->ShowWindow(window); });
    LookAtSheet("split-sale", [this] { wAddSplitSalesTransaction::Instance()->ShowWindow(window); });
    LookAtSheet("split-expense", [this] { wAddSplitExpensesTransaction::Instance()->ShowWindow(window); });
    const RecordSetPtr first = imDB::db->SQLSelect("SELECT MIN(mKey) AS k FROM Transactions");
    ASSERT_TRUE(first && !first->AtEnd());
    const qint64 key = first->Field("k").IntegerValue();
    LookAtSheet("movements", [&] { wShowAcMov::Instance()->ShowWindow(window, key); });
    LookAtSheet("daybook-definition", [] { wDaybook::Instance()->ShowWindow(nullptr, QStringLiteral("E")); });
    LookAtSheet("books", [this] { wSelectDB::Instance()->ShowWindow(window); });
    LookAtSheet("statement-account", [this] { wGetAccount().ShowWindow(window); });
    LookAtSheet("profit-and-loss", [this] { wDoPandL::Instance()->ShowMe(window); });

    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("ledger-0.png")));
}

// Picking accounts one after another keeps the ledger page still: a ledger that needs the
// page's width puts the chooser above it, and a shorter one picked next does not put it back.
// Maximised on the laptop screen the ledger then shows every column whole.
class LedgerArrangementTest : public WindowScreensTest
{
};

TEST_P(LedgerArrangementTest, StaysFromAccountToAccountAndShowsTheLedgerWhole)
{
    PagePanelHeader* header = ShowArea(3);
    ASSERT_NE(header, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(header, 0));
    auto* assets = header->LinkedPagePanel()->currentWidget()->findChild<ccLedgerAssets*>();
    ASSERT_NE(assets, nullptr);
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    auto pick = [&](const char* id) {
        for (int r = 0; r < chooser->ListCount(); ++r)
            if (chooser->RowTag(r).toString() == QLatin1String(id))
                chooser->SetListIndex(r);
        QApplication::processEvents();
        return assets->kvaSplitter1()->orientation();
    };
    EXPECT_EQ(pick("BUSINESSCURRENT"), Qt::Vertical);
    const SpecialListbox* ledger = assets->Movements()->lbM();
    ASSERT_GT(ledger->ListCount(), 2);
    for (int c = 0; c < ledger->ColumnCount(); ++c)
        for (int r = 0; r < ledger->ListCount(); ++r)
            EXPECT_LE(DrawnCellWidth(ledger, r, c), ledger->columnWidth(c))
                << "\"" << ledger->Cell(r, c).toStdString() << "\" in column " << c;
    EXPECT_EQ(pick("RESERVE"), Qt::Vertical);
    EXPECT_EQ(pick("BUSINESSCURRENT"), Qt::Vertical);
}

INSTANTIATE_TEST_SUITE_P(Laptop, LedgerArrangementTest, ::testing::Values(kSizes[1]),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScreensTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });
