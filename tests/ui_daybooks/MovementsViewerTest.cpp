/*
 * Posts sales and bank entries, opens the movements viewer on one header key and checks what its
 * list shows, and which message comes when its query or its table is gone. WhenShown is given its
 * callback before ShowWindow is called. The callback copies cells into locals and closes the
 * viewer with btnOK_Action; the checks on those locals follow once ShowWindow has returned.
 */
#include "DaybookFixture.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/wShowAcMov.h"

#include <QCoreApplication>
#include <QEvent>

using MovementsViewer = DaybookBooks;

TEST_P(MovementsViewer, ListsOneEntryInSavedOrderOncePerOpening)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", "R1"));
    // Taken before the bank entry is posted, as that becomes the last header in its turn.
    const qint64 sale = LastHeaderKey();
    // A fourth line of zero under the sale's own key: the sale stays balanced, and the line,
    // written last, must be listed last.
    imDB::db->SQLExecute("INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, TrnType, RefNum, "
                         "Payee, TrnAmt) VALUES ('SDB', 'Shop', ?, 'SALES2', '2024-02-10', '', 'SALES', 'R1', "
                         "'Acme', 0)",
                         {sale});
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "SAVE", Money("-40.00"), QDate(2024, 2, 4), "Move", ""));
    const qint64 bank = LastHeaderKey();

    QStringList amounts, accounts, first;
    // No list has -1 rows, so a callback that never ran cannot pass for a count.
    int afterActivation = -1;
    WhenShown([] { return wShowAcMov::Instance(); },
              [&](QDialog* shown) {
                  auto* viewer = static_cast<wShowAcMov*>(shown);
                  for (int row = 0; row < viewer->lbA()->ListCount(); ++row) {
                      amounts << viewer->lbA()->Cell(row, 7);
                      accounts << viewer->lbA()->Cell(row, 3);
                  }
                  for (int column = 0; column < 7; ++column)
                      first << viewer->lbA()->Cell(0, column);
                  // Sent by hand once the list is filled: a viewer that added its rows again on
                  // activation would show 8, not 4.
                  QEvent activate(QEvent::WindowActivate);
                  QCoreApplication::sendEvent(viewer, &activate);
                  afterActivation = viewer->lbA()->ListCount();
                  viewer->btnOK_Action();
              });
    wShowAcMov::Instance()->ShowWindow(nullptr, sale);
    // 120.00 holds 20.00 of VAT at 20% (120 / 6), which leaves 100.00 of sales.
    EXPECT_EQ(amounts, (QStringList{"120.00 ", "(20.00)", "(100.00)", "0.00 "}));
    EXPECT_EQ(accounts, (QStringList{"Acme Ltd", "VAT control", "Shop sales", "Web sales"}));
    EXPECT_EQ(first, (QStringList{"10-Feb-2024", "SDB", "Shop", "Acme Ltd", "SALES", "R1", "Acme"}));
    EXPECT_EQ(afterActivation, 4);

    QStringList second;
    WhenShown([] { return wShowAcMov::Instance(); },
              [&](QDialog* shown) {
                  auto* viewer = static_cast<wShowAcMov*>(shown);
                  for (int row = 0; row < viewer->lbA()->ListCount(); ++row)
                      second << viewer->lbA()->Cell(row, 7);
                  viewer->btnOK_Action();
              });
    wShowAcMov::Instance()->ShowWindow(nullptr, bank);
    // None of the sale's four rows may remain; the -40.00 leaves BANK and comes into SAVE.
    EXPECT_EQ(second, (QStringList{"(40.00)", "40.00 "}));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_P(MovementsViewer, AMissingQueryGivesOneMessageAndAnEmptyList)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", "R1"));
    folders.RemoveScript("ShowAcMov");
    int rows = -1;
    WhenShown([] { return wShowAcMov::Instance(); },
              [&](QDialog* shown) {
                  auto* viewer = static_cast<wShowAcMov*>(shown);
                  QEvent activate(QEvent::WindowActivate);
                  QCoreApplication::sendEvent(viewer, &activate);
                  rows = viewer->lbA()->ListCount();
                  viewer->btnOK_Action();
              });
    wShowAcMov::Instance()->ShowWindow(nullptr, LastHeaderKey());
    EXPECT_EQ(rows, 0);
    // Stops the test on an empty list, as messages[0] would read past its end.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].endsWith(" does not exist."));
}

// Here the query's file is in place and the database itself refuses the read, since the table has
// another name.
TEST_P(MovementsViewer, AnUnreadableTableGivesTheDatabasesMessageOnceAndAnEmptyList)
{
    ASSERT_TRUE(DBModule::PostSalesDaybook("Shop", "CUST", Money("120.00"), QDate(2024, 2, 10), "Acme", "R1"));
    imDB::db->SQLExecute("ALTER TABLE AcMov RENAME TO AcMovAway");
    // A rename that failed would leave the table readable and the test without its cause.
    ASSERT_FALSE(imDB::db->Error());
    int rows = -1;
    WhenShown([] { return wShowAcMov::Instance(); },
              [&](QDialog* shown) {
                  auto* viewer = static_cast<wShowAcMov*>(shown);
                  rows = viewer->lbA()->ListCount();
                  viewer->btnOK_Action();
              });
    wShowAcMov::Instance()->ShowWindow(nullptr, LastHeaderKey());
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << dialogs->messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(SQLite, MovementsViewer, ::testing::Values(1));
