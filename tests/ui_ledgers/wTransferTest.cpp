/*
 * Checks that a transfer between two accounts is stored as a pair of opposite movements, or not at
 * all, and that the sheet reports what stops it. Most tests drive the sheet without showing it:
 * Fill names the paying account, the receiving account and amount are entered, and btnOK_Action is
 * called directly. They then look at the sheet's result, the recorded messages and the AcMov rows.
 * The last test goes through the movements panel and its modal sheet instead, to show that the
 * panel reloads once the sheet closes.
 */
#include "LedgerFixture.h"

#include "support/SheetShown.h"

#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/main/ccActData.h"
#include "ui/main/ccMovements.h"
#include "ui/main/wTransfer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Transfers fills this by position, so the order of the fields here must match the order of the
// values in its append call.
struct StoredMovement
{
    QString acctID, originator, trnType, payee, posted, jsonRef, fitid, refNum;
    qint64 tranID;
    Currency amount;
};

// Key order puts the paying leg at index 0 and the receiving leg at index 1, which the tests count
// on. A failed select gives an empty list, so the size check fails instead of a null pointer being
// followed.
QVector<StoredMovement> Transfers()
{
    QVector<StoredMovement> rows;
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "Select * FROM AcMov WHERE Originator = ? ORDER BY mKey", {QString("Transfer")});
    for (; rs && !rs->AtEnd(); rs->MoveNext())
        rows.append({rs->Field("AcctID").StringValue(), rs->Field("Originator").StringValue(),
                     rs->Field("TrnType").StringValue(), rs->Field("Payee").StringValue(),
                     rs->Field("DtPosted").StringValue(), rs->Field("JSONRef").StringValue(),
                     rs->Field("FITID").StringValue(), rs->Field("RefNum").StringValue(),
                     rs->Field("TranID").IntegerValue(), rs->Field("TrnAmt").CurrencyValue()});
    return rows;
}

// Runs `act` on the transfer sheet once it shows modally (it yields while it fills).
void WhenSheetShows(std::function<void(wTransfer*)> act)
{
    // The cast holds because the finder passed alongside it hands over wTransfer::Instance(). Call
    // this before the action that opens the sheet, as that action does not return until the sheet
    // closes.
    WhenShown([] { return wTransfer::Instance(); }, [act](QDialog* sheet) { act(static_cast<wTransfer*>(sheet)); });
}

void ChooseAccount(wTransfer& sheet, const QString& id)
{
    // An id that is not offered makes findText return -1, which clears the choice; the transfer
    // then stops at the missing account.
    sheet.puAcc()->setCurrentIndex(sheet.puAcc()->findText(id));
}

} // namespace

using wTransferTest = LedgerFixture;

TEST_F(wTransferTest, TwentyFiveFromCashToBankWritesTheTwoMovementsAlone)
{
    wTransfer sheet;
    sheet.Fill("CASH");
    EXPECT_EQ(sheet.lblAccount()->text(), "CASH");
    // No receiving account is chosen in advance, so the user has to pick one before OK can
    // succeed.
    EXPECT_EQ(sheet.puAcc()->currentIndex(), -1);
    EXPECT_EQ(sheet.tDate()->date(), QDate(2024, 2, 15));
    EXPECT_EQ(sheet.puAcc()->findText("CASH"), -1);

    ChooseAccount(sheet, "BANK");
    sheet.txtAmt()->setText("25");
    sheet.tDate()->setDate(QDate(2024, 2, 10));
    sheet.btnOK_Action();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    const QVector<StoredMovement> rows = Transfers();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].acctID, "CASH");
    EXPECT_EQ(rows[0].payee, "Transfer to BANK");
    EXPECT_EQ(rows[0].amount, Money("-25.00"));
    EXPECT_EQ(rows[1].acctID, "BANK");
    EXPECT_EQ(rows[1].payee, "Transfer from CASH");
    EXPECT_EQ(rows[1].amount, Money("25.00"));
    // Apart from account, payee and sign, the two legs carry the same values.
    for (const StoredMovement& m : rows) {
        EXPECT_EQ(m.originator, "Transfer");
        EXPECT_EQ(m.trnType, "TRANSFER");
        EXPECT_EQ(m.tranID, 0);
        EXPECT_EQ(m.posted, "2024-02-10");   // the day alone, no time of day
        EXPECT_TRUE(m.jsonRef.isEmpty());
        EXPECT_TRUE(m.fitid.isEmpty());
        EXPECT_TRUE(m.refNum.isEmpty());
    }
    // The transfer lives in AcMov alone, which fits the zero tranID of both legs.
    EXPECT_EQ(CountRows("Transactions"), 0);
    EXPECT_EQ(CountRows("AcMov"), 2);
}

