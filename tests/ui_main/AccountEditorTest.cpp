/*
 * Drives the account editor as the lists and the menu modes open it, and compares its fields and
 * messages with what ends up in the Accounts table. The sheet is modal, so WhileModal takes two
 * functions: one that works on the open sheet and one that opens it and waits. The first must
 * close the sheet by a successful OK or by Cancel, or the second would not return. Anything needed
 * from the sheet is copied into locals before it closes, and the stored account is read back
 * afterwards.
 */
#include "UiMainTestEnv.h"

#include "controls/OKCancel.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "ui/main/ccAcounts.h"
#include "ui/main/ccBanks.h"
#include "ui/main/ccCategories.h"
#include "ui/main/wAddAccount.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up the key for the id, then loads the record through mKey. The key is -1 when no account
// has the id, so use this for accounts the test expects to exist.
DBAccounts Stored(const QString& id)
{
    DBAccounts account;
    account.mKey(DBModule::AccountKeyFromID(id));
    return account;
}

// Keeps the order of the box, so comparisons check the order of the types as well as which ones
// are offered.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Types the name, description and id of an account into the open sheet.
void Enter(wAddAccount* sheet, const QString& name, const QString& description, const QString& acctID)
{
    sheet->txtName->setText(name);
    sheet->txtDescription->setText(description);
    sheet->txtAccountID->setText(acctID);
}

} // namespace

// The plus button opens the editor; the saved account shows in the list with its balance.
TEST_F(UiMainTest, ANewAccountThroughTheEditorAppearsInItsList)
{
    Main* window = Main::Instance();
    window->show();
    ccBanks list(window);
    list.Update();
    ASSERT_EQ(list.lbBanks->rowCount(), 0);

    bool sawSheet = false;
    WhileModal(
        [&] {
            // Existing returns null when no sheet is there, unlike Instance, which the tests use
            // to open one; it therefore shows whether the button really opened the editor.
            wAddAccount* sheet = wAddAccount::Existing();
            ASSERT_NE(sheet, nullptr);
            sawSheet = true;
            EXPECT_TRUE(sheet->isModal());
            EXPECT_EQ(sheet->lblAdd->text(), "Add a new Bank Account");
            EXPECT_EQ(Items(sheet->puType), QStringList{"Bank Account"});
            QTest::keyClicks(sheet->txtName, "Savings");
            QTest::keyClicks(sheet->txtDescription, "Rainy day");
            // Typed in lower case and expected as BANK9 in the list and the table: a new id is
            // stored in capitals.
            QTest::keyClicks(sheet->txtAccountID, "bank9");
            QTest::keyClicks(sheet->txtOpBal, "1,234.50");
            QTest::mouseClick(sheet->btnOKCancel->btnOK(), Qt::LeftButton);
        },
        [&] { QTest::mouseClick(list.btnPlus, Qt::LeftButton); });

    // An ASSERT inside the lambda leaves just the lambda, so the flag confirms that the checks in
    // there were reached.
    EXPECT_TRUE(sawSheet);
    EXPECT_TRUE(recorder->messages.isEmpty()) << recorder->messages.join("|").toStdString();
    EXPECT_EQ(wAddAccount::Existing(), nullptr);
    ASSERT_EQ(list.lbBanks->rowCount(), 1);
    EXPECT_EQ(list.lbBanks->CellValueAsString(0, 0), "Savings");
    EXPECT_EQ(list.lbBanks->CellValueAsString(0, 2), "BANK9");
    // The grid cell ends in a blank where a closing parenthesis would stand for a negative amount;
    // the total in the label has no such blank.
    EXPECT_EQ(list.lbBanks->CellValueAsString(0, 5), "1,234.50 ");
    EXPECT_EQ(list.lblBal->text(), "1,234.50");
    EXPECT_EQ(Stored("BANK9").acType, "B");
}

TEST_F(UiMainTest, CancelSavesNothingAndTheListIsRefreshedAllTheSame)
{
    Main* window = Main::Instance();
    ccAcounts list(window);
    // The list was built before this account was stored and is not updated by hand. The single row
    // expected after Cancel therefore shows that closing the sheet refreshes the list.
    AddAccount("CASH", "Cash", "A", Money("5"));   // added behind the list's back
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            ASSERT_NE(sheet, nullptr);
            sheet->txtName->setText("Never");
            sheet->btnOKCancel_CancelClick();
        },
        [&] { list.btnPlus_Action(list.btnPlus); });
    EXPECT_EQ(list.lbAccounts->rowCount(), 1);
    EXPECT_EQ(DBModule::AccountKeyFromID("NEVER"), -1);
}

