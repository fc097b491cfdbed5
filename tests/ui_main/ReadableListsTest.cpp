// Selected rows, headings and coloured figures read at 4.5:1, measured on the pixels the lists
// draw, in the window of a book with movements: a row of each list chosen as the user chooses
// it, every cell in view measured against the background drawn behind it.
#include "UiMainTestEnv.h"

#include "support/PaintedContrast.h"

#include "app/CommonStartup.h"
#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "controls/list/TypedListGrid.h"
#include "core/kvExtendsGraphics.h"
#include "posting/CommonLoaders.h"
#include "posting/DBModulePosting.h"
#include "posting/DayBookInOut.h"
#include "ui/import/ccImportOFX.h"
#include "ui/import/wGetAccount.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccAllAccountsDisplay.h"
#include "ui/main/ccBankLedger.h"
#include "ui/main/ccBankingTab.h"
#include "ui/main/ccLedgerAssets.h"
#include "ui/main/ccLedgerTab.h"
#include "ui/main/ccMain.h"
#include "ui/main/ccMovements.h"
#include "ui/main/ccSalesLedger.h"
#include "ui/main/ccSalesTab.h"
#include "ui/maintenance/ccAccounts.h"
#include "ui/maintenance/ccMaintTab.h"
#include "ui/maintenance/ccOtherJSON.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/maintenance/wDaybook.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QHash>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <map>

namespace {

constexpr double kReadable = 4.5;

// What the measuring met: kinds of cells, by list.
struct Met
{
    int selected = 0;
    int negative = 0;   // figures below zero
    int positive = 0;   // figures above zero
    int alternate = 0;  // cells of odd rows, on the alternate colour
};

// The row of a ledger's list of names that holds the account.
int RowOf(const QTableWidget* names, const QString& account)
{
    for (int r = 0; r < names->rowCount(); ++r)
        if (names->item(r, 0)->data(Qt::UserRole).toString() == account)
            return r;
    return -1;
}

std::string Where(const QString& list, int row, int column, const QString& text)
{
    return QStringLiteral("%1, row %2, column %3 \"%4\"").arg(list).arg(row).arg(column).arg(text).toStdString();
}

} // namespace