// Account ids from the book show in the sheet's label and its pop-up as the lists show them, on
// one line with a line end and a direction override escaped; the transfer reaches the accounts
// as the book names them.
TEST_F(wTransferTest, IdsShowEscapedAndTheTransferReachesTheAccountsTheyName)
{
    const QString odd = QStringLiteral("ODD\nLINE\u202E");
    const QString shown = QStringLiteral("ODD\\nLINE\\u202e");
    AddAccount(odd, "Odd", "A");
    {
        // The odd id is tried as the paying account here and as the receiving one below, since the
        // label and the pop-up show it separately.
        wTransfer sheet;
        sheet.Fill(odd);
        EXPECT_EQ(sheet.lblAccount()->text(), shown);
    }
    wTransfer sheet;
    sheet.Fill("CASH");
    // The item data holds the id as stored, while the item text holds the escaped form, so the
    // search for the raw id has to go through findData.
    const int i = sheet.puAcc()->findData(odd);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sheet.puAcc()->itemText(i), shown);
    sheet.puAcc()->setCurrentIndex(i);
    sheet.txtAmt()->setText("25");
    sheet.btnOK_Action();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    const QVector<StoredMovement> rows = Transfers();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].acctID, "CASH");
    // The payee text is stored with the raw id; escaping applies to what the sheet displays.
    EXPECT_EQ(rows[0].payee, "Transfer to " + odd);
    EXPECT_EQ(rows[1].acctID, odd);
    EXPECT_EQ(rows[1].amount, Money("25.00"));
}

TEST_F(wTransferTest, ChecksTheAccountThenTheAmount)
{
    // A null `to` leaves the pop-up without a choice. A null `message` means the transfer must
    // succeed, and then `fromAmount` is what the paying account receives: the typed amount with
    // its sign turned.
    struct Case { const char* to; const char* typed; const char* message; const char* fromAmount; };
    const Case cases[] = {
        {nullptr, "25", "No 'To Account' selected.", nullptr},
        {nullptr, "", "No 'To Account' selected.", nullptr},   // the account is checked first
        {"BANK", "", "No Amount entered.", nullptr},
        {"BANK", "0", "No Amount entered.", nullptr},
        {"BANK", "abc", "No Amount entered.", nullptr},
        {"BANK", "0.00001", "No Amount entered.", nullptr},
        {"BANK", "1.2.3", "No Amount entered.", nullptr},
        {"BANK", "1,234.50", nullptr, "-1234.50"},
        {"BANK", "\u00a320", nullptr, "-20.00"},
        {"BANK", "12,50", "No Amount entered.", nullptr},   // a decimal comma is not guessed at
        {"BANK", " -30 ", nullptr, "30.00"},    // the money moves the other way
        // Read as every sheet reads amounts: no letters dropped, nothing wrapped, whole cents.
        {"BANK", "1e3", "No Amount entered.", nullptr},
        {"BANK", "0.004", "No Amount entered.", nullptr},
        {"BANK", "0.005", nullptr, "-0.01"},
        {"BANK", "(12.50)", nullptr, "12.50"},
        {"BANK", "1000000000000000", "No Amount entered.", nullptr},
        {"BANK", "-922337203685477.5808", "No Amount entered.", nullptr},
        {"BANK", "999,999,999,999.99", nullptr, "-999999999999.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one database and one message list, so both are emptied before each case;
        // otherwise the row counts and messages of earlier cases would add up.
        imDB::db->SQLExecute("delete from AcMov", {});
        dialogs->messages.clear();

        wTransfer sheet;
        sheet.Fill("CASH");
        if (c.to)
            ChooseAccount(sheet, c.to);
        sheet.txtAmt()->setText(QString::fromUtf8(c.typed));
        sheet.btnOK_Action();

        if (c.message) {
            EXPECT_EQ(dialogs->messages, QStringList{c.message});
            EXPECT_NE(sheet.result(), QDialog::Accepted);
            EXPECT_EQ(sheet.txtAmt()->text(), QString::fromUtf8(c.typed));   // the entries stay
            EXPECT_EQ(CountRows("AcMov"), 0);
        } else {
            EXPECT_TRUE(dialogs->messages.isEmpty());
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
            const QVector<StoredMovement> rows = Transfers();
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0].amount, Money(c.fromAmount));
            // The legs must cancel out exactly, whatever rounding was applied to the typed amount.
            EXPECT_EQ(rows[1].amount, -Money(c.fromAmount));
        }
    }
}

// Both CASH and the separate account cash are left out, so the comparison ignores case and can
// drop more than one entry.
TEST_F(wTransferTest, TheFromAccountIsNeverOfferedInAnyLetterCase)
{
    AddAccount("cash", "Petty cash", "A");
    wTransfer sheet;
    sheet.Fill("CASH");
    QStringList offered;
    for (int i = 0; i < sheet.puAcc()->count(); ++i)
        offered << sheet.puAcc()->itemText(i);
    EXPECT_EQ(offered, (QStringList{"BANK", "LOAN", "RENT", "SALES"}));
}

