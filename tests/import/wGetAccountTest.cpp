// The account chooser of the QIF import, driven while it is shown.
#include "ImportBook.h"

#include "controls/TypedListGrid.h"
#include "import/wGetAccount.h"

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
    QTimer::singleShot(0, &sheet, [&] {
        for (int row = 0; row < sheet.lbA->ListCount(); ++row)
            names << sheet.lbA->CellValueAsString(row, 0);
        sheet.lbA_DoubleClick();   // nothing selected: nothing happens
        sheet.OC_OKClick();        // nothing selected: a message, the sheet stays open
        stayedOpen = sheet.isVisible();
        sheet.lbA->SetListIndex(names.indexOf("CARD"));
        sheet.OC_OKClick();
    });
    EXPECT_EQ(sheet.ShowWindow(nullptr), "CARD");
    EXPECT_EQ(names, QStringList({"BANK", "CARD"}));   // expense and revenue accounts are not offered
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialogs->messages, QStringList{wGetAccount::kNoItemSelected});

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

INSTANTIATE_TEST_SUITE_P(Engines, AccountChooser, ::testing::Values(1, 2), EngineName);

} // namespace