class ReadableListsTest : public UiMainTest
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        // A first start: the seeded control files and default accounts, in a book of its own.
        Common::AppSetup();
        ASSERT_TRUE(Common::DatabaseIsOpen());
        Book();
        window = Main::Instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(1366, 738);
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        work = window->AppMain;
    }

    void TearDown() override
    {
        for (QString* folder : {&Common::folderJSON, &Common::folderBase, &Common::folderSalesDayBook,
                                &Common::folderExpensesDayBook, &Common::folderPrintControl})
            folder->clear();
        UiMainTest::TearDown();
    }

    // Sales, purchases and bank entries of the month, some large enough to take the bank's
    // balance below zero, so that the ledgers show figures of both signs on rows of both colours.
    void Book()
    {
        // The user's own definition, made from the seed; the seed itself is never posted through.
        const QDir sales(Common::folderSalesDayBook);
        ASSERT_TRUE(QFile::copy(sales.filePath("skel.json"), sales.filePath("Shop.json")));
        Common::loadSDBJSON();
        const QDate first(2026, 12, 1);
        for (int i = 0; i < 24; ++i) {
            const QDate day = first.addDays(i % 12);
            const QString reference = QStringLiteral("INV-2026-%1").arg(i, 4, 10, QLatin1Char('0'));
            const Currency amount = Money("120.00") * (i + 1);
            ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "DEBTORS", amount, day, QStringLiteral("Customer %1").arg(i), reference));
            ASSERT_TRUE(DBModule::PostBankDaybook("BANK", i % 3 ? "DEBTORS" : "PURCHASES",
                                                  i % 3 ? amount : Money("-4000.00"), day, QStringLiteral("Payee %1").arg(i), reference));
        }
        ASSERT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
    }

    // A bank statement of the chart's BANK account and one of an account the chart lacks.
    QStringList Statements()
    {
        QStringList files;
        for (const char* account : {"BANK", "99887766"}) {
            const QString path = QDir(home.path()).filePath(QStringLiteral("%1.ofx").arg(QLatin1String(account)));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>GBP"
                                  "<BANKACCTFROM><ACCTID>")
                       + account
                       + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                         "<STMTTRN><TRNTYPE>DIRECTDEBIT<DTPOSTED>20261203<TRNAMT>-250.00<FITID>A1<NAME>Garden Centre</STMTTRN>"
                         "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261204<TRNAMT>975.10<FITID>A2<NAME>Timberline</STMTTRN>"
                         "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261205<TRNAMT>-12.34<FITID>A3<NAME>Stationers</STMTTRN>"
                         "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
            files << path;
        }
        return files;
    }

    // The work area and its page, as the side bar and the tab strip show them.
    void ShowPage(int area, PagePanelHeader* tabs, int page)
    {
        work->sBar->SetItemIndex(area);
        work->sBar->repaint();   // the side bar turns its page as it paints the item chosen
        tabs->LinkedPagePanel()->setCurrentIndex(page);
        emit tabs->Clicked(page);
        QApplication::processEvents();
    }

    // Chooses the row, then measures every cell in view of a list and its heading.
    void Measure(QAbstractItemView* list, int row, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(list->isVisible());
        ASSERT_GT(list->model()->rowCount(), row);
        list->setCurrentIndex(list->model()->index(row, 0));
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        const auto* grid = qobject_cast<const SpecialListbox*>(list);
        Met& met = this->met[name];
        int measured = 0;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            for (int c = 0; c < list->model()->columnCount(); ++c) {
                const QModelIndex index = list->model()->index(r, c);
                const std::optional<PaintedText> painted = MeasurePainted(shot, list, index);
                if (!painted)
                    continue;
                const QString type = grid ? grid->ColumnType(c) : QString();
                EXPECT_GE(painted->contrast, kReadable)
                    << Where(name, r, c, index.data(Qt::DisplayRole).toString().trimmed()) << ": "
                    << painted->text.name().toStdString() << " on " << painted->background.name().toStdString();
                ++measured;
                const bool selected = r == row;
                met.selected += selected;
                if (grid && !selected && r % 2 == 1)
                    ++met.alternate;
                if (grid && type == u"C") {
                    const Currency value = grid->CellValueAsCurrency(r, c);
                    met.negative += value.IsNegative();
                    met.positive += !value.IsNegative() && !value.IsZero();
                }
            }
        }
        EXPECT_GT(measured, 0);
        EXPECT_GT(met.selected, 0) << "the chosen row has text";
        for (ListBoxHeading* heading : list->parentWidget()->findChildren<ListBoxHeading*>())
            if (heading->AssociatedListbox() == list)
                MeasureHeading(heading, name);
    }

    // A ledger of a work area: an account chosen in its list of names, a row of its month chosen.
    void MeasureLedger(QTableWidget* names, ccActData* month, const QString& account, int monthRow, const QString& area)
    {
        const int row = RowOf(names, account);
        ASSERT_GE(row, 0) << account.toStdString();
        Measure(names, row, area + QStringLiteral(" ledger accounts"));
        Measure(month->lbDat(), monthRow, area + QStringLiteral(" ledger month"));
    }

    // A heading's titles on its gradient: each row of pixels against the band's colour there.
    void MeasureHeading(ListBoxHeading* heading, const QString& name)
    {
        const QImage shot = heading->grab().toImage();
        const QRect inside = shot.rect().adjusted(2, 1, -2, -1);
        const auto bandAt = [&shot](int y) { return QColor(shot.pixel(1, y)); };
        const QColor titles = TextColour(shot, inside, bandAt);
        // The titles' colour read against the band wherever a title stands.
        double least = 21;
        int titled = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            bool onRow = false;
            for (int x = inside.left(); x <= inside.right() && !onRow; ++x)
                onRow = QColor(shot.pixel(x, y)) != bandAt(y);
            if (onRow) {
                least = std::min(least, kvExtendsGraphics::Contrast(titles, bandAt(y)));
                ++titled;
            }
        }
        ASSERT_GT(titled, 4) << name.toStdString() << ": the heading shows no title";
        EXPECT_GE(least, kReadable) << name.toStdString() << " heading: " << titles.name().toStdString();
        ++headings;
    }

    Main* window = nullptr;
    ccMain* work = nullptr;
    std::map<QString, Met> met;
    int headings = 0;
};

