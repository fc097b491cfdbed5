// The year-end sheet on each engine: what it offers, what it posts, and what it refuses.
#include "ReportsBook.h"

#include "support/SheetShown.h"
#include "support/TestMoney.h"

#include "core/Common.h"
#include "controls/OKCancel.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/reports/ccPandLList.h"
#include "ui/reports/wDoPandL.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace {

// A stored header with its fields as text, so that dates and amounts are compared in the form they
// are read back. The key comes last and has a default: the expected rows leave it out and take it
// from the saved row later.
struct Header
{
    QString date, jsonRef, acctID, amount, posted, vatBasis, origin;
    qint64 key = 0;
    bool operator==(const Header&) const = default;
};

// The legs follow the same pattern, with `tranID` last because the header's key is known only
// after posting.
struct Movement
{
    QString originator, jsonRef, acctID, date, fitid, trnType, refNum, payee, amount;
    qint64 tranID = 0;
    bool operator==(const Movement&) const = default;
};

// Leaves out `jsonRef`, `fitid` and `refNum`, so two movements that differ only in those print
// alike in a failure message although they compare as unequal.
std::ostream& operator<<(std::ostream& out, const Movement& m)
{
    return out << m.originator.toStdString() << "|" << m.tranID << "|" << m.acctID.toStdString() << "|"
               << m.date.toStdString() << "|" << m.trnType.toStdString() << "|" << m.payee.toStdString() << "|"
               << m.amount.toStdString();
}

// `jsonRef` and `vatBasis` are compared but not printed.
std::ostream& operator<<(std::ostream& out, const Header& h)
{
    return out << h.key << "|" << h.date.toStdString() << "|" << h.acctID.toStdString() << "|"
               << h.amount.toStdString() << "|" << h.posted.toStdString() << "|" << h.origin.toStdString();
}

class YearEnd : public ReportsBook
{
protected:
    // Picks out the year-end entries by their origin, in the order they were saved. A query that
    // gives no record set yields an empty list, without a failure of its own.
    std::vector<Header> Headers()
    {
        std::vector<Header> rows;
        const RecordSetPtr rs = imDB::db->SQLSelect("SELECT * FROM Transactions WHERE Origin = 'PANDL' ORDER BY mKey");
        for (; rs && !rs->AtEnd(); rs->MoveNext())
            rows.push_back({rs->Field("DtPosted").StringValue(), rs->Field("JSONRef").StringValue(),
                            rs->Field("AcctID").StringValue(), rs->Field("TrnAmount").CurrencyValue().ToText(),
                            rs->Field("Posted").StringValue(), rs->Field("VATBasis").StringValue(),
                            rs->Field("Origin").StringValue(), rs->Field("mKey").IntegerValue()});
        return rows;
    }

    // Finds the legs by originator, so the movements that `Result` adds, which carry "Transfer",
    // stay out. Key order puts the accrued leg before the profit and loss leg, and the tests index
    // them that way.
    std::vector<Movement> Movements()
    {
        std::vector<Movement> rows;
        const RecordSetPtr rs = imDB::db->SQLSelect("SELECT * FROM AcMov WHERE Originator = 'PANDL' ORDER BY mKey");
        for (; rs && !rs->AtEnd(); rs->MoveNext())
            rows.push_back({rs->Field("Originator").StringValue(), rs->Field("JSONRef").StringValue(),
                            rs->Field("AcctID").StringValue(), rs->Field("DtPosted").StringValue(),
                            rs->Field("FITID").StringValue(), rs->Field("TrnType").StringValue(),
                            rs->Field("RefNum").StringValue(), rs->Field("Payee").StringValue(),
                            rs->Field("TrnAmt").CurrencyValue().ToText(), rs->Field("TranID").IntegerValue()});
        return rows;
    }

