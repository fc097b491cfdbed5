// The VAT-rate and year-start editors on their control files.
#include "MaintBook.h"

#include "support/ListFitCheck.h"
#include "support/WidgetPlacing.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvaSplitter.h"
#include "posting/CommonLoaders.h"
#include "posting/CommonVAT.h"
#include "ui/main/StackPage.h"
#include "ui/maintenance/ccOtherJSON.h"
#include "ui/maintenance/ccVATRates.h"
#include "ui/maintenance/ccYearStart.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <functional>

namespace {

// The account is in lower case while the book's id is VAT, so a page that selects it has to match
// without regard to case. The zero rate covers the percentage that shows as a blank.
const QByteArray kRates = R"({"VATAccount": "vat", "Rates": [
    {"RateDesc": "S", "Display": "Standard", "Percentage": 20},
    {"RateDesc": "Z", "Display": "Zero", "Percentage": 0}]})";

// Base fixture for both editors. Tests count the entries of the pop-ups, so adding an account here
// can change those expected numbers.
class VATEditor : public MaintBook
{
protected:
    void SetUp() override
    {
        // Must come first: the accounts below are saved in the book that the base SetUp opens.
        MaintBook::SetUp();
        AddAccount("BANK", "Bank", "B");
        AddAccount("VAT", "VAT", "L");
        AddAccount("ZED", "Zed", "L");
    }
    // Reads the file afresh on each call, so expectations see what was written and not what the
    // page holds in memory.
    QJsonArray Rates() { return Body("VATRates.json").value("Rates").toArray(); }
    // The user picks an entry of a pop-up.
    static void Choose(QComboBox* popup, const QString& text)
    {
        const int i = popup->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        popup->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is emitted by hand. A text not found fails and returns from this helper alone; the
        // calling test goes on.
        emit popup->activated(i);
    }
};

