// The Maintenance work area: which pages each entry and each tab click refreshes.
#include "MaintBook.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "controls/PagePanelHeader.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "db/DBImpFilters.h"
#include "ui/import/ccFilters.h"
#include "ui/maintenance/ccAccounts.h"
#include "ui/maintenance/ccJSONTab.h"
#include "ui/maintenance/ccMaintTab.h"
#include "ui/maintenance/ccOtherJSON.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/maintenance/ccYearStart.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

namespace {

class WorkArea : public MaintBook
{
protected:
    void AddRule()
    {
        DBImpFilters rule;
        rule.OriginAcct = QStringLiteral("BANK");
        rule.FilterText = QStringLiteral("TESCO");
        rule.PostTo = QStringLiteral("RENT");
        ASSERT_TRUE(rule.SaveData());
    }
};

TEST_F(WorkArea, EnteringRefreshesThreePagesButNeverTheFilters)
{
    AddAccount("BANK", "Bank", "B");
    AddRule();
    WriteControlFile("VATRates.json", R"({"VATAccount": "BANK", "Rates": [{"RateDesc": "S", "Display": "Standard", "Percentage": 20}]})");
    WriteControlFile("YearStart.json", R"({"AccruedPLAccount": "", "PandLAccount": "", "StartMonth": 4, "StartDay": 6})");
    Common::folderExpensesDayBook = QDir(Common::folderJSON).filePath("ExpensesDayBook");
    ASSERT_TRUE(QDir().mkpath(Common::folderExpensesDayBook));
    QFile definition(QDir(Common::folderExpensesDayBook).filePath("rent.json"));
    ASSERT_TRUE(definition.open(QIODevice::WriteOnly));
    definition.close();   // unreadable: listed all the same
    ccMaintTab area;
    EXPECT_EQ(area.ppMaint->currentIndex(), 0);
    EXPECT_EQ(area.pnlMaintHead->InitialValue, "Accounts\tJSON Daybooks\tOther JSON\tFilters");
    EXPECT_EQ(area.ppMaint->count(), 4);
    EXPECT_EQ(area.Accounts->lbA->ListCount(), 0);   // nothing is filled before the first entry

    area.Update();
    EXPECT_EQ(area.Accounts->lbA->ListCount(), 1);
    EXPECT_EQ(area.JSONTab->lbD->ListCount(), 1);
    EXPECT_EQ(area.OtherJSON->VRates->lbVR->ListCount(), 1);
    EXPECT_EQ(area.OtherJSON->YrStart->lblCurr->text(), "2018-04-06");
    EXPECT_EQ(area.Filters->lbF->ListCount(), 0);
    EXPECT_EQ(dialogs->messages.size(), 1);   // the empty definition file says so
    dialogs->messages.clear();
    ASSERT_TRUE(QFile::remove(definition.fileName()));

    AddAccount("RENT", "Rent", "E");
    area.Update();   // entering again rebuilds again
    EXPECT_EQ(area.Accounts->lbA->ListCount(), 2);
    EXPECT_EQ(area.Filters->lbF->ListCount(), 0);
    EXPECT_EQ(area.JSONTab->lbD->ListCount(), 0);
    EXPECT_EQ(area.Filters->lbF->ListCount(), 0);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    Common::folderExpensesDayBook.clear();
}

TEST_F(WorkArea, EachTabClickRefreshesItsOwnPageExceptOtherJSON)
{
    ccMaintTab area;
    area.Update();
    struct Case { qint64 index; bool accounts; bool filters; };
    const Case cases[] = {
        {2, false, false},   // "Other JSON": shown without a refresh
        {1, false, false},
        {5, false, false},   // no such tab
        {3, false, true},
        {0, true, false},
    };
    int accounts = 0;
    int rules = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AddAccount(QStringLiteral("A%1").arg(accounts), QStringLiteral("Account %1").arg(accounts), "E");
        ++accounts;
        AddRule();
        ++rules;
        const int shownAccounts = area.Accounts->lbA->ListCount();
        const int shownRules = area.Filters->lbF->ListCount();
        emit area.pnlMaintHead->Clicked(c.index);   // as the strip raises it after a click
        EXPECT_EQ(area.Accounts->lbA->ListCount(), c.accounts ? accounts : shownAccounts);
        EXPECT_EQ(area.Filters->lbF->ListCount(), c.filters ? rules : shownRules);
    }
    // The tab already showing is refreshed again by a click.
    AddRule();
    area.pnlMaintHead_Clicked(area.pnlMaintHead, 3);
    EXPECT_EQ(area.Filters->lbF->ListCount(), rules + 1);
}

TEST_F(WorkArea, TheOtherJSONSplitterComesBackFromThePreferences)
{
    struct Case { qint64 stored; int expected; };
    const Case cases[] = {{250, 250}, {0, ccOtherJSON::kDesignLeft}, {-5, ccOtherJSON::kDesignLeft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Common::Prefs->SetIntegerValue("Splitters", "OtherJSON", c.stored);
        ccOtherJSON page;
        page.resize(860, 424);   // as wide as the page in a window of the default size
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_EQ(page.WindowSplitter1->NameForPrefs, "OtherJSON");
        // The stored or design place, moved right as far as the VAT rates need to show
        // every column.
        EXPECT_GE(page.WindowSplitter1->Position(), c.expected);
        const SpecialListbox* rates = page.VRates->lbVR;
        EXPECT_LE(rates->columnWidth(0) + rates->columnWidth(1) + rates->columnWidth(2), rates->viewport()->width());
        // Neither pane is narrower than its controls need.
        EXPECT_GE(page.VRates->width(), page.VRates->minimumSizeHint().width());
        EXPECT_GE(page.YrStart->width(), page.YrStart->minimumSizeHint().width());
    }
    Common::Prefs->RemoveItem("Splitters", "OtherJSON");
    ccOtherJSON page;
    page.resize(860, 424);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_GE(page.WindowSplitter1->Position(), ccOtherJSON::kDesignLeft);
}

}   // namespace