TEST_F(ReadableListsTest, SelectedRowsHeadingsAndFiguresReadInEveryList)
{
    // Sales and Banking: an account with movements chosen in the ledger's list of names.
    ShowPage(0, work->SalesTab->pnlSalesHead, 1);
    MeasureLedger(work->SalesTab->SalesLedger->lbAct(), work->SalesTab->SalesLedger->ActData(), "DEBTORS", 1, "Sales");
    ShowPage(2, work->BankingTab->pnlBankHead, 1);
    MeasureLedger(work->BankingTab->BankLedger->lbBank(), work->BankingTab->BankLedger->ActData(), "BANK", 2, "Banking");

    // Ledger, Assets and Liabilities: the bank account's movements, its balance below zero.
    ShowPage(3, work->LedgerTab->pnlLedgerHead, 0);
    ccLedgerAssets* assets = work->LedgerTab->LedgerAssets;
    SpecialListbox* chooser = assets->AllAccountsDisplay()->lbAc();
    int chosen = -1;
    for (int r = 0; r < chooser->ListCount(); ++r)
        if (chooser->RowTag(r).toString() == u"BANK")
            chosen = r;
    ASSERT_GE(chosen, 0);
    Measure(chooser, chosen, "Ledger chooser");
    Measure(assets->Movements()->lbM(), 3, "Ledger movements");

    // Banking, Import Data: both lists of a statement read.
    ShowPage(2, work->BankingTab->pnlBankHead, 3);
    ccImportOFX* import = work->BankingTab->ImportOFX;
    import->ImportOFX(Statements());
    QApplication::processEvents();
    for (int tab = 0; tab < 2; ++tab) {
        import->TabPanel1->setCurrentIndex(tab);
        SpecialListbox* lines = import->TabPanel1->currentWidget()->findChild<SpecialListbox*>();
        ASSERT_TRUE(lines == import->lbI || lines == import->lbI1);
        Measure(lines, 0, lines == import->lbI ? "Import unknown" : "Import known");
    }

    // Maintenance: the chart of accounts and the VAT rates.
    ShowPage(5, work->MaintTab->pnlMaintHead, 0);
    Measure(work->MaintTab->Accounts->lbA, 1, "Maintenance accounts");
    ShowPage(5, work->MaintTab->pnlMaintHead, 2);
    Measure(work->MaintTab->OtherJSON->VRates->lbVR, 0, "VAT rates");

    // The sheets: a daybook definition with its shares, the statement's account chooser.
    WhileModal(
        [this] {
            wDaybook* sheet = wDaybook::Existing();
            sheet->btnPlus_Action();
            sheet->btnPlus_Action();
            QApplication::processEvents();
            Measure(sheet->lbA, 0, "Daybook definition");
            sheet->reject();
        },
        [] { wDaybook::Instance()->ShowWindow(nullptr, QStringLiteral("S")); });
    wGetAccount statementAccount;
    WhileModal(
        [&] {
            Measure(statementAccount.lbA, 1, "Get Account");
            statementAccount.reject();
        },
        [&] { statementAccount.ShowWindow(window); });

    // What the ledgers must have shown: figures of both signs, on the alternate rows too.
    for (const char* ledger : {"Sales ledger month", "Banking ledger month", "Ledger movements"}) {
        SCOPED_TRACE(ledger);
        const Met& seen = met[QString::fromLatin1(ledger)];
        EXPECT_GT(seen.negative, 0);
        EXPECT_GT(seen.positive, 0);
        EXPECT_GT(seen.alternate, 0);
    }
    EXPECT_GE(headings, 10);
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("\n").toStdString();
}