TEST_F(VATEditor, ShowingThePageWritesNothing)
{
    WriteControlFile("VATRates.json", kRates);
    const QByteArray before = FileBytes("VATRates.json");
    ccVATRates page;
    page.Update();
    // The second Update refills a page that already has rows and a chosen account, where resetting
    // the controls could be mistaken for an edit. Comparing bytes also catches a rewrite of the
    // same values in another layout.
    page.Update();
    EXPECT_EQ(FileBytes("VATRates.json"), before);
    EXPECT_EQ(page.puVAT->currentText(), "VAT");   // the stored "vat", in any case
    EXPECT_EQ(page.puVAT->count(), 3);
    ASSERT_EQ(page.lbVR->ListCount(), 2);
    EXPECT_EQ(page.lbVR->CellValueAsString(0, 0), "S");
    EXPECT_EQ(page.lbVR->CellValueAsString(0, 1), "Standard");
    // A percentage shows with one decimal and a trailing blank; a zero rate shows as the blank
    // alone.
    EXPECT_EQ(page.lbVR->CellValueAsString(0, 2), "20.0 ");
    EXPECT_EQ(page.lbVR->CellValueAsString(1, 2), " ");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_F(VATEditor, EveryEditIsWrittenAtOnce)
{
    WriteControlFile("VATRates.json", kRates);
    ccVATRates page;
    page.Update();

    // The handlers are called directly and the file is read after each one, so an edit held back
    // until the page closes would fail here. The new rate is row 2, after the two of kRates.
    page.btnPlus_Action();
    ASSERT_EQ(page.lbVR->ListCount(), 3);
    EXPECT_EQ(page.lbVR->CellValueAsString(2, 0), "?");
    EXPECT_EQ(page.lbVR->CellValueAsString(2, 1), "Untitled");
    EXPECT_EQ(page.lbVR->CellValueAsString(2, 2), " ");
    EXPECT_EQ(page.lbVR->ListIndex(), 2);
    ASSERT_EQ(Rates().size(), 3);
    EXPECT_EQ(Rates().at(2).toObject().value("RateDesc").toString(), "?");
    EXPECT_EQ(Rates().at(2).toObject().value("Display").toString(), "Untitled");

    // The reference is put in upper case, in the cell as well as in the file, while the
    // description below is stored as typed, its trailing blank included.
    page.lbVR_CellTextChanged(2, 0, "zr");
    EXPECT_EQ(Rates().at(2).toObject().value("RateDesc").toString(), "ZR");
    EXPECT_EQ(page.lbVR->CellValueAsString(2, 0), "ZR");
    page.lbVR_CellTextChanged(2, 1, "Zero rated ");
    EXPECT_EQ(Rates().at(2).toObject().value("Display").toString(), "Zero rated ");
    page.lbVR->CellValue(2, 2, 17.5);   // as the grid shows a typed number before it reports it
    page.lbVR_CellNumberTyped(2, 2, "17.5");
    EXPECT_EQ(Rates().at(2).toObject().value("Percentage").toDouble(), 17.5);
    EXPECT_EQ(page.lbVR->CellValueAsString(2, 2), "17.5 ");

    // An earlier "untitled" row is the one selected by the next plus.
    page.lbVR_CellTextChanged(0, 1, "untitled");
    // A row is still added, making four, although the selection goes to row 0, whose description
    // now matches Untitled apart from case.
    page.btnPlus_Action();
    EXPECT_EQ(page.lbVR->ListIndex(), 0);
    EXPECT_EQ(Rates().size(), 4);

    Choose(page.puVAT, "ZED");
    EXPECT_EQ(Body("VATRates.json").value("VATAccount").toString(), "ZED");
    EXPECT_EQ(page.lbVR->ListCount(), 4);

    // With the selection cleared, minus gives its message and removes nothing; the count stays at
    // four.
    page.lbVR->SetListIndex(-1);
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"No rate selected."});
    EXPECT_EQ(Rates().size(), 4);
    // Row 1 is the zero rate Z. Removing it moves ZR up from row 2 to row 1 and leaves no row
    // selected, so a second minus would not take the next rate by accident.
    page.lbVR->SetListIndex(1);
    page.btnMinus_Action();
    ASSERT_EQ(Rates().size(), 3);
    EXPECT_EQ(Rates().at(1).toObject().value("RateDesc").toString(), "ZR");
    EXPECT_EQ(page.lbVR->ListIndex(), -1);
    // The running program keeps what it read at start-up.
    EXPECT_TRUE(Common::VATAccount.isEmpty());
}

TEST_F(VATEditor, ARefusedRateReloadsThePageFromTheFile)
{
    WriteControlFile("VATRates.json", kRates);
    ccVATRates page;
    page.Update();
    const QByteArray before = FileBytes("VATRates.json");
    // The cell is set first because the grid already shows the typed number when it reports it;
    // the refusal therefore has to put 20.0 back. -100 lies within the range of -10000 to 10000,
    // so this refusal is separate from the range check.
    page.lbVR->CellValue(0, 2, -100.0);
    page.lbVR_CellNumberTyped(0, 2, "-100");
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(FileBytes("VATRates.json"), before);
    EXPECT_EQ(page.lbVR->CellValueAsString(0, 2), "20.0 ");   // what is stored
}

TEST_F(VATEditor, ARejectedFileIsNeitherShownNorWritten)
{
    WriteControlFile("VATRates.json", kRates, false);
    const QByteArray before = FileBytes("VATRates.json");
    ccVATRates page;
    page.Update();
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(page.lbVR->ListCount(), 0);
    EXPECT_EQ(page.puVAT->currentIndex(), -1);
    EXPECT_FALSE(page.btnPlus->isEnabled());
    // Disabling the button stops a user but not a direct call, so each handler must itself decline
    // to write. The message count stays at one, so these calls add no second report.
    page.btnPlus_Action();
    page.lbVR_CellTextChanged(0, 0, "x");
    page.puVAT_Change();
    EXPECT_EQ(page.lbVR->ListCount(), 0);
    EXPECT_EQ(FileBytes("VATRates.json"), before);
    EXPECT_EQ(dialogs->messages.size(), 1);
}