TEST_F(wTransferTest, AFailedSecondMovementLeavesNothingAndKeepsTheSheetOpen)
{
    // The receiving leg is refused by the database.
    imDB::db->SQLExecute("CREATE TRIGGER refuse_leg BEFORE INSERT ON AcMov WHEN NEW.AcctID = 'BANK' "
                         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    // Without the trigger the transfer would simply succeed, so stop here if it could not be
    // created.
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();

    wTransfer sheet;
    sheet.Fill("CASH");
    ChooseAccount(sheet, "BANK");
    sheet.txtAmt()->setText("25");
    sheet.btnOK_Action();

    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.")) << dialogs->messages[0].toStdString();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(CountRows("AcMov"), 0);

    // Once the database accepts it, the same sheet completes the transfer.
    imDB::db->SQLExecute("DROP TRIGGER refuse_leg");
    dialogs->messages.clear();
    // Nothing is entered again: the second press relies on the account and amount kept from the
    // failed one.
    sheet.btnOK_Action();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(CountRows("AcMov"), 2);
}

TEST_F(wTransferTest, AClosedDatabaseIsReportedAsADatabaseError)
{
    wTransfer sheet;
    sheet.Fill("CASH");
    ChooseAccount(sheet, "BANK");
    sheet.txtAmt()->setText("25");
    // The database is closed after Fill, because the pop-up needs the stored accounts; the failure
    // then falls on the save itself.
    imDB::db->Close();
    sheet.btnOK_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"Database Error.\nNo database is open."});
    EXPECT_NE(sheet.result(), QDialog::Accepted);
}

TEST_F(wTransferTest, CancelWritesNothing)
{
    wTransfer sheet;
    sheet.Fill("CASH");
    ChooseAccount(sheet, "BANK");
    sheet.txtAmt()->setText("25");
    sheet.btnCancel_Action();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(CountRows("AcMov"), 0);
}

TEST_F(wTransferTest, TheMovementsPanelShowsTheTransferAfterTheSheetCloses)
{
    ccMovements panel;
    panel.SheetType = "A";
    panel.SetAccountID("CASH");
    ASSERT_EQ(panel.lbM()->ListCount(), 1);   // the opening balance alone
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 8), "100.00 ");

    // The sheet opens modally from the button; fill it in and press OK once it shows.
    bool sheetSeen = false;
    WhenSheetShows([&](wTransfer* sheet) {
        sheetSeen = true;
        // The panel has to pass its own account on to the sheet, which then debits it.
        EXPECT_EQ(sheet->acid, "CASH");
        sheet->puAcc()->setCurrentIndex(sheet->puAcc()->findText("BANK"));
        sheet->txtAmt()->setText("25");
        sheet->btnOK()->click();
    });
    panel.btnTransfer_Action();
    EXPECT_TRUE(sheetSeen);
    EXPECT_EQ(wTransfer::Instance(), nullptr);

    // The action has returned, so the panel has already reloaded: 100.00 - 25.00 = 75.00, with the
    // 25.00 in the debit column.
    ASSERT_EQ(panel.lbM()->ListCount(), 2);
    EXPECT_EQ(panel.lbM()->CellValueAsString(1, 5), "Transfer to BANK");
    EXPECT_EQ(panel.lbM()->CellValueAsString(1, 6), "25.00 ");
    EXPECT_EQ(panel.lbM()->CellValueAsString(1, 8), "75.00 ");

    // The month panel of the same account closes on the new balance.
    ccActData month;
    month.Update("CASH");
    // Opening row, transfer, closing row: the last one is at index 2.
    ASSERT_EQ(month.lbDat()->ListCount(), 3);
    EXPECT_EQ(month.lbDat()->CellValueAsString(2, 5), "75.00 ");

    panel.SetAccountID("BANK");
    // BANK starts at zero and so has no opening row; the transfer stands alone, on the credit
    // side.
    ASSERT_EQ(panel.lbM()->ListCount(), 1);
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 5), "Transfer from CASH");
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 7), "25.00 ");
    EXPECT_EQ(panel.lbM()->CellValueAsString(0, 8), "25.00 ");

    // Cancelled, the sheet still reloads the list.
    imDB::db->SQLExecute("delete from AcMov", {});
    WhenSheetShows([](wTransfer* sheet) { sheet->btnCancel()->click(); });
    panel.btnTransfer_Action();
    // The panel still listed one BANK row when the table was emptied behind it, so a count of 0
    // can come only from a reload.
    EXPECT_EQ(panel.lbM()->ListCount(), 0);
}
