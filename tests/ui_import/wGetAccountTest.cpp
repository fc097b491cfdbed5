// The account chooser of the QIF import, driven while it is shown.
#include "support/ImportBook.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/import/wGetAccount.h"

#include <QTimer>

namespace {

class AccountChooser : public ImportBook
{
};

TEST_P(AccountChooser, OffersAssetLiabilityAndBankAccountsByName)
{
    wGetAccount sheet;
    QStringList names;
    bool stayedOpen = false;
    // ShowWindow returns only when the sheet closes, so the steps are queued first and run from
    // its event loop. Results go into locals that are checked after it returns.
    QTimer::singleShot(0, &sheet, [&] {
        for (int row = 0; row < sheet.lbA->ListCount(); ++row)
            names << sheet.lbA->CellValueAsString(row, 0);
        sheet.lbA_DoubleClick();   // nothing selected: nothing happens
        sheet.OC_OKClick();        // nothing selected: a message, the sheet stays open
        stayedOpen = sheet.isVisible();
        // The names were collected in row order, so the position of CARD among them, 1, is also
        // its row in the list.
        sheet.lbA->SetListIndex(names.indexOf("CARD"));
        sheet.OC_OKClick();
    });
    EXPECT_EQ(sheet.ShowWindow(nullptr), "CARD");
    EXPECT_EQ(names, QStringList({"BANK", "CARD"}));   // expense and revenue accounts are not offered
    EXPECT_TRUE(stayedOpen);
    // One message for two attempts without a selection: OK gives it, the double-click stays
    // silent.
    EXPECT_EQ(dialogs->messages, QStringList{wGetAccount::kNoItemSelected});

    // The same sheet is shown again; with a row selected, a double-click closes it with that
    // account, as OK does.
    QTimer::singleShot(0, &sheet, [&] {
        sheet.lbA->SetListIndex(0);
        sheet.lbA_DoubleClick();
    });
    EXPECT_EQ(sheet.ShowWindow(nullptr), "BANK");

    QTimer::singleShot(0, &sheet, [&] {
        sheet.lbA->SetListIndex(0);
        sheet.OC_CancelClick();
    });
    EXPECT_EQ(sheet.ShowWindow(nullptr), "");   // Cancel, also after a row was selected
}

TEST_P(AccountChooser, AnUnreadableChartOffersNothingWithOneMessage)
{
    imDB::db->SQLExecute("ALTER TABLE Accounts RENAME TO AccountsAway");
    ASSERT_FALSE(imDB::db->Error());
    wGetAccount sheet;
    // No list can have -1 rows, so a 0 at the end proves that the queued steps ran and found the
    // list empty.
    int rows = -1;
    QTimer::singleShot(0, &sheet, [&] {
        rows = sheet.lbA->ListCount();
        sheet.OC_CancelClick();
    });
    EXPECT_EQ(sheet.ShowWindow(nullptr), "");
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << dialogs->messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountChooser, ::testing::Values(1, 2), EngineName);

} // namespace