TEST_F(VATEditor, ValuesOfTheWrongTypeAreReportedOnceAndNeverWrittenOver)
{
    // rows is what the list shows although the file is refused: one row for each element of Rates,
    // even for an element that is no object, and none where Rates is not a list.
    struct Case { const char* name; QByteArray body; QString message; int rows; };
    // The messages quote the value as it stands in the file. For 1e300 and -1e400 this matters:
    // the first would be a long row of digits if written out, and the second has no finite double
    // to print from.
    const Case cases[] = {
        {"a percentage in words", R"({"VATAccount": "VAT", "Rates": [
            {"RateDesc": "S", "Display": "Standard", "Percentage": "five"},
            {"RateDesc": "Z", "Display": "Zero", "Percentage": 0}]})",
         "VATRates.json: Percentage \"five\" is not a number from -10000 to 10000.", 2},
        {"a percentage past any rate", R"({"VATAccount": "VAT", "Rates": [
            {"RateDesc": "S", "Display": "Standard", "Percentage": 1e300}]})",
         "VATRates.json: Percentage 1e300 is not a number from -10000 to 10000.", 1},
        {"a percentage no double holds", R"({"VATAccount": "VAT", "Rates": [
            {"RateDesc": "S", "Display": "Standard", "Percentage": 20},
            {"RateDesc": "H", "Display": "Huge", "Percentage": -1e400}]})",
         "VATRates.json: Percentage -1e400 is not a number from -10000 to 10000.", 2},
        {"a percentage finer than six decimals", R"({"VATAccount": "VAT", "Rates": [
            {"RateDesc": "S", "Display": "Standard", "Percentage": 17.55555555}]})",
         "VATRates.json: Percentage 17.55555555 is not a number of six decimals at most.", 1},
        {"rates that are no list", R"({"VATAccount": "VAT", "Rates": {"RateDesc": "S", "Percentage": 20}})",
         "VATRates.json: Rates {\"RateDesc\":\"S\",\"Percentage\":20} is not a list.", 0},
        {"a rate that is no object", R"({"VATAccount": "VAT", "Rates": [20]})",
         "VATRates.json: Rates 20 is not a list of rates.", 1},
        {"an account that is no text", R"({"VATAccount": 7, "Rates": []})", "VATRates.json: VATAccount 7 is not a text.", 0},
        {"a reference that is no text", R"({"VATAccount": "VAT", "Rates": [{"RateDesc": ["S"], "Percentage": 20}]})",
         "VATRates.json: RateDesc [\"S\"] is not a text.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteControlFile("VATRates.json", c.body);
        const QByteArray before = FileBytes("VATRates.json");
        // The recorder is shared by all cases, so it is emptied for each one. The page is new each
        // time too, since the report is expected once per page and file.
        dialogs->messages.clear();
        ccVATRates page;
        page.Update();
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        EXPECT_EQ(page.lbVR->ListCount(), c.rows);
        // The element type is spelt out because the members are pointers to different widget
        // classes, from which a braced list cannot deduce a common type.
        for (QWidget* control : std::initializer_list<QWidget*>{page.puVAT, page.lbVR, page.btnPlus, page.btnMinus})
            EXPECT_FALSE(control->isEnabled());

        // Every button and choice of the page, pressed anyway.
        page.Update();
        // Choosing the first entry again still raises activated, so the page's change handler runs
        // even where the index does not move. This needs the pop-up to be filled although the file
        // was refused.
        Choose(page.puVAT, page.puVAT->itemText(0));
        page.btnPlus_Action();
        page.lbVR->SetListIndex(0);
        page.btnMinus_Action();
        page.Update();
        EXPECT_EQ(FileBytes("VATRates.json"), before);
        // Reported once; minus on a page without rows has nothing selected and says so.
        const QStringList expected =
            c.rows == 0 ? QStringList{c.message, ccVATRates::kNoRateSelected} : QStringList{c.message};
        EXPECT_EQ(dialogs->messages, expected);
    }

    // A damaged rate is unknown to the daybooks, never a rate of 0 %; the others stand.
    WriteControlFile("VATRates.json", cases[0].body);
    // The page refuses the whole file, but the loader takes what it can: the rate S, whose
    // percentage is "five", is dropped, while Z and the VAT account are kept.
    Common::loadVATRates();
    EXPECT_FALSE(Common::VATRateKnown("S"));
    EXPECT_TRUE(Common::VATRateKnown("Z"));
    EXPECT_EQ(Common::VATAccount, "VAT");
}