    static QStringList Entries(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // A year's result made of one sale or one cost against the bank.
    void Result(const QDate& date, const char* sales, const char* rent = nullptr)
    {
        // A null pointer means that this side is left out. A sale is stored as a credit, hence the
        // minus on SALES and the plain amount on BANK; a cost goes the other way.
        if (sales) {
            // The joined text is a temporary that lives until the call returns, so the pointer
            // must not be kept beyond it.
            AddMovement("SALES", date, ("-" + QByteArray(sales)).constData());
            AddMovement("BANK", date, sales);
        }
        if (rent) {
            AddMovement("RENT", date, rent);
            AddMovement("BANK", date, ("-" + QByteArray(rent)).constData());
        }
    }

    // Runs `act` on the year-end sheet once it shows modally.
    static void WhenSheetShows(std::function<void(wDoPandL*)> act)
    {
        // Call this before the click that opens the sheet, because a modal sheet holds the click
        // until it closes. `act` is captured by value since it runs after this function has
        // returned. The cast relies on the finder handing over nothing but a `wDoPandL`.
        WhenShown([] { return wDoPandL::Instance(); }, [act](QDialog* sheet) { act(static_cast<wDoPandL*>(sheet)); });
    }
};

} // namespace

// Follows a year from its result to its closing. A profit of 1,000.00 sits on SALES as -1000.00;
// the posting puts 1000.00 on PANDL, which brings the year to zero, and -1000.00 on ACCRUEDPL. A
// loss turns both signs and the wording of the payee. The header repeats the accrued leg.
TEST_P(YearEnd, AProfitAndALossGiveExactlyTheseRows)
{
    struct Case { const char* name; const char* sales; const char* rent; std::vector<Header> header;
                  std::vector<Movement> legs; };
    const Case cases[] = {
        {"a profit of 1,000.00", "1000.00", nullptr,
         {{"2017-03-31", "", "ACCRUEDPL", "-1000.00", "Y", "", "PANDL"}},
         {{"PANDL", "", "ACCRUEDPL", "2017-03-31", "", "PANDL", "", "Profit for year 2016 - 2017", "-1000.00"},
          {"PANDL", "", "PANDL", "2017-03-31", "", "PANDL", "", "Profit for year 2016 - 2017", "1000.00"}}},
        {"a loss of 400.00", nullptr, "400.00",
         {{"2017-03-31", "", "ACCRUEDPL", "400.00", "Y", "", "PANDL"}},
         {{"PANDL", "", "ACCRUEDPL", "2017-03-31", "", "PANDL", "", "Loss for year 2016 - 2017", "400.00"},
          {"PANDL", "", "PANDL", "2017-03-31", "", "PANDL", "", "Loss for year 2016 - 2017", "-400.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one book, so the rows of the case before have to go, or its closed year
        // would mix with the new one.
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
        Result(QDate(2016, 6, 1), c.sales, c.rent);

        wDoPandL sheet;
        sheet.Update();
        EXPECT_EQ(sheet.lblAPL()->text(), "ACCRUEDPL");
        EXPECT_EQ(sheet.lblPL()->text(), "PANDL");
        // Today is in 2018, yet only the year with a result is offered: years at zero are left
        // out.
        EXPECT_EQ(Entries(sheet.puYear()), QStringList{"2016 - 2017"});
        EXPECT_EQ(sheet.puYear()->currentIndex(), 0);
        EXPECT_TRUE(sheet.btnOKCanc()->btnOK()->isEnabled());
        // Calls the handler directly, without showing the sheet, so no modal loop has to be
        // answered.
        sheet.btnOKCanc_OKClick();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);

        std::vector<Header> headers = Headers();
        ASSERT_EQ(headers.size(), 1u);
        std::vector<Movement> legs = c.legs;
        // Both legs must point to the header just saved. Its key depends on what was stored
        // before, so it is read back and not written into the case.
        for (Movement& m : legs)
            m.tranID = headers[0].key;
        std::vector<Header> expected = c.header;
        expected[0].key = headers[0].key;
        EXPECT_EQ(headers, expected);
        EXPECT_EQ(Movements(), legs);
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();

        // The year is closed: no longer offered, and nothing to post.
        wDoPandL again;
        again.Update();
        EXPECT_TRUE(Entries(again.puYear()).isEmpty());
        EXPECT_EQ(again.puYear()->currentIndex(), -1);
        EXPECT_FALSE(again.btnOKCanc()->btnOK()->isEnabled());
    }
}

// The posting is in whole cents while the book holds finer amounts, so a closed year can keep a
// small rest. In these cases it is 0.0049, 0.0049 and 0.0039, each below half a cent, and that
// must not count as an open year.
TEST_P(YearEnd, AResultWithMoreThanTwoDecimalsIsPostedInWholeCents)
{
    // Amounts stored with four decimals, as an older or imported book may hold them.
    struct Case { const char* name; const char* sales; const char* rent; const char* accrued; const char* payee; };
    const Case cases[] = {
        {"a profit of 1,000.0049 rounds down", "1000.0049", nullptr, "-1000.00", "Profit for year 2016 - 2017"},
        {"a profit of 250.1251 rounds up", "250.1251", nullptr, "-250.13", "Profit for year 2016 - 2017"},
        {"a loss of 400.0061 rounds away from zero", nullptr, "400.0061", "400.01", "Loss for year 2016 - 2017"},
    };
    // A date with a time selects the overload that inserts directly into the table, here with
    // midnight as the time.
    const QDateTime day(QDate(2016, 6, 1), QTime(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the cases, and each case expects none of its own.
        dialogs->messages.clear();
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
        const QByteArray amount(c.sales ? c.sales : c.rent);
        // Turns the sign by putting a minus before the text, so the four decimals are never
        // calculated with on the way in.
        AddMovement(c.sales ? "SALES" : "RENT", day, (c.sales ? "-" + amount : amount).constData());
        AddMovement("BANK", day, (c.sales ? amount : "-" + amount).constData());

        wDoPandL sheet;
        sheet.Update();
        ASSERT_EQ(Entries(sheet.puYear()), QStringList{"2016 - 2017"});
        sheet.btnOKCanc_OKClick();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
        const std::vector<Header> headers = Headers();
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0].amount, c.accrued);
        const std::vector<Movement> legs = Movements();
        ASSERT_EQ(legs.size(), 2u);
        EXPECT_EQ(legs[0].acctID, "ACCRUEDPL");
        EXPECT_EQ(legs[0].amount, c.accrued);
        EXPECT_EQ(legs[1].acctID, "PANDL");
        // The second leg must be the exact opposite of the rounded first one. Rounding each on its
        // own sum could leave an entry that does not balance.
        EXPECT_EQ(legs[1].amount, (-*Currency::FromText(QString(c.accrued))).ToText());
        EXPECT_EQ(legs[0].payee, c.payee);

        // What is left is less than half a cent: the year is no longer offered.
        wDoPandL again;
        again.Update();
        EXPECT_TRUE(Entries(again.puYear()).isEmpty());
        EXPECT_FALSE(again.btnOKCanc()->btnOK()->isEnabled());
    }
}

// `Common::YearStart` gives the day and month on which every year begins, not just the current
// one. The last day is the day before the next start: a start on 1 March ends 2016 - 2017 on 28
// February, but 2015 - 2016 on 29 February, as 2016 is a leap year. A start on 1 January gives a
// year named "2016 - 2016".
TEST_P(YearEnd, ThePostingDateIsTheYearsLastDay)
{
    struct Case { QDate yearStart; QDate movement; const char* year; const char* posted; };
    const Case cases[] = {
        {QDate(2018, 4, 1), QDate(2016, 6, 1), "2016 - 2017", "2017-03-31"},
        {QDate(2018, 1, 1), QDate(2016, 6, 1), "2016 - 2016", "2016-12-31"},
        {QDate(2018, 3, 1), QDate(2016, 6, 1), "2016 - 2017", "2017-02-28"},
        {QDate(2018, 3, 1), QDate(2015, 6, 1), "2015 - 2016", "2016-02-29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        imDB::db->SQLExecute("DELETE FROM AcMov");
        imDB::db->SQLExecute("DELETE FROM Transactions");
        // Set before the sheet is updated, since the years on offer depend on it. `SetUp` puts 1
        // April back for the next test.
        Common::YearStart = c.yearStart;
        Result(c.movement, "10.00");
        wDoPandL sheet;
        sheet.Update();
        ASSERT_EQ(sheet.puYear()->currentText(), c.year);
        sheet.btnOKCanc_OKClick();
        const std::vector<Movement> legs = Movements();
        ASSERT_EQ(legs.size(), 2u);
        // The date stands on both legs and on the header, and the reports read one or the other,
        // so all three are checked.
        EXPECT_EQ(legs[0].date, c.posted);
        EXPECT_EQ(legs[1].date, c.posted);
        EXPECT_EQ(Headers().at(0).date, c.posted);
    }
}

// Closes the oldest of three open years, then adds a sale to it. The year list and the sheet must
// both see the year as open again, and the second posting must cover the new 25.00 only, not the
// 100.00 already closed.
TEST_P(YearEnd, TheOldestOpenYearComesFirstAndALaterMovementReopensAYear)
{
    Result(QDate(2016, 6, 1), "100.00");
    Result(QDate(2017, 6, 1), nullptr, "40.00");
    Result(QDate(2018, 5, 1), "10.00");
    ccPandLList list;
    {
        // The block ends the first sheet before another one is made further down.
        wDoPandL sheet;
        sheet.Update();
        EXPECT_EQ(Entries(sheet.puYear()), (QStringList{"2016 - 2017", "2017 - 2018", "2018 - 2019"}));
        // The oldest year is preselected, so pressing OK without a choice closes the years in
        // order.
        EXPECT_EQ(sheet.puYear()->currentText(), "2016 - 2017");
        sheet.btnOKCanc_OKClick();
    }
    list.Update();
    // Profit(Loss) blank; the accumulated value that of the row above; the posting under Revenue.
    EXPECT_EQ(list.lbP()->CellValueAsString(0, 3), " ");
    EXPECT_EQ(list.lbP()->CellValueAsString(0, 2), " ");
    EXPECT_EQ(list.lbP()->CellValueAsString(0, 4), " ");
    EXPECT_EQ(list.lbP()->CellValueAsString(1, 4), "(40.00)");

    // A late sale in the closed year brings it back, and only the difference is posted.
    Result(QDate(2017, 3, 1), "25.00");
    wDoPandL sheet;
    sheet.Update();
    EXPECT_EQ(Entries(sheet.puYear()), (QStringList{"2016 - 2017", "2017 - 2018", "2018 - 2019"}));
    sheet.btnOKCanc_OKClick();
    const std::vector<Movement> legs = Movements();
    ASSERT_EQ(legs.size(), 4u);
    // Indexes 2 and 3 are the second entry, since the first one holds 0 and 1.
    EXPECT_EQ(legs[2].amount, "-25.00");
    EXPECT_EQ(legs[3].amount, "25.00");
    EXPECT_EQ(legs[3].acctID, "PANDL");
    EXPECT_EQ(Headers().size(), 2u);
    list.Update();
    EXPECT_EQ(list.lbP()->CellValueAsString(0, 3), " ");
    // The running total over the three years after the second closing: 0 - 40.00 + 10.00 = -30.00.
    EXPECT_EQ(list.lbP()->CellValueAsString(2, 4), "(30.00)");
}

// Goes through the list's own button, so that opening the sheet, closing it and refreshing the
// list are tested together.
TEST_P(YearEnd, CancelPostsNothingAndTheListIsStillRefreshed)
{
    Result(QDate(2016, 6, 1), "100.00");
    ccPandLList list;
    list.Update();
    // The list shows all three years up to today, also the two without movements; only the sheet
    // leaves those out.
    ASSERT_EQ(list.lbP()->ListCount(), 3);
    Result(QDate(2018, 5, 1), "7.00");   // seen only when the list is refreshed

    QPointer<wDoPandL> shown;
    // `shown` is captured by reference, which holds because the click below does not return before
    // the sheet is closed. The pointer becomes null by itself when the sheet is deleted.
    WhenSheetShows([&shown](wDoPandL* sheet) {
        shown = sheet;
        EXPECT_EQ(sheet->windowTitle(), "Profit & Loss");
        EXPECT_TRUE(sheet->isModal());
        sheet->btnOKCanc()->btnCancel()->click();
    });
    list.btnProcess()->click();

    ASSERT_FALSE(shown.isNull());
    // Qt holds back objects marked for later deletion until control returns to an event loop.
    // Asking for these events by type deletes the sheet now, so that the next check can see it
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());   // closed sheets are gone; the next use builds a fresh one
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Movements().empty());
    // The 7.00 was added after the last update, so it can only appear if the list was refreshed
    // although the sheet was cancelled.
    EXPECT_EQ(list.lbP()->CellValueAsString(2, 3), "7.00 ");

    // A sheet once closed is never handed out again; OK through the button posts.
    WhenSheetShows([](wDoPandL* sheet) { sheet->btnOKCanc()->btnOK()->click(); });
    list.btnProcess()->click();
    // Two legs are one entry: the cancelled sheet left nothing behind, and the click on OK posted
    // once.
    EXPECT_EQ(Movements().size(), 2u);
    EXPECT_EQ(list.lbP()->CellValueAsString(0, 3), " ");
}