// Empty fields are reported one at a time, in the order of the sheet; the sheet stays open.
TEST_F(UiMainTest, TheEditorReportsTheThreeMissingFieldsInOrder)
{
    Main* window = Main::Instance();
    QStringList seen;
    bool stillOpen = false;
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            // Blanks alone count as an empty name. Each press of OK stops at the first missing
            // field, so filling one field at a time brings up the next message.
            sheet->txtName->setText("   ");
            sheet->btnOKCancel_OKClick();
            sheet->txtName->setText("Petty cash");
            sheet->btnOKCancel_OKClick();
            sheet->txtDescription->setText("Cash box");
            sheet->btnOKCancel_OKClick();
            // Messages and visibility are taken before Cancel, which closes the sheet.
            seen = recorder->messages;
            stillOpen = sheet->isVisible();
            sheet->btnOKCancel_CancelClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "A", ""); });
    EXPECT_EQ(seen, (QStringList{"No Name entered.", "No Description entered.", "No Account ID entered."}));
    EXPECT_TRUE(stillOpen);
}

// The mode is passed in as written here, `heading` and `types` are what the sheet must show, and
// `savedType` is the type stored when the user leaves the pop-up alone.
struct ModeCase
{
    const char* mode;
    const char* heading;
    QStringList types;
    const char* savedType;
};

TEST_F(UiMainTest, EachModeHasItsHeadingTypesAndDefaultType)
{
    const ModeCase cases[] = {
        {"A", "Add a new Account", {"Asset", "Liability", "Revenue"}, "A"},
        {"c", "Add a new Category", {"Expense", "Revenue", "Liability"}, "E"},
        {"B", "Add a new Bank Account", {"Bank Account"}, "B"},
        {"M", "Modify Account", {"Asset", "Liability", "Bank Account", "Revenue", "Expense"}, "A"},
    };
    Main* window = Main::Instance();
    int n = 0;
    for (const ModeCase& c : cases) {
        // The cases share one table and ids must be unique, so each gets its own: NEW1 to NEW4.
        const QString id = QStringLiteral("NEW%1").arg(++n);
        WhileModal(
            [&] {
                wAddAccount* sheet = wAddAccount::Existing();
                EXPECT_EQ(sheet->wType, QString(c.mode).toUpper());
                EXPECT_EQ(sheet->lblAdd->text(), c.heading);
                EXPECT_EQ(Items(sheet->puType), c.types);
                EXPECT_TRUE(sheet->txtAccountID->isEnabled());
                Enter(sheet, " Padded ", "Description", id.toLower());
                sheet->btnOKCancel_OKClick();
            },
            [&] { wAddAccount::Instance()->ShowWindow(window, c.mode, ""); });
        const DBAccounts saved = Stored(id);
        EXPECT_EQ(saved.acctID, id) << c.mode;
        EXPECT_EQ(saved.acType, c.savedType) << c.mode;
        // The name keeps its outer blanks as typed, although a name of nothing but blanks is
        // refused.
        EXPECT_EQ(saved.acName, " Padded ") << c.mode;
    }
    EXPECT_TRUE(recorder->messages.isEmpty());
}

// The modify mode shows the stored account and never changes its id.
TEST_F(UiMainTest, ModifyKeepsTheStoredIdAndRoundsTheOpeningBalanceAsShown)
{
    // Written by SQL to get values the editor would not store itself: an id and type in lower case
    // and a balance with four decimals. The ± stands for a line break in the notes.
    imDB::db->SQLExecute("INSERT INTO Accounts (acName, acDesc, acctID, acType, opBal, CreditLimit, Notes) "
                         "VALUES ('Bank', 'Main bank', 'bank1', 'b', 12.3456, 300, 'line one±line two')");
    Main* window = Main::Instance();
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            EXPECT_EQ(sheet->lblAdd->text(), "Modify Account");
            EXPECT_EQ(sheet->txtAccountID->text(), "bank1");
            EXPECT_FALSE(sheet->txtAccountID->isEnabled());
            EXPECT_EQ(sheet->puType->currentText(), "Bank Account");
            // The field shows 12.3456 as 12.35, and OK reads the amount back from the field.
            // Saving therefore changes the stored balance to 12.35 even though nobody edited it.
            EXPECT_EQ(sheet->txtOpBal->text(), "12.35");
            EXPECT_EQ(sheet->txtNotes->toPlainText(), "line one\nline two");
            sheet->puType->setCurrentText("Revenue");
            sheet->btnOKCancel_OKClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "M", "bank1"); });
    const DBAccounts saved = Stored("bank1");
    // The lower-case id survives the save; the capitals given to new ids must not be applied here,
    // or movements naming the old id would no longer match it exactly.
    EXPECT_EQ(saved.acctID, "bank1");
    EXPECT_EQ(saved.acType, "R");
    EXPECT_EQ(saved.opBal, Money("12.35"));
    EXPECT_EQ(saved.CreditLimit, Money("300"));
    EXPECT_EQ(saved.Notes, "line one±line two");
}