// A rate typed in the list is judged on its text, as the rates of the file are: with more than
// six decimals, or beyond 10,000 % either way, it is answered at once and the stored rate shows
// again; six decimals are stored as typed.
TEST_F(VATEditor, ARateTypedIsKeptToSixDecimalsWithinTenThousandPercent)
{
    WriteControlFile("VATRates.json", kRates);
    ccVATRates page;
    // TypeInCell sends real mouse and key events, so the page must be shown, and large enough for
    // the percentage cell of the first row to be clicked.
    page.resize(page.minimumSizeHint().expandedTo(QSize(500, 300)));
    page.Update();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QByteArray before = FileBytes("VATRates.json");
    struct Case { const char* typed; QString message; };
    // 17.5555550001 rounds to 17.555555 at six decimals, so a check on a rounded number would let
    // it through. -10000.000001 has exactly six decimals and is out of range by one millionth, so
    // the range alone refuses it.
    const Case cases[] = {
        {"17.55555555", "The VAT rate 17.55555555 has more than six decimals; VAT rates are kept to six."},
        {"17.5555550001", "The VAT rate 17.5555550001 has more than six decimals; VAT rates are kept to six."},
        {"20000", "The VAT rate 20000 is not from -10,000 to 10,000; VAT rates are kept within that range."},
        {"-10000.000001", "The VAT rate -10000.000001 is not from -10,000 to 10,000; VAT rates are kept within that range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->messages.clear();
        TypeInCell(*page.lbVR, 0, 2, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        EXPECT_EQ(FileBytes("VATRates.json"), before);
        EXPECT_EQ(page.lbVR->CellValueAsString(0, 2), "20.0 ");
    }
    dialogs->messages.clear();
    TypeInCell(*page.lbVR, 0, 2, "17.555555");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    // The text is checked as well as the number, since several spellings parse to the same double.
    // The line end straight after the last digit rules out further digits.
    EXPECT_TRUE(FileBytes("VATRates.json").contains("\"Percentage\": 17.555555\n"));
    EXPECT_EQ(Rates().at(0).toObject().value("Percentage").toDouble(), 17.555555);
}

// Builds on the VAT fixture so that one test can work on both control files. PANDL and SALES, of
// types E and R, are the accounts behind the two entries expected in the profit and loss pop-up.
class YearStartEditor : public VATEditor
{
protected:
    void SetUp() override
    {
        VATEditor::SetUp();
        AddAccount("ACCRUED", "Accrued P&L", "L");
        AddAccount("PANDL", "Profit and loss", "E");
        AddAccount("SALES", "Sales", "R");
    }
    // Writes the numbers as given, without clamping. The accrued account is in lower case, so
    // finding ACCRUED again depends on matching without regard to case.
    void WriteYear(int month, int day)
    {
        WriteControlFile("YearStart.json", QStringLiteral(R"({"AccruedPLAccount": "accrued", "PandLAccount": "PANDL",
            "StartMonth": %1, "StartDay": %2})").arg(month).arg(day).toUtf8());
    }
    std::pair<int, int> FileMonthDay()
    {
        // toInt gives 0 for a member that is missing or not a whole number, and 0 matches none of
        // the expected months or days.
        const QJsonObject body = Body("YearStart.json");
        return {body.value("StartMonth").toInt(), body.value("StartDay").toInt()};
    }
};

TEST_F(YearStartEditor, MonthChangesOnTheFifteenthOfJune)
{
    // month and day are what the file holds and shown is the latest such date up to today, 15 June
    // 2018: 1 July is still to come this year, so it gives 2017-07-01. chosen is the month then
    // picked, written the pair expected in the file and now the resulting start. Picking 9 with
    // day 6 gives 2017-09-06, while picking 4 with day 31 stores 30.
    struct Case { int month, day; const char* shown; int chosen; std::pair<int, int> written; QDate now; };
    const Case cases[] = {
        {7, 1, "2017-07-01", 1, {1, 1}, QDate(2018, 1, 1)},
        {4, 6, "2018-04-06", 9, {9, 6}, QDate(2017, 9, 6)},
        {1, 31, "2018-01-31", 4, {4, 30}, QDate(2018, 4, 30)},   // the day is clamped to the month
        {6, 15, "2018-06-15", 6, {6, 15}, QDate(2018, 6, 15)},   // a start on today is current
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        WriteYear(c.month, c.day);
        ccYearStart page;
        const QByteArray before = FileBytes("YearStart.json");
        page.Update();
        EXPECT_EQ(FileBytes("YearStart.json"), before);   // showing writes nothing
        EXPECT_EQ(page.lblCurr->text(), c.shown);
        EXPECT_EQ(page.puSM->currentText(), QString::number(c.month));
        EXPECT_EQ(page.puSD->currentText(), QString::number(c.day));
        EXPECT_EQ(page.puAPL->currentText(), "ACCRUED");
        EXPECT_EQ(page.puPLY->currentText(), "PANDL");
        EXPECT_EQ(page.puPLY->count(), 2);

        // One choice must reach four places together: the file, Common::YearStart, the label and
        // the day pop-up, which follows when the day is clamped. The VAT editor differs here, as
        // its choices leave Common alone.
        Choose(page.puSM, QString::number(c.chosen));
        EXPECT_EQ(FileMonthDay(), c.written);
        EXPECT_EQ(Common::YearStart, c.now);
        EXPECT_EQ(page.lblCurr->text(), c.now.toString(Qt::ISODate));   // the start the program uses
        EXPECT_EQ(page.puSD->currentText(), QString::number(c.written.second));

        // A reload from the file must arrive at the same start as the choice did, or the label
        // would change merely by showing the page again.
        page.Update();
        EXPECT_EQ(page.lblCurr->text(), c.now.toString(Qt::ISODate));
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_F(YearStartEditor, DayAndAccountChoicesReachTheProgramAtOnce)
{
    WriteYear(4, 1);
    ccYearStart page;
    page.Update();
    // The day pop-up offers 31 whatever the month, so the clamp to 30 happens on the choice and is
    // then shown back in the pop-up.
    Choose(page.puSD, "31");   // April has 30 days
    EXPECT_EQ(FileMonthDay(), std::make_pair(4, 30));
    EXPECT_EQ(page.puSD->currentText(), "30");
    EXPECT_EQ(page.lblCurr->text(), "2018-04-30");

    Choose(page.puAPL, "ZED");
    EXPECT_EQ(Body("YearStart.json").value("AccruedPLAccount").toString(), "ZED");
    EXPECT_EQ(Common::AccruedProfitLossAccount, "ZED");
    Choose(page.puPLY, "SALES");
    EXPECT_EQ(Body("YearStart.json").value("PandLAccount").toString(), "SALES");
    EXPECT_EQ(Common::ProfitLossAccount, "SALES");
    // Changing an account must leave the other members of the file alone: month, day and the start
    // derived from them are as they were.
    EXPECT_EQ(page.lblCurr->text(), "2018-04-30");
    EXPECT_EQ(FileMonthDay(), std::make_pair(4, 30));
}

// Account ids from the book show in the year-start and VAT pop-ups as the lists show them, on
// one line with a line end, a direction override and a zero-width blank escaped; a choice writes
// the id as the book holds it.
TEST_F(YearStartEditor, IdsShowEscapedInThePopUpsAndAChoiceWritesThemAsTheBookHoldsThem)
{
    const QString odd = QStringLiteral("ODD\nLINE\u202E");
    const QString income = QStringLiteral("INCOME\u200B");
    // The type decides which pop-up offers an account: the L account is looked for under accrued
    // profit and loss and under VAT, the R account under profit and loss.
    AddAccount(odd, "Odd", "L");
    AddAccount(income, "Income", "R");
    WriteYear(4, 1);
    WriteControlFile("VATRates.json", kRates);
    ccYearStart year;
    year.Update();
    ccVATRates vat;
    vat.Update();
    struct Case
    {
        const char* where;
        QComboBox* popup;
        QString id;
        const char* shown;
        // A function and not a value, because the table is built before any choice is made and the
        // file has to be read after it.
        std::function<QString()> written;
    };
    const Case cases[] = {
        {"accrued profit and loss", year.puAPL, odd, R"(ODD\nLINE\u202e)",
         [this] { return Body("YearStart.json").value("AccruedPLAccount").toString(); }},
        {"profit and loss", year.puPLY, income, R"(INCOME\u200b)",
         [this] { return Body("YearStart.json").value("PandLAccount").toString(); }},
        {"VAT account", vat.puVAT, odd, R"(ODD\nLINE\u202e)",
         [this] { return Body("VATRates.json").value("VATAccount").toString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The entry is found by its data, which holds the id itself, since its text is the escaped
        // form. For the first case the text has a backslash and an n where the id has a line end.
        const int i = c.popup->findData(c.id);
        ASSERT_GE(i, 0);
        EXPECT_EQ(c.popup->itemText(i), QString::fromUtf8(c.shown));
        c.popup->setCurrentIndex(i);
        emit c.popup->activated(i);
        // A page that wrote the visible text would store the escapes, and the id would no longer
        // match an account.
        EXPECT_EQ(c.written(), c.id);
    }
    EXPECT_EQ(Common::AccruedProfitLossAccount, odd);
    EXPECT_EQ(Common::ProfitLossAccount, income);
    // Shown again from the files, each pop-up chooses the id it wrote.
    year.Update();
    vat.Update();
    EXPECT_EQ(year.puAPL->currentData().toString(), odd);
    EXPECT_EQ(year.puPLY->currentData().toString(), income);
    EXPECT_EQ(vat.puVAT->currentData().toString(), odd);
}

TEST_F(YearStartEditor, ARejectedFileIsNeverWritten)
{
    // The month and day are valid, so the file is refused for its notice alone.
    WriteControlFile("YearStart.json", R"({"StartMonth": 7, "StartDay": 1})", false);
    const QByteArray before = FileBytes("YearStart.json");
    ccYearStart page;
    page.Update();
    EXPECT_EQ(dialogs->messages.size(), 1);
    for (QComboBox* popup : {page.puAPL, page.puPLY, page.puSM, page.puSD})
        EXPECT_FALSE(popup->isEnabled());
    // The pop-ups are disabled, yet their handlers are called directly; each has to leave the file
    // alone and stay silent.
    page.puSM_Change();
    page.puSD_Change();
    page.puAPL_Change();
    EXPECT_EQ(FileBytes("YearStart.json"), before);
    EXPECT_EQ(dialogs->messages.size(), 1);
}

TEST_F(YearStartEditor, MonthsAndDaysOfTheWrongTypeOrRangeAreReportedOnceAndNeverWrittenOver)
{
    struct Case { const char* name; QByteArray body; QString message; };
    // Each body has a single bad value, so the message can name only that one. 13 and 32 are one
    // past their ranges, 6.5 is within the range but not whole, and 9223372036854775808 is one
    // more than a signed 64-bit integer holds, so it must be quoted in full and not wrapped.
    const Case cases[] = {
        {"a month in words", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": "seven", "StartDay": 1})",
         "YearStart.json: StartMonth \"seven\" is not a month from 1 to 12."},
        {"month 13", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": 13, "StartDay": 1})",
         "YearStart.json: StartMonth 13 is not a month from 1 to 12."},
        {"month -3", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": -3, "StartDay": 1})",
         "YearStart.json: StartMonth -3 is not a month from 1 to 12."},
        {"month 2^63", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": 9223372036854775808, "StartDay": 1})",
         "YearStart.json: StartMonth 9223372036854775808 is not a month from 1 to 12."},
        {"day 32", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": 4, "StartDay": 32})",
         "YearStart.json: StartDay 32 is not a day from 1 to 31."},
        {"day 6.5", R"({"AccruedPLAccount": "ACCRUED", "PandLAccount": "PANDL", "StartMonth": 4, "StartDay": 6.5})",
         "YearStart.json: StartDay 6.5 is not a day from 1 to 31."},
        {"an account that is no text", R"({"AccruedPLAccount": false, "PandLAccount": "PANDL", "StartMonth": 4, "StartDay": 6})",
         "YearStart.json: AccruedPLAccount false is not a text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteControlFile("YearStart.json", c.body);
        const QByteArray before = FileBytes("YearStart.json");
        dialogs->messages.clear();
        ccYearStart page;
        page.Update();
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        for (QComboBox* popup : {page.puAPL, page.puPLY, page.puSM, page.puSD})
            EXPECT_FALSE(popup->isEnabled());
        // The index is moved before the handler is called, so that it runs as it would after a
        // user's choice; the file must still keep its bad value.
        page.puSM->setCurrentIndex(2);
        page.puSM_Change();
        page.puSD->setCurrentIndex(2);
        page.puSD_Change();
        page.puAPL_Change();
        page.puPLY_Change();
        page.Update();
        EXPECT_EQ(FileBytes("YearStart.json"), before);
        EXPECT_EQ(dialogs->messages, QStringList{c.message}) << "reported once";
    }
}

// Each control file of the JSON folder: its bytes and the time it was last written.
QStringList ControlFiles()
{
    QStringList files;
    // Sorted by name, so that lists taken at different times can be compared entry by entry.
    for (const QFileInfo& file : QDir(Common::folderJSON).entryInfoList(QDir::Files, QDir::Name)) {
        QFile read(file.filePath());
        EXPECT_TRUE(read.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // The time of writing shows up a rewrite that leaves the bytes the same. Base64 keeps the
        // content on one line of plain text for the failure message.
        files << file.fileName() + " " + file.lastModified().toString(Qt::ISODateWithMs) + " "
                     + QString::fromLatin1(read.readAll().toBase64());
    }
    return files;
}

// The page laid out one way and the other: a drag while the year start stands below the rates
// is a height, kept for the run below the rates and never the rates' width beside the year
// start, nor what the preferences keep; a drag beside is both. No relayout writes a file.
TEST_F(YearStartEditor, ADragBelowTheRatesIsNeverTheirPlaceBesideAndNoRelayoutWritesAFile)
{
    WriteControlFile("VATRates.json", kRates);
    WriteYear(4, 6);
    // Set before any page is built, so that the splitter finds it as the stored place. 340 also
    // serves as a marker: a later change of this preference shows that something was saved.
    Common::Prefs->SetIntegerValue("Splitters", "OtherJSON", 340);
    const QStringList files = ControlFiles();
    ASSERT_EQ(files.size(), 2);
    // The page on a page panel of its own, as the work area shows it: scrolled where too small.
    struct Shown
    {
        QStackedWidget pages;
        ccOtherJSON* page = new ccOtherJSON;
        // Initialised from page, so it must stay declared after it.
        kvaSplitter* splitter = page->WindowSplitter1;
        Qt::Orientation Resize(int width)
        {
            pages.resize(width, 900);
            // Lets the layout react to the new size before the orientation is read; without it the
            // answer could be that of the old width.
            QApplication::processEvents();
            return splitter->orientation();
        }
    };
    auto open = [](Shown& shown) {
        StackPage::Add(&shown.pages, shown.page, 10);
        shown.pages.resize(1000, 900);
        shown.page->Update();
        shown.pages.show();
        return QTest::qWaitForWindowExposed(&shown.pages);
    };

    // Kept outside the block so that the second window can be compared with the first. The block
    // closes and destroys the first window before the other is opened from the same preferences.
    int beside = 0;
    {
        Shown shown;
        ASSERT_TRUE(open(shown));
        kvaSplitter* splitter = shown.splitter;
        ASSERT_EQ(splitter->orientation(), Qt::Horizontal);
        beside = splitter->Position();
        // The stored 340 is a lower bound here, not an exact place: the page may give the rates
        // more room.
        EXPECT_GE(beside, 340);

        ASSERT_EQ(shown.Resize(420), Qt::Vertical);
        // The fitted height is noted first because DragDivider moves by a distance: 200 further
        // down must give fittedBelow + 200.
        const int fittedBelow = splitter->Position();
        WidgetPlacing::DragDivider(splitter, 200);
        const int below = splitter->Position();
        ASSERT_EQ(below, fittedBelow + 200);
        shown.page->Update();
        EXPECT_EQ(splitter->Position(), below) << "refilled";
        // One pixel more keeps the vertical layout but forces another one, which must not fit the
        // divider afresh over the user's drag.
        ASSERT_EQ(shown.Resize(421), Qt::Vertical);
        EXPECT_EQ(splitter->Position(), below) << "a pixel wider";

        // Each orientation has its own place: widening brings back the width from before the drag,
        // and narrowing again brings back the dragged height.
        ASSERT_EQ(shown.Resize(1000), Qt::Horizontal);
        EXPECT_EQ(splitter->Position(), beside) << "widened again";
        shown.page->Update();
        EXPECT_EQ(splitter->Position(), beside) << "widened again and refilled";
        ASSERT_EQ(shown.Resize(420), Qt::Vertical);
        EXPECT_EQ(splitter->Position(), below) << "narrowed again";
        shown.pages.close();
        // Still the 340 set at the start: neither the dragged height nor the fitted width, which
        // may be larger, was saved on the way or on closing.
        EXPECT_EQ(Common::Prefs->IntegerValue("Splitters", "OtherJSON", 0), 340);
        EXPECT_EQ(ControlFiles(), files);
    }

    // A drag beside the year start is the user's place there, as far as the room holds it.
    Shown shown;
    ASSERT_TRUE(open(shown));
    kvaSplitter* splitter = shown.splitter;
    // The new window opens where the first one did, so the drag below left nothing behind.
    ASSERT_EQ(splitter->Position(), beside);
    WidgetPlacing::DragDivider(splitter, 60);
    const int dragged = splitter->Position();
    ASSERT_EQ(dragged, beside + 60);
    // A trip through the vertical layout and back, then a refill, must return to the dragged width
    // and not to the one first fitted.
    ASSERT_EQ(shown.Resize(420), Qt::Vertical);
    ASSERT_EQ(shown.Resize(1000), Qt::Horizontal);
    EXPECT_EQ(splitter->Position(), dragged);
    shown.page->Update();
    EXPECT_EQ(splitter->Position(), dragged);
    shown.pages.close();
    // This time the preference has changed, from 340 to the dragged width, because the drag was
    // made beside the year start.
    EXPECT_EQ(Common::Prefs->IntegerValue("Splitters", "OtherJSON", 0), dragged);
    EXPECT_EQ(ControlFiles(), files);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_F(VATEditor, ReferencesAndPercentagesShowWholeAtThePageSize)
{
    // Long references test the first column, and the first description is long enough to compete
    // with it for room.
    WriteControlFile("VATRates.json", R"({"VATAccount": "vat", "Rates": [
        {"RateDesc": "STANDARDRATED", "Display": "Standard rate on goods and services supplied in the country",
         "Percentage": 20},
        {"RateDesc": "REDUCEDDOMESTICFUEL", "Display": "Reduced rate for domestic fuel and power", "Percentage": 5},
        {"RateDesc": "Z", "Display": "Zero", "Percentage": 0}]})");
    ccVATRates page;
    page.Update();
    ASSERT_EQ(page.lbVR->ListCount(), 3);
    // Shown without a resize, since the widths are to be judged at the size the page takes by
    // itself.
    page.show();   // its own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Columns 0 and 2 are the reference and the percentage. The description in column 1 is left
    // out, so it may be cut short.
    ExpectColumnsFit("VAT rates", page.lbVR, {0, 2});
    SaveListShot(&page, "maintenance-vat-rates");
}

}   // namespace