// The trigger refuses only the leg on PANDL, the second of the entry. The header and the accrued
// leg are valid by themselves, so they are gone afterwards only if the whole entry is undone as
// one.
TEST_P(YearEnd, ARefusedInsertLeavesNoRowAtAllAndTheSheetOpen)
{
    Result(QDate(2016, 6, 1), "100.00");
    if (GetParam() == 2) {
        // PostgreSQL needs a function for the trigger to call, while SQLite takes the statement
        // inside the trigger itself.
        imDB::db->SQLExecute("CREATE FUNCTION refuse_pandl() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                             "IF NEW.AcctID = 'PANDL' THEN RAISE EXCEPTION 'refused by the test'; END IF; "
                             "RETURN NEW; END $$");
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
        imDB::db->SQLExecute("CREATE TRIGGER refuse_pandl BEFORE INSERT ON AcMov FOR EACH ROW "
                             "EXECUTE FUNCTION refuse_pandl()");
    } else {
        imDB::db->SQLExecute("CREATE TRIGGER refuse_pandl BEFORE INSERT ON AcMov WHEN NEW.AcctID = 'PANDL' "
                             "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }
    ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    // Counted after `Result` has stored its own two rows, which the refusal must leave alone.
    const qint64 movements = Count("AcMov");

    wDoPandL sheet;
    sheet.Update();
    sheet.btnOKCanc_OKClick();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("AcMov"), movements);
    // One message for the whole failure, carrying the text raised by the trigger so that the user
    // sees the cause.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.")) << dialogs->messages[0].toStdString();
    EXPECT_TRUE(dialogs->messages[0].contains("refused by the test")) << dialogs->messages[0].toStdString();
}

// The posting closes a year only if its profit and loss leg is on an expense or revenue account
// and its accrued leg is not. With OTHERINCOME as the accrued account, both legs would fall inside
// the result, -100.00 and 100.00, and the year would stay open at 100.00.
TEST_P(YearEnd, AccountsThatCannotCloseAYearAreRefused)
{
    Result(QDate(2016, 6, 1), "100.00");
    AddAccount("CAPITAL", "Capital", "L");
    AddAccount("OTHERINCOME", "Other income", "R");
    struct Case { const char* accrued; const char* profitLoss; const char* message; };
    // The last case differs from its partner only in capitals: ids are matched without regard to
    // case, so both legs would land on one account and cancel out.
    const Case cases[] = {
        {"ACCRUEDPL", "CAPITAL",
         "The Profit and Loss Account CAPITAL is not an expense or revenue account, so the posting would not "
         "bring the year to zero. Nothing was posted."},
        {"ACCRUEDPL", "NOSUCH", "Account NOSUCH does not exist. Nothing was posted."},
        {"OTHERINCOME", "PANDL",
         "The Accrued Profit and Loss Account OTHERINCOME is an expense or revenue account, so the posting would "
         "not bring the year to zero. Nothing was posted."},
        {"RENT", "PANDL",
         "The Accrued Profit and Loss Account RENT is an expense or revenue account, so the posting would not "
         "bring the year to zero. Nothing was posted."},
        {"GONE", "PANDL", "Account GONE does not exist. Nothing was posted."},
        {"pandl", "PANDL",
         "The Accrued Profit and Loss Account and the Profit and Loss Account are both pandl, so the posting "
         "would not bring the year to zero. Nothing was posted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs->messages.clear();
        Common::AccruedProfitLossAccount = c.accrued;
        Common::ProfitLossAccount = c.profitLoss;
        wDoPandL sheet;
        sheet.Update();
        // The year is offered whatever the accounts are; the refusal comes only when OK is
        // pressed.
        ASSERT_EQ(sheet.puYear()->count(), 1);
        sheet.btnOKCanc_OKClick();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        // The whole list is compared, so a second message would fail as well.
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        EXPECT_EQ(Count("Transactions"), 0);
        EXPECT_TRUE(Movements().empty());
    }
}

// The accounts' ids from the year-start file show in the sheet's labels as the lists show them,
// on one line with a line end, a direction override and a zero-width blank escaped; the year is
// closed on the accounts as the file names them.
TEST_P(YearEnd, TheAccountsShowEscapedInTheLabelsAndTheYearClosesOnThem)
{
    Result(QDate(2016, 6, 1), "100.00");
    // The ids hold a real line end and real invisible characters, and the accounts are created
    // under exactly these ids.
    const QString accrued = QStringLiteral("ACCRUED\nPL\u202E");
    const QString profitLoss = QStringLiteral("PANDL\u200B");
    AddAccount(accrued, "Accrued", "L");
    AddAccount(profitLoss, "Profit and loss", "R");
    Common::AccruedProfitLossAccount = accrued;
    Common::ProfitLossAccount = profitLoss;
    wDoPandL sheet;
    sheet.Update();
    // The labels show the escapes as visible characters, a backslash and letters, so these texts
    // differ from the ids.
    EXPECT_EQ(sheet.lblAPL()->text(), "ACCRUED\\nPL\\u202e");
    EXPECT_EQ(sheet.lblPL()->text(), "PANDL\\u200b");
    sheet.btnOKCanc_OKClick();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    const std::vector<Movement> legs = Movements();
    ASSERT_EQ(legs.size(), 2u);
    // The legs carry the ids unescaped. Had the label texts been used for the posting, these
    // comparisons would fail.
    EXPECT_EQ(legs[0].acctID, accrued);
    EXPECT_EQ(legs[1].acctID, profitLoss);
}

TEST_P(YearEnd, AnEmptyPopUpOffersNothingToPost)
{
    wDoPandL sheet;
    sheet.Update();
    EXPECT_EQ(sheet.puYear()->count(), 0);
    EXPECT_FALSE(sheet.btnOKCanc()->btnOK()->isEnabled());
    // The disabled button is not the only guard: the handler itself must cope with an empty
    // pop-up, and it does so without a message.
    sheet.btnOKCanc_OKClick();   // even when pressed regardless
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// A year that could not be read is not taken for a year with nothing left to post: the sheet
// stays open with the database's message and posts nothing.
TEST_P(YearEnd, AnUnreadableYearKeepsTheSheetOpenWithOneMessage)
{
    Result(QDate(2016, 6, 1), "100.00");
    wDoPandL sheet;
    sheet.Update();
    ASSERT_EQ(Entries(sheet.puYear()), QStringList{"2016 - 2017"});
    // Renamed after the sheet was filled, so the year is still on offer and the read during OK is
    // the one that fails.
    imDB::db->SQLExecute("ALTER TABLE AcMov RENAME TO AcMovAway");
    ASSERT_FALSE(imDB::db->Error());
    sheet.btnOKCanc_OKClick();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    ASSERT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(dialogs->messages[0].startsWith("Database Error.\n")) << dialogs->messages[0].toStdString();

    // Offered again, the sheet lists no year it could not read, with the same one message.
    dialogs->messages.clear();
    // With the table still away, the failure now comes while the list is filled. Three years are
    // due up to today, yet one message is expected and not one for each.
    sheet.Update();
    EXPECT_EQ(sheet.puYear()->count(), 0);
    EXPECT_EQ(dialogs->messages.size(), 1);

    // The table has to be back before the last checks, since `Movements` gives an empty list for a
    // failed query too.
    imDB::db->SQLExecute("ALTER TABLE AcMovAway RENAME TO AcMov");
    ASSERT_FALSE(imDB::db->Error());
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_TRUE(Movements().empty());
}

// A movement stored with a time of day on the year's last day belongs to that year, in the
// year list and in the year end alike, as on the profit and loss page: the year is closed
// with it and left at zero.
TEST_P(YearEnd, AMovementWithATimeOfDayOnTheLastDayIsInItsYear)
{
    imDB::db->SQLExecute("DELETE FROM AcMov");
    imDB::db->SQLExecute("DELETE FROM Transactions");
    Result(QDate(2016, 6, 1), "1000.00");
    // The last second of the year. A limit that compared with the bare date would miss it, and the
    // year would come out at 1,000.00 instead of 1,250.00.
    const QDateTime lastEvening(QDate(2017, 3, 31), QTime(23, 59, 59));
    AddMovement("SALES", lastEvening, "-250.00");
    AddMovement("BANK", lastEvening, "250.00");
    // One second into the next year, to catch a limit that reaches too far. It would lower the
    // result to 1,210.00.
    AddMovement("RENT", QDateTime(QDate(2017, 4, 1), QTime(0, 0, 1)), "40.00");   // the next year's
    AddMovement("BANK", QDateTime(QDate(2017, 4, 1), QTime(0, 0, 1)), "-40.00");

    // Brings the stored list of years up to date with the movements before it is read.
    DBModule::UpdatePLYears();
    const RecordSetPtr rs = DBModule::SQLSelect(DBModule::GetSQL("PLYearList"), {});
    ASSERT_TRUE(rs) << imDB::db->ErrorMessage().toStdString();
    ASSERT_FALSE(rs->AtEnd());
    EXPECT_EQ(rs->Field("txt").StringValue(), "2016 - 2017");
    EXPECT_EQ(rs->Field("Revenue").CurrencyValue(), Money("1250.00"));
    EXPECT_EQ(rs->Field("ProfitLoss").CurrencyValue(), Money("1250.00"));
    rs->MoveNext();
    ASSERT_FALSE(rs->AtEnd());
    EXPECT_EQ(rs->Field("txt").StringValue(), "2017 - 2018");
    EXPECT_EQ(rs->Field("Expenses").CurrencyValue(), Money("-40.00"));

    wDoPandL sheet;
    sheet.Update();
    ASSERT_EQ(sheet.puYear()->currentText(), "2016 - 2017");
    sheet.btnOKCanc_OKClick();
    const std::vector<Movement> legs = Movements();
    ASSERT_EQ(legs.size(), 2u);
    // The sheet has to arrive at the same 1,250.00 as the year list above. If the two bounded the
    // year differently, the list would show a rest after closing.
    EXPECT_EQ(legs[0].amount, "-1250.00");
    EXPECT_EQ(legs[1].amount, "1250.00");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();

    wDoPandL again;
    again.Update();
    // The year after is still open with its cost of 40.00, so it is now the only one offered.
    EXPECT_EQ(Entries(again.puYear()), QStringList{"2017 - 2018"});   // the closed year is at zero
}

// Runs each test of the suite once for each engine number, with `EngineName` giving the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, YearEnd, ::testing::Values(1, 2), EngineName);