TEST_F(UiMainTest, ANewIdEqualToAnExistingOneInAnyCaseIsRefused)
{
    AddAccount("BANK1", "Bank", "B", Money("0"));
    Main* window = Main::Instance();
    bool stillOpen = false;
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            // Bank1 differs from the stored BANK1 in case alone, which is enough to count as the
            // same account.
            Enter(sheet, "Copy", "Copy", "Bank1");
            sheet->btnOKCancel_OKClick();
            stillOpen = sheet->isVisible();
            sheet->btnOKCancel_CancelClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "B", ""); });
    EXPECT_EQ(recorder->messages, QStringList{wAddAccount::kIDExistsMessage});
    EXPECT_TRUE(stillOpen);
    RecordSetPtr rs = imDB::db->SQLSelect("SELECT COUNT(*) AS n FROM Accounts");
    EXPECT_EQ(rs->Field("n").IntegerValue(), 1);
}

// An empty `read` means the text is refused. That differs from a zero amount, which is what an
// empty field gives.
struct AmountCase
{
    const char* typed;
    std::optional<Currency> read;
};

TEST_F(UiMainTest, OpeningBalancesAreReadAsTheListsShowThem)
{
    const AmountCase cases[] = {
        {"1,234.50", Currency::FromText(u"1234.50")},
        {"(100)", Currency::FromText(u"-100")},
        {" ( 1,000.25 ) ", Currency::FromText(u"-1000.25")},
        {"-42.10", Currency::FromText(u"-42.10")},
        {"£ 7", Currency::FromText(u"7")},
        {"", Currency()},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(wAddAccount::ReadAmount(QString::fromUtf8(c.typed)), c.read) << c.typed;
}

TEST_F(UiMainTest, AnUnreadableOpeningBalanceIsReportedAndNothingIsSaved)
{
    Main* window = Main::Instance();
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            Enter(sheet, "Van", "Delivery van", "VAN");
            sheet->txtOpBal->setText("lots");
            sheet->btnOKCancel_OKClick();
            // The focus goes to the field that was refused, so the user can correct it at once.
            EXPECT_EQ(sheet->focusWidget(), sheet->txtOpBal);
            sheet->txtOpBal->setText("(250.00)");
            sheet->btnOKCancel_OKClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "A", ""); });
    // One message for two presses: the second, with (250.00), is read as -250 and saved.
    EXPECT_EQ(recorder->messages, QStringList{wAddAccount::kAmountMessage});
    EXPECT_EQ(Stored("VAN").opBal, Money("-250"));
}

// A save the database refuses keeps the sheet open with the entries.
TEST_F(UiMainTest, AFailedSaveKeepsTheSheetOpen)
{
    Main* window = Main::Instance();
    bool stillOpen = false;
    QString keptName;
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            // The table is dropped once the sheet is open, so that opening works and the save is
            // what fails.
            imDB::db->SQLExecute("DROP TABLE Accounts");
            Enter(sheet, "Lost", "Lost", "LOST");
            sheet->btnOKCancel_OKClick();
            stillOpen = sheet->isVisible();
            keptName = sheet->txtName->text();
            sheet->btnOKCancel_CancelClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "A", ""); });
    ASSERT_EQ(recorder->messages.size(), 1);
    EXPECT_TRUE(recorder->messages.at(0).startsWith("Database Error.")) << recorder->messages.at(0).toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(keptName, "Lost");
}

TEST_F(UiMainTest, NotesKeepTheirLinesThroughTheStoredForm)
{
    Main* window = Main::Instance();
    WhileModal(
        [&] {
            wAddAccount* sheet = wAddAccount::Existing();
            Enter(sheet, "Cash", "Till", "TILL");
            // The line break is stored as ±, the reverse of what the modify test sees on loading,
            // so notes come back with the same lines.
            sheet->txtNotes->setPlainText("first\nsecond");
            sheet->btnOKCancel_OKClick();
        },
        [&] { wAddAccount::Instance()->ShowWindow(window, "A", ""); });
    EXPECT_EQ(Stored("TILL").Notes, "first±second");
}
