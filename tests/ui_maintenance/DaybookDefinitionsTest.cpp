// The daybook definition list and the definition editor on real folders.
#include "MaintBook.h"

#include "support/ListFitCheck.h"

#include "core/Common.h"
#include "controls/list/TypedListGrid.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookFolder.h"
#include "core/JSONIn.h"
#include "posting/DayBookInOut.h"
#include "posting/TypedPercentage.h"
#include "ui/daybooks/wAddExpensesTransaction.h"
#include "ui/daybooks/wAddSalesTransaction.h"
#include "ui/maintenance/ccJSONTab.h"
#include "ui/maintenance/wDaybook.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs the definition list and the definition editor against real files in an expenses and a sales
// folder. Tests write JSON definitions or type them into the sheet, call the handlers, and then
// compare the files on disk, the name lists Common::EDBJson and Common::SDBJson, and the messages
// told. The folders, VAT rates and name lists are static members of Common, and the editor is one
// shared sheet, so both outlive a test unless they are reset. The base set-up therefore has to run
// first, and the clean-up empties what was set here before it hands over to the base.
class Definitions : public MaintBook
{
protected:
    // The two folders are placed below Common::folderJSON, so that path must be set before they
    // are derived, and the accounts need an open book. Both are why the base set-up comes first.
    void SetUp() override
    {
        MaintBook::SetUp();
        Common::folderExpensesDayBook = QDir(Common::folderJSON).filePath("ExpensesDayBook");
        Common::folderSalesDayBook = QDir(Common::folderJSON).filePath("SalesDayBook");
        ASSERT_TRUE(QDir().mkpath(Common::folderExpensesDayBook));
        ASSERT_TRUE(QDir().mkpath(Common::folderSalesDayBook));
        struct_vat standard;
        standard.Desc = "STD";
        standard.display = "Standard 20%";
        standard.percentage = 20;
        struct_vat zero;
        zero.Desc = "ZERO";
        zero.display = "Zero";
        // Two rates are enough to tell the bases apart: the lists show "STD" as S and "ZERO" as Z,
        // while the pop-up shows the display texts.
        Common::VATRates = {standard, zero};
        AddAccount("RENT", "Rent", "E");
        AddAccount("RATES", "Rates", "E");
    }
    // Clears the static members changed by the tests, so that no rate, folder or name leaks into
    // the next one.
    void TearDown() override
    {
        Common::folderExpensesDayBook.clear();
        Common::folderSalesDayBook.clear();
        Common::VATRates.clear();
        Common::EDBJson.clear();
        Common::SDBJson.clear();
        MaintBook::TearDown();
    }
    // Writes a complete definition file. postTo goes in as raw JSON and must be an array, or
    // deliberately odd content; basis and envelope are put between quotes unescaped, so they must
    // not contain quotes themselves. The envelope is the name told inside the file and need not
    // match the file's own name.
    static void WriteDefinition(const QString& folder, const QString& file, const QByteArray& postTo,
                                const QByteArray& basis = "STD", const QByteArray& envelope = "Rent")
    {
        const QByteArray text = "{\"FileInfo\": {\"FileName\": \"" + envelope + "\", \"FileType\": \"Daybook Control File\", "
                                "\"FileAuthor\": \"Aldric Software\", \"FileDate\": \"2018-01-01\", "
                                "\"Copyright\": \"Copyright Aldric Software 2018\"}, "
                                "\"Body\": {\"VATBasis\": \"" + basis + "\", \"PostTo\": " + postTo + "}}";
        QFile out(QDir(folder).filePath(file));
        // A failed ASSERT leaves only this helper, not the test that called it. On success the
        // file is closed when the helper returns, so a reader sees the whole text.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
    // Gives an empty object both for a file that cannot be opened and for text that is not a JSON
    // object, so a test can read "nothing was saved" from the result.
    static QJsonObject Read(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
    }
    // Joins the first four cells of each row, the kind, file, basis and account, into one text
    // such as "Expense|rent.json|S|RENT", so a whole list is compared in one step.
    static QStringList Rows(const ccJSONTab& page)
    {
        QStringList rows;
        for (int row = 0; row < page.lbD->ListCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << page.lbD->CellValueAsString(row, column);
            rows << cells.join('|');
        }
        return rows;
    }
    // The folder is read from Common at each call, so the path follows when a test points the
    // folder elsewhere.
    static QString Expenses(const QString& file) { return QDir(Common::folderExpensesDayBook).filePath(file); }
    static QString Sales(const QString& file) { return QDir(Common::folderSalesDayBook).filePath(file); }
};

const QByteArray kRentPosting = R"([{"AccountID": "RENT", "Percentage": 100}])";

TEST_F(Definitions, TheListShowsTheDefinitionFilesOfBothFolders)
{
    // "skel" is left out in any letter case and "rent.json.bak" for its suffix, while
    // "oldskel.json" stays. Where file names ignore case, SKEL.JSON and skel.json are one file and
    // the expected rows are the same.
    for (const char* file : {"SKEL.JSON", "oldskel.json", "rent.json", "rent.json.bak", "skel.json"})
        WriteDefinition(Common::folderExpensesDayBook, file, kRentPosting);
    // No postings and no basis: the file is still listed, with its last two cells empty.
    WriteDefinition(Common::folderExpensesDayBook, "empty.json", "[]", "");
    QFile other(Expenses("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    WriteDefinition(Common::folderSalesDayBook, "rent.json", R"([{"AccountID": "SALES", "Percentage": 100}])", "ZERO");

    ccJSONTab page;
    page.Update();
    // Expenses come before sales, each group by file name. The last cell is the account posted to.
    EXPECT_EQ(Rows(page), QStringList({"Expense|empty.json||", "Expense|oldskel.json|S|RENT", "Expense|rent.json|S|RENT",
                                       "Sales|rent.json|Z|SALES"}));
    ASSERT_EQ(page.intDB.size(), 4);
    // The entries of intDB run parallel to the rows, so index 3 is the sales file in the last row.
    EXPECT_EQ(page.intDB.at(3).dbook, "Sales");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// The list page and the entry sheets must agree on what counts as a definition. The same files go
// into both folders, and the rows are compared first with a fixed list and then with what the
// pop-ups offer.
TEST_F(Definitions, TheListHoldsExactlyWhatTheEntrySheetsOffer)
{
    // Hidden files, other suffixes and the seed are no definitions; a name that merely ends in "skel" is one.
    for (const char* file : {".hidden.json", "a.jsonx", "notes.json.bak", "myskel.json", "skel.json", "Rent.JSON",
                             "x..y.json", "b.json"}) {
        WriteDefinition(Common::folderExpensesDayBook, file, kRentPosting);
        WriteDefinition(Common::folderSalesDayBook, file, kRentPosting);
    }
    // A folder may carry the suffix too; it must not be taken for a definition.
    ASSERT_TRUE(QDir(Common::folderExpensesDayBook).mkdir("folder.json"));
    Common::loadEDBJSON();
    Common::loadSDBJSON();
    ccJSONTab page;
    page.Update();
    QStringList expenses;
    QStringList sales;
    for (int row = 0; row < page.lbD->ListCount(); ++row) {
        // The name comes from the row's full path, because the cell may show it shortened.
        // Dropping five characters removes ".json" and ".JSON" alike.
        const QString file = QFileInfo(page.RowFile(row)).fileName();
        (page.lbD->CellValueAsString(row, 0) == "Expense" ? expenses : sales) << file.chopped(5);
    }
    // Sorted without regard to case; by character codes "Rent" would stand first. "x..y.json" is
    // missing although its suffix fits.
    const QStringList definitions{"b", "myskel", "Rent"};
    EXPECT_EQ(expenses, definitions);
    EXPECT_EQ(sales, definitions);

    // The names the entry sheets' pop-ups offer, as a user opens them.
    const auto offered = [](wAddDaybookEntry& sheet) {
        // Takes the common base class, so one helper serves both sheets. Update() has to run
        // first, as it fills the pop-up.
        sheet.Update();
        QStringList names;
        for (int i = 0; i < sheet.puJSON()->count(); ++i)
            names << sheet.puJSON()->itemText(i);
        return names;
    };
    wAddExpensesTransaction expensesSheet;
    wAddSalesTransaction salesSheet;
    EXPECT_EQ(offered(expensesSheet), expenses);
    EXPECT_EQ(offered(salesSheet), sales);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

TEST_F(Definitions, MinusDeletesTheRowsOwnFileAndReloadsTheNameLists)
{
    WriteDefinition(Common::folderExpensesDayBook, "rent.json", kRentPosting);
    WriteDefinition(Common::folderSalesDayBook, "rent.json", kRentPosting);
    // With its suffix the name has 125 characters, more than the 100 the list shows, so deleting
    // by the cell's text would look for a file that does not exist.
    const QString longName = QString(120, 'a') + ".json";
    WriteDefinition(Common::folderSalesDayBook, longName, kRentPosting);
    // The name lists are loaded before anything is deleted, so that a later change in them proves
    // the page reloaded them.
    Common::loadEDBJSON();
    Common::loadSDBJSON();
    ASSERT_TRUE(Common::SDBJson.contains("rent"));
    ccJSONTab page;
    page.Update();
    ASSERT_EQ(page.lbD->ListCount(), 3);
    EXPECT_EQ(page.lbD->CellValueAsString(1, 1), QString(100, 'a'));   // cut for the list

    page.lbD->SetListIndex(-1);
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"No Basis selected.\n\nNo file will be deleted."});

    dialogs->messages.clear();
    // Rows are the expenses rent.json, the long sales name and the sales rent.json. Both folders
    // hold a rent.json, so the row's folder has to decide which one goes.
    page.lbD->SetListIndex(2);   // the sales rent.json: the expenses file stays
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"File rent.json deleted."});
    EXPECT_FALSE(QFile::exists(Sales("rent.json")));
    EXPECT_TRUE(QFile::exists(Expenses("rent.json")));
    EXPECT_FALSE(Common::SDBJson.contains("rent"));
    EXPECT_TRUE(Common::EDBJson.contains("rent"));
    ASSERT_EQ(page.lbD->ListCount(), 2);

    dialogs->messages.clear();
    page.lbD->SetListIndex(1);   // the long name, deleted by its full name
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"File " + longName + " deleted."});
    EXPECT_FALSE(QFile::exists(Sales(longName)));

    // A name with a direction override is told as written: the override shown, not obeyed.
    const QString oddName = QString("rent") + QChar(0x202E) + "shop.json";
    WriteDefinition(Common::folderSalesDayBook, oddName, kRentPosting);
    page.Update();
    ASSERT_EQ(page.lbD->ListCount(), 2);
    dialogs->messages.clear();
    page.lbD->SetListIndex(1);
    page.btnMinus_Action();
    // The expected text holds a backslash, "u202e" and so on as plain characters, not the override
    // itself.
    EXPECT_EQ(dialogs->messages, QStringList{"File rent\\u202eshop.json deleted."});
    EXPECT_FALSE(QFile::exists(Sales(oddName)));

    // A file gone since the list was built.
    ASSERT_EQ(page.lbD->ListCount(), 1);
    // Removed behind the page's back, so the list still shows the row when "-" is pressed.
    ASSERT_TRUE(QFile::remove(Expenses("rent.json")));
    dialogs->messages.clear();
    page.lbD->SetListIndex(0);
    page.btnMinus_Action();
    EXPECT_EQ(dialogs->messages, QStringList{"File does not exist.\n\nrent.json"});
    // The name list is reloaded even though there was nothing to delete, so the vanished name is
    // no longer offered.
    EXPECT_FALSE(Common::EDBJson.contains("rent"));
}

// Adds what the editor tests need: ways to fill the shared sheet, and a timer that acts on it
// while it is open modally.
class Editor : public Definitions
{
protected:
    // Owned by the fixture, so a timer still running is destroyed with it and cannot call into a
    // finished test.
    QTimer m_sheetShown;
    // Kept here because the action runs later from the event loop, when the call that set it has
    // returned.
    std::function<void(wDaybook*)> m_act;

    // The sheet goes before the base clean-up, while the folders and rates it works with still
    // exist. Deleting is harmless when no sheet is left, since the pointer is then null.
    void TearDown() override
    {
        delete wDaybook::Existing();
        Definitions::TearDown();
    }
    // A new definition with these shares, named as typed.
    wDaybook* NewDefinition(const QString& typedName, const std::vector<double>& shares, const QString& kind = "E")
    {
        // Gives the one shared sheet. Tests that make several definitions delete it between them,
        // so that each starts with no rows left from the last.
        wDaybook* sheet = wDaybook::Instance();
        sheet->Prepare(nullptr, kind);
        sheet->txtFileName->setText(typedName);
        // Each "+" appends a row, so row i exists by the time its share is typed into column 1.
        // The number is written with six decimals, 12.345 as "12.345000", which is the finest the
        // sheet accepts.
        for (size_t i = 0; i < shares.size(); ++i) {
            sheet->btnPlus_Action();
            sheet->lbA_CellNumberTyped(int(i), 1, QString::number(shares[i], 'f', 6));
        }
        return sheet;
    }
    // A new expenses definition of this name, each share typed in a row of its own.
    wDaybook* TypedDefinition(const QString& name, const std::vector<const char*>& typed)
    {
        // Unlike NewDefinition, this passes the text on untouched, so grouping commas, parentheses
        // and a seventh decimal reach the sheet as typed.
        wDaybook* sheet = wDaybook::Instance();
        sheet->Prepare(nullptr, "E");
        sheet->txtFileName->setText(name);
        for (size_t i = 0; i < typed.size(); ++i) {
            sheet->btnPlus_Action();
            sheet->lbA_CellNumberTyped(int(i), 1, QString::fromUtf8(typed[i]));
        }
        return sheet;
    }
    // Runs on the sheet once it shows modally, as the user would act on it; nothing when none shows.
    void OnTheSheet(std::function<void(wDaybook*)> act)
    {
        m_act = std::move(act);
        m_sheetShown.setSingleShot(true);
        // Drops the connection from an earlier call; otherwise the timer would run its handler
        // twice for one sheet.
        m_sheetShown.disconnect();
        QObject::connect(&m_sheetShown, &QTimer::timeout, [this] {
            wDaybook* sheet = wDaybook::Existing();
            // The sheet may exist before it is on screen. In that case the timer tries again after
            // 5 ms; with no sheet at all it stops, and the action does not run.
            if (sheet && !sheet->isVisible())
                m_sheetShown.start(5);
            else if (sheet)
                m_act(sheet);
        });
        // Fires as soon as events are next processed, which is inside the sheet's own modal loop.
        // It therefore has to be started before the call that opens the sheet.
        m_sheetShown.start(0);
    }
    // An unreadable or missing file gives empty bytes, which differ from those of any file the
    // tests wrote.
    static QByteArray Bytes(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Keeps the order of the file. A share that is missing or not a number counts as 0, and an
    // empty root gives no shares at all, which is how a refused save is recognised.
    static std::vector<double> Percentages(const QJsonObject& root)
    {
        std::vector<double> out;
        for (const auto& share : root.value("Body").toObject().value("PostTo").toArray())
            out.push_back(share.toObject().value("Percentage").toDouble());
        return out;
    }
};

TEST_F(Editor, SharesMustAddUpToExactlyOneHundred)
{
    struct Case { std::vector<double> shares; bool balanced; };
    // Negative shares are allowed as long as the sum fits: 120 and -20 make 100. Three times 33.34
    // makes 100.02 and is refused, and a definition without rows sums to 0.
    const Case cases[] = {
        {{60, 40}, true},
        {{33.33, 33.33, 33.34}, true},
        {{33.34, 33.34, 33.34}, false},
        {{120, -20}, true},
        {{100}, true},
        {{}, false},
        // Added as the decimals they are written with, not as binary fractions.
        {{12.345, 87.655}, true},
        {{100.004}, false},
        {{99.996}, false},
        {{0.000001, 99.999999}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shares.size());
        dialogs->messages.clear();
        // A file left by the case before would look like a successful save of this one.
        QFile::remove(Expenses("Split.json"));
        wDaybook* sheet = NewDefinition("Split", c.shares);
        sheet->btnOKCancel_OKClick();
        EXPECT_EQ(QFile::exists(Expenses("Split.json")), c.balanced);
        EXPECT_EQ(dialogs->messages, c.balanced ? QStringList() : QStringList{"Values do not balance."});
        // 120 stays 120, never 1.2; nothing at all when refused.
        EXPECT_EQ(Percentages(Read(Expenses("Split.json"))), c.balanced ? c.shares : std::vector<double>());
        delete wDaybook::Existing();
    }
}

TEST_F(Editor, TheNameIsCheckedFirstThenTheBalance)
{
    // Blank name and half a balance at once: only the name is told. The messages are not cleared
    // in between, so the later check also shows their order.
    wDaybook* sheet = NewDefinition("   ", {50});
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages, QStringList{"No file name entered"});
    sheet->txtFileName->setText("Half");
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages, QStringList({"No file name entered", "Values do not balance."}));
    EXPECT_EQ(sheet->intDB->Posting.at(0).percentage, 50.0);   // nothing divided by a refusal
    EXPECT_TRUE(QDir(Common::folderExpensesDayBook).entryList(QDir::Files).isEmpty());
}

TEST_F(Editor, OKWritesTheDefinitionIntoTheFolderOfItsKind)
{
    wDaybook* sheet = NewDefinition("  Rent  ", {100}, "S");
    EXPECT_TRUE(sheet->rbSales->isChecked());
    // A row added by "+" starts with the account "UNTITLED", passed here as the text before the
    // choice.
    sheet->lbA_CellPopUpChanged(0, 0, "RENT", "UNTITLED");
    const int standard = sheet->puVAT->findText("Standard 20%");
    sheet->puVAT->setCurrentIndex(standard);
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit sheet->puVAT->activated(standard);
    sheet->btnOKCancel_OKClick();
    const QJsonObject root = Read(Sales("Rent.json"));
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(root.value("FileInfo").toObject().value("FileName").toString(), "Rent");
    EXPECT_EQ(root.value("FileInfo").toObject().value("FileType").toString(), "Daybook Control File");
    // The file holds the rate's Desc, "STD", and not the text shown in the pop-up.
    EXPECT_EQ(root.value("Body").toObject().value("VATBasis").toString(), "STD");
    EXPECT_EQ(root.value("Body").toObject().value("PostTo").toArray().at(0).toObject().value("AccountID").toString(),
              "RENT");
    EXPECT_TRUE(QDir(Common::folderExpensesDayBook).entryList(QDir::Files).isEmpty());
    // The save also reloads the name list of its kind, so the new definition can be offered at
    // once.
    EXPECT_EQ(Common::SDBJson, QStringList{"Rent"});
    EXPECT_EQ(QDir(Common::folderSalesDayBook).entryList(QDir::Files), QStringList{"Rent.json"});
}

// A VAT rate's text from its control file shows in the pop-up as the lists show it, on one line
// with a line end and a direction override escaped; choosing it keeps the rate as written.
TEST_F(Editor, ARatesTextShowsEscapedAndItsChoiceKeepsTheRate)
{
    struct_vat odd;
    odd.Desc = "ODD";
    odd.display = QStringLiteral("Odd\nrate\u202E");
    odd.percentage = 5;
    // Added before the sheet is prepared, so that its pop-up offers the rate.
    Common::VATRates.push_back(odd);
    wDaybook* sheet = NewDefinition("Odd", {100});
    // The entry is found by its data, the rate's Desc, because its visible text is the escaped
    // form.
    const int i = sheet->puVAT->findData("ODD");
    ASSERT_GE(i, 0);
    EXPECT_EQ(sheet->puVAT->itemText(i), R"(Odd\nrate\u202e)");
    sheet->puVAT->setCurrentIndex(i);
    emit sheet->puVAT->activated(i);
    EXPECT_EQ(sheet->intDB->VATBasis, "ODD");
}

// RENT appears twice on purpose: the rows must stay separate and in order, not be merged by
// account.
TEST_F(Editor, AReadThenASaveGivesTheSameBody)
{
    WriteDefinition(Common::folderExpensesDayBook, "Shared.json",
                    R"([{"AccountID": "RENT", "Percentage": 16.1}, {"AccountID": "RATES", "Percentage": 48.2},
                        {"AccountID": "RENT", "Percentage": 35.7}])", "ZERO", "Shared");
    const QJsonObject before = Read(Expenses("Shared.json"));
    auto definition = std::make_unique<DayBookInOut>();
    definition->InFile(Expenses("Shared.json"));
    wDaybook* sheet = wDaybook::Instance();
    // The sheet takes over ownership; the local pointer is empty after this call.
    sheet->Prepare(std::move(definition), "E");
    EXPECT_EQ(sheet->txtFileName->text(), "Shared");
    EXPECT_EQ(sheet->puVAT->currentText(), "Zero");
    ASSERT_EQ(sheet->lbA->ListCount(), 3);
    // The cell shows two decimals while the definition keeps the share as read, so the comparison
    // below is made on the file.
    EXPECT_EQ(sheet->lbA->CellValueAsString(0, 1), "16.10 ");
    EXPECT_EQ(sheet->lbA->CellValueAsString(1, 0), "RATES");
    sheet->btnOKCancel_OKClick();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    const QJsonObject after = Read(Expenses("Shared.json"));
    // Compared as JSON values, so spacing does not count. Only the body is compared, as the
    // envelope is not part of what must stay the same.
    EXPECT_EQ(after.value("Body"), before.value("Body"));
    EXPECT_EQ(Percentages(after), std::vector<double>({16.1, 48.2, 35.7}));
}

TEST_F(Editor, CancelAndRefusedNamesWriteNothing)
{
    // Name and shares are valid here, so Cancel is the only reason that no file appears.
    wDaybook* sheet = NewDefinition("Rent", {100});
    sheet->btnOKCancel_CancelClick();
    EXPECT_TRUE(QDir(Common::folderExpensesDayBook).entryList(QDir::Files).isEmpty());
    delete wDaybook::Existing();

    for (const char* name : {"../Rent", "sub/Rent", ".."}) {
        SCOPED_TRACE(name);
        dialogs->messages.clear();
        // The shares balance, so the name alone causes the refusal. The check that follows finds
        // 120 and not 1.2: a refusal leaves the shares unscaled.
        sheet = NewDefinition(name, {120, -20});
        sheet->btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages, QStringList{DayBookFolder::InvalidNameMessage(name)});
        EXPECT_EQ(sheet->intDB->Posting.at(0).percentage, 120.0);
        delete wDaybook::Existing();
    }
    EXPECT_TRUE(QDir(Common::folderExpensesDayBook).entryList(QDir::Files).isEmpty());
    // "../Rent" would resolve to this path, one level above the expenses folder.
    EXPECT_FALSE(QFile::exists(QDir(Common::folderJSON).filePath("Rent.json")));
}

TEST_F(Editor, NamesThatLeaveTheListedFolderWriteNothingAnywhere)
{
    // The working folder is watched too: a name read as a resource path or cut at a NUL lands there.
    QTemporaryDir working;
    const QString previousWorking = QDir::currentPath();
    // Relative paths now resolve into an empty folder of the test's own, so a stray file is easy
    // to see.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    WriteDefinition(Common::folderExpensesDayBook, "skel.json", kRentPosting, "STD", "skel");
    // The listing below compares names only. These bytes show whether "skel" or "SKEL" has written
    // over the existing file.
    const QByteArray skel = [] {
        QFile in(Expenses("skel.json"));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    // Lists the files in every folder a bad name could reach, hidden and system files included, so
    // that ".hidden.json" would show up. Sorting makes the lists before and after comparable.
    const auto everyFile = [&working] {
        QStringList files;
        for (const QString& folder : {Common::folderJSON, Common::folderExpensesDayBook, Common::folderSalesDayBook,
                                      working.path()}) {
            for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                files << QDir(folder).filePath(file);
        }
        // The folder above is shared with other programs: only a definition written there counts.
        const QDir above(QDir(Common::folderJSON).filePath(".."));
        for (const QString& file : above.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden | QDir::System))
            files << above.filePath(file);
        files.sort();
        return files;
    };
    const QStringList before = everyFile();
    // The second name is built with an explicit length of 3; without it the text would end at the
    // NUL and be just "a".
    const QString names[] = {QStringLiteral(":Payee"), QString::fromUtf8("a\0b", 3), QStringLiteral("."),
                             QStringLiteral(".."), QStringLiteral("skel"), QStringLiteral("SKEL"),
                             QStringLiteral(".hidden"), QStringLiteral("a/b"), QStringLiteral("..\\x")};
    for (const QString& name : names) {
        for (const char* kind : {"E", "S"}) {
            SCOPED_TRACE(name.toStdString() + " " + kind);
            dialogs->messages.clear();
            wDaybook* sheet = NewDefinition(name, {100}, kind);
            sheet->btnOKCancel_OKClick();
            ASSERT_EQ(dialogs->messages.size(), 1);
            EXPECT_TRUE(dialogs->messages.at(0).startsWith("Invalid daybook definition name"));
            EXPECT_NE(sheet->result(), int(QDialog::Accepted)) << "the sheet stays open";
            delete wDaybook::Existing();
        }
    }
    EXPECT_EQ(everyFile(), before);
    QFile in(Expenses("skel.json"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), skel);
    ASSERT_TRUE(QDir::setCurrent(previousWorking));

    // A name that the list will show is taken.
    dialogs->messages.clear();
    // A blank inside a name is allowed; only the ends are trimmed.
    NewDefinition("Payee none", {100})->btnOKCancel_OKClick();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(QFile::exists(Expenses("Payee none.json")));
}

TEST_F(Editor, AFailedWriteKeepsTheSharesAsTyped)
{
    const QString folder = Common::folderExpensesDayBook;
    // This folder does not exist, so opening the file for writing fails after name and balance
    // have passed.
    Common::folderExpensesDayBook = QDir(Common::folderJSON).filePath("missing");
    wDaybook* sheet = NewDefinition("Split", {120, -20});
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(sheet->intDB->Posting.at(0).percentage, 120.0);
    EXPECT_EQ(sheet->intDB->Posting.at(1).percentage, -20.0);
    // The same sheet saves on the second OK: the failure left it usable, and the folder is looked
    // up when OK is pressed.
    Common::folderExpensesDayBook = folder;
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(Percentages(Read(Expenses("Split.json"))), std::vector<double>({120, -20}));
}

TEST_F(Editor, ListAndSharesShowTheirCodesAndFiguresWhole)
{
    AddAccount("WHOLESALEPURCHASES", "Wholesale Purchases", "E");
    WriteDefinition(Common::folderExpensesDayBook, "Wholesale purchases of garden furniture.json",
                    R"([{"AccountID": "WHOLESALEPURCHASES", "Percentage": 100}])");
    WriteDefinition(Common::folderSalesDayBook, "rent.json", kRentPosting, "ZERO");
    ccJSONTab page;
    page.Update();
    ASSERT_EQ(page.lbD->ListCount(), 2);
    page.show();   // its own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Columns 0, 2 and 3 are the kind, basis and account. The file name in column 1 is left out of
    // the check, since long names are cut there.
    ExpectColumnsFit("daybook definitions", page.lbD, {0, 2, 3});
    SaveListShot(&page, "maintenance-daybooks");

    wDaybook* sheet = NewDefinition("Split", {87.5, 12.5});
    sheet->lbA_CellPopUpChanged(0, 0, "WHOLESALEPURCHASES", "UNTITLED");
    // The handler was called directly, so the cell's own text is set separately before the widths
    // are measured.
    sheet->lbA->CellPopupValue(0, 0, "WHOLESALEPURCHASES");
    sheet->show();   // its own size
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ExpectColumnsFit("daybook shares", sheet->lbA, {0, 1});
    SaveListShot(sheet, "maintenance-daybook-shares");
    sheet->hide();
}

}   // namespace

namespace {

TEST_F(Editor, NamesAreSavedAndListedWithoutTheirBlankOrInvisibleEnds)
{
    // A null refusal means that the name is saved; otherwise it holds the one message expected.
    struct Case { QString typed; QString saved; const char* refusal; };
    const Case cases[] = {
        {" lead", "lead", nullptr},
        {"trail ", "trail", nullptr},
        {"\tTabs\t", "Tabs", nullptr},
        {QString::fromUtf8("\uFEFFByte order"), "Byte order", nullptr},
        {QString::fromUtf8("Line\u2028"), "Line", nullptr},
        {QString::fromUtf8("\u2029Paragraph\u0085"), "Paragraph", nullptr},
        {QString::fromUtf8("\u00A0\u3000Wide\u2003\u202F"), "Wide", nullptr},
        {QString::fromUtf8("\u200BZero width\u200D\u200C"), "Zero width", nullptr},
        {QString::fromUtf8("\u202AEmbedded\u202C\u200F"), "Embedded", nullptr},
        {QString::fromUtf8("\u2060Joiner\u180E\u00AD"), "Joiner", nullptr},
        {QString::fromUtf8("\u3164Filler\u2800\uFE0F"), "Filler", nullptr},
        {QString::fromUtf8("Tagged\U000E0041\U000E007F"), "Tagged", nullptr},
        {QString::fromUtf8(" Mid\u200Bdle name "), QString::fromUtf8("Mid\u200Bdle name"), nullptr},
        {QString::fromUtf8("Smile \U0001F600"), QString::fromUtf8("Smile \U0001F600"), nullptr},
        // A joiner its script needs at the name's end is part of the name; one it does not need is not.
        {QString::fromUtf8("\u0D05\u0D35\u0D28\u0D4D\u200D "), QString::fromUtf8("\u0D05\u0D35\u0D28\u0D4D\u200D"), nullptr},
        {QString::fromUtf8("\u200C\u0645\u06CC\u200C\u062E\u200C "), QString::fromUtf8("\u0645\u06CC\u200C\u062E"), nullptr},
        {"Skel ", "Skel", "Invalid daybook definition name: Skel"},
        {QString::fromUtf8("\uFEFFskel\u2028"), "skel", "Invalid daybook definition name: skel"},
        {" .hidden", ".hidden", "Invalid daybook definition name: .hidden"},
        {QString::fromUtf8(" \u200B\t\uFEFF "), "", "No file name entered"},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"E", "S"}) {
            SCOPED_TRACE(c.typed.toStdString() + " " + kind);
            const bool sales = QString::fromLatin1(kind) == u"S";
            const QString folder = sales ? Common::folderSalesDayBook : Common::folderExpensesDayBook;
            dialogs->messages.clear();
            wDaybook* sheet = NewDefinition(c.typed, {100}, kind);
            sheet->btnOKCancel_OKClick();
            if (c.refusal) {
                EXPECT_EQ(dialogs->messages, QStringList{QString::fromUtf8(c.refusal)});
                // Hidden files are listed too, or a saved ".hidden.json" would go unnoticed.
                EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
                delete wDaybook::Existing();
                continue;
            }
            EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
            // The file's name and its own name field agree, and both lists show that name.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{c.saved + ".json"});
            EXPECT_EQ(Read(QDir(folder).filePath(c.saved + ".json")).value("FileInfo").toObject().value("FileName").toString(),
                      c.saved);
            EXPECT_EQ(sales ? Common::SDBJson : Common::EDBJson, QStringList{c.saved});
            ccJSONTab page;
            page.Update();
            ASSERT_EQ(page.lbD->ListCount(), 1);
            EXPECT_EQ(page.RowFile(0), QDir(QFileInfo(folder).absoluteFilePath()).filePath(c.saved + ".json"));
            delete wDaybook::Existing();
            // Each case expects exactly one file in the folder, so the file is removed before the
            // next one.
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(c.saved + ".json")));
        }
    }
}

// The decision is made on the typed text. As a double, 50.00000000000000001 is simply 50 and its
// excess digits could no longer be seen.
TEST_F(Editor, SharesAreKeptToSixDecimalsAsTyped)
{
    struct Case { std::vector<const char*> typed; const char* refused; std::vector<double> saved; };
    // Zeros at the end do not count, so "50.0000000" passes with seven decimals written.
    // Parentheses mean a negative share: "(0.000001)" and "100.000001" make 100.
    const Case cases[] = {
        {{"50.0000004", "50.0000004"}, "50.0000004", {}},
        {{"33.3333333", "33.3333333", "33.3333334"}, "33.3333333", {}},
        {{"50.00000000000000001", "49.99999999999999999"}, "50.00000000000000001", {}},
        {{"1,000.0000001", "-900"}, "1,000.0000001", {}},
        {{"33.333333", "33.333333", "33.333334"}, nullptr, {33.333333, 33.333333, 33.333334}},
        {{"50.0000000", "50"}, nullptr, {50, 50}},
        {{"(0.000001)", "100.000001"}, nullptr, {-0.000001, 100.000001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front());
        dialogs->messages.clear();
        QFile::remove(Expenses("Split.json"));
        TypedDefinition("Split", c.typed)->btnOKCancel_OKClick();
        if (c.refused) {
            // Every refused share keeps the share held before it (0 for a new row); the sum then fails.
            ASSERT_FALSE(dialogs->messages.isEmpty());
            // When several shares are refused, each adds its message while it is typed. The first
            // is checked here, and the last is the failed balance from OK.
            EXPECT_EQ(dialogs->messages.front(),
                      TypedPercentage::TooFineMessage("share", QString::fromUtf8(c.refused)));
            EXPECT_EQ(dialogs->messages.back(), wDaybook::kNotBalanced);
            EXPECT_FALSE(QFile::exists(Expenses("Split.json")));
        } else {
            EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
            EXPECT_EQ(Percentages(Read(Expenses("Split.json"))), c.saved);
        }
        delete wDaybook::Existing();
    }
}

// A share typed beyond 10,000 % either way is answered with the range at once, and the share
// held before stays, as one with seven decimals is; the balance is asked only of what is kept.
TEST_F(Editor, AShareTypedBeyondTenThousandPercentIsAnsweredWithTheRange)
{
    struct Case { std::vector<const char*> typed; QStringList messages; std::vector<double> saved; };
    // The limit itself is allowed: 10,000 and (9,900) make 100. In the third case the huge share
    // is refused and stays 0, so 0 and 100 balance and are saved despite the message.
    const Case cases[] = {
        {{"20000", "-9900"}, {TypedPercentage::OutOfRangeMessage("share", "20000"), wDaybook::kNotBalanced}, {}},
        {{"(10,000.000001)", "10,100"},
         {TypedPercentage::OutOfRangeMessage("share", "(10,000.000001)"),
          TypedPercentage::OutOfRangeMessage("share", "10,100"), wDaybook::kNotBalanced},
         {}},
        {{"100000000000000000000", "100"},
         {TypedPercentage::OutOfRangeMessage("share", "100000000000000000000")},
         {0, 100}},
        {{"10,000", "(9,900)"}, {}, {10000, -9900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front());
        dialogs->messages.clear();
        QFile::remove(Expenses("Wide.json"));
        // Called after the messages are cleared, because the range is answered while typing and
        // belongs to the messages compared below.
        wDaybook* sheet = TypedDefinition("Wide", c.typed);
        // A refused share shows the one held again.
        EXPECT_EQ(sheet->lbA->CellValueAsString(0, 1), c.saved.empty() || c.saved.front() == 0 ? " " : "10,000.00 ");
        sheet->btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages, c.messages);
        if (c.saved.empty())
            EXPECT_FALSE(QFile::exists(Expenses("Wide.json")));
        else
            EXPECT_EQ(Percentages(Read(Expenses("Wide.json"))), c.saved);
        delete wDaybook::Existing();
    }
}

// A definition with a share that no double holds is valid JSON: the list tells it once in the
// one form, a double-click opens it as read, and OK says why it is not saved; the file stays.
TEST_F(Editor, AShareNoDoubleHoldsIsToldOnceAndItsDefinitionOpensButIsNeverSaved)
{
    // The largest double is about 1.8e308, so 1e400 has no finite value, although JSON allows it
    // to be written.
    WriteDefinition(Common::folderExpensesDayBook, "Huge.json",
                    R"([{"AccountID": "RENT", "Percentage": 1e400}, {"AccountID": "RATES", "Percentage": 100}])", "STD",
                    "Huge");
    const QByteArray before = Bytes(Expenses("Huge.json"));
    const QString message = "Huge.json: Percentage 1e400 is not a number from -10000 to 10000.";
    ccJSONTab page;
    page.Update();
    // The second loading must not repeat the message, so the comparison below still expects it
    // once.
    page.Update();
    EXPECT_EQ(Rows(page), QStringList{"Expense|Huge.json|S|RENT"});
    EXPECT_EQ(dialogs->messages, QStringList{message});

    dialogs->messages.clear();
    QString shownName;
    // Starts at -1, a count no list can have, so a sheet that did not open cannot pass for one
    // without rows.
    int shownRows = -1;
    page.lbD->SetListIndex(0);
    // Set up before the double-click, which does not return while the modal sheet is open.
    OnTheSheet([&](wDaybook* sheet) {
        shownName = sheet->txtFileName->text();
        shownRows = sheet->lbA->ListCount();
        sheet->btnOKCancel_OKClick();
        // The refused OK leaves the sheet open; without this Cancel the double-click would not
        // return.
        sheet->btnOKCancel_CancelClick();
    });
    page.lbD_DoubleClick();
    EXPECT_EQ(shownName, "Huge");
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(dialogs->messages, QStringList{DayBookInOut::NotSavedMessage(message)});
    EXPECT_EQ(Bytes(Expenses("Huge.json")), before);
}

// A definition that could not be read is said so and opens no sheet: an empty one in its place
// could be saved over it.
TEST_F(Editor, ADefinitionThatCouldNotBeReadOpensNoSheet)
{
    struct Case { const char* name; QByteArray text; QString message; };
    const Case cases[] = {
        {"Broken.json", R"({"FileInfo": {"Copyright": "Aldric Software"}, "Body": {"PostTo": [)",
         "Unable to read JSON File.\n\nFile: " + Expenses("Broken.json")},
        {"Foreign.json", R"({"FileInfo": {"FileName": "Foreign", "Copyright": "someone"}, "Body": {}})",
         JSONIn::kInvalidCopyrightMessage + "\n\nFile: Foreign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(Expenses(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text);
        out.close();
        ccJSONTab page;
        page.Update();
        ASSERT_EQ(page.lbD->ListCount(), 1);
        // Loading the list may already have told of the bad file; only the message of the
        // double-click is compared.
        dialogs->messages.clear();
        bool opened = false;
        OnTheSheet([&](wDaybook* sheet) {
            opened = true;
            // Runs only if a sheet opens against expectation. It then tries the harmful save,
            // which the byte comparison would show, and Cancel keeps the test from hanging.
            sheet->btnOKCancel_OKClick();
            sheet->btnOKCancel_CancelClick();
        });
        page.lbD->SetListIndex(0);
        page.lbD_DoubleClick();
        EXPECT_FALSE(opened);
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        EXPECT_EQ(Bytes(Expenses(c.name)), c.text);
        QFile::remove(Expenses(c.name));
    }
}

TEST_F(Editor, AShareTypedInTheListWithSevenDecimalsIsRefused)
{
    wDaybook* sheet = NewDefinition("Split", {100});
    sheet->lbA_CellPopUpChanged(0, 0, "RENT", "UNTITLED");
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // Goes through the cell's real editor and not straight to the handler. Rounded to six
    // decimals, 99.9999999 would become 100 and pass unnoticed.
    TypeInCell(*sheet->lbA, 0, 1, "99.9999999");
    EXPECT_EQ(dialogs->messages, QStringList{TypedPercentage::TooFineMessage("share", "99.9999999")});
    EXPECT_EQ(sheet->intDB->Posting.at(0).percentage, 100.0);
    EXPECT_EQ(sheet->lbA->CellValueAsString(0, 1), "100.00 ");
    // Six decimals, all zero, are within the limit, so the message count stays at one.
    TypeInCell(*sheet->lbA, 0, 1, "100.000000");
    EXPECT_EQ(dialogs->messages.size(), 1);
    sheet->hide();
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(Percentages(Read(Expenses("Split.json"))), std::vector<double>{100});
}

// A share read from the file is judged as it is written there, by the one check of opening,
// posting and saving: with more than six decimals, however close to a share of six, or beyond
// 10,000 %, OK refuses and the file stays as it was until the share is typed again.
TEST_F(Editor, ADefinitionReadWithAShareRefusedIsNotSavedUntilTypedAgain)
{
    struct Case { const char* first; const char* second; const char* what; };
    // Each pair adds up to 100 as written, such as 20000 and -19900, so the balance cannot be the
    // reason for a refusal. The exponent form 5.00000000000001e1 is 50.0000000000001 and is judged
    // by its value's decimals.
    const Case cases[] = {
        {"50.0000004", "49.9999996", "a number of six decimals at most"},
        {"50.0000000000001", "49.9999999999999", "a number of six decimals at most"},
        {"50.00000000000000001", "49.99999999999999999", "a number of six decimals at most"},
        {"5.00000000000001e1", "4.99999999999999e1", "a number of six decimals at most"},
        {"20000", "-19900", "a number from -10000 to 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        QFile::remove(Expenses("Fine.json"));
        WriteDefinition(Common::folderExpensesDayBook, "Fine.json",
                        QByteArray(R"([{"AccountID": "RENT", "Percentage": )") + c.first
                            + R"(}, {"AccountID": "RATES", "Percentage": )" + c.second + "}]",
                        "STD", "Fine");
        const QByteArray before = [this] {
            QFile in(Expenses("Fine.json"));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        const auto refusal = [&c](const char* share) {
            return QStringLiteral("Fine.json: Percentage %1 is not %2.").arg(share, c.what);
        };
        dialogs->messages.clear();
        auto definition = std::make_unique<DayBookInOut>();
        definition->InFile(Expenses("Fine.json"));
        // Both shares are wrong, but reading tells only the first.
        EXPECT_EQ(dialogs->messages, QStringList{refusal(c.first)});
        wDaybook* sheet = wDaybook::Instance();
        sheet->Prepare(std::move(definition), "E");
        ASSERT_EQ(sheet->lbA->ListCount(), 2);

        // OK as read, then with one of the two typed again: refused, the file as it was.
        dialogs->messages.clear();
        sheet->btnOKCancel_OKClick();
        // With the first share replaced, the next OK names the second one, which shows that each
        // share is cleared by its own retyping.
        sheet->lbA_CellNumberTyped(0, 1, "50");
        sheet->btnOKCancel_OKClick();
        EXPECT_EQ(dialogs->messages, QStringList({DayBookInOut::NotSavedMessage(refusal(c.first)),
                                                  DayBookInOut::NotSavedMessage(refusal(c.second))}));
        QFile in(Expenses("Fine.json"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), before);
        // The test lets go of the file before the sheet writes it again, since some systems refuse
        // to replace a file that is open.
        in.close();

        // Both typed again: saved as typed.
        dialogs->messages.clear();
        sheet->lbA_CellNumberTyped(1, 1, "50.000000");
        sheet->btnOKCancel_OKClick();
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
        EXPECT_EQ(Percentages(Read(Expenses("Fine.json"))), std::vector<double>({50, 50}));
        delete wDaybook::Existing();
    }
}

}   // namespace

namespace {

TEST_F(Editor, OKNeverWritesAValueOfTheWrongTypeBackUntilTheUserReplacesIt)
{
    // Two rows each hold one value of the wrong type, a number for an account and a text for a
    // share. Without the second row the shares are 40 and 60, so the final save can balance.
    WriteDefinition(Common::folderExpensesDayBook, "Typed.json",
                    R"([{"AccountID": 12, "Percentage": 40}, {"AccountID": "RATES", "Percentage": "five"},
                        {"AccountID": "RENT", "Percentage": 60}])", "ZERO", "Typed");
    const auto bytes = [this] {
        QFile file(Expenses("Typed.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    auto definition = std::make_unique<DayBookInOut>();
    definition->InFile(Expenses("Typed.json"));
    EXPECT_EQ(dialogs->messages, QStringList{"Typed.json: AccountID 12 is not a text."});
    wDaybook* sheet = wDaybook::Instance();
    sheet->Prepare(std::move(definition), "E");
    // Rows with a wrong value are shown too; the user needs them there to correct or remove them.
    ASSERT_EQ(sheet->lbA->ListCount(), 3);

    // OK as shown, then with one of the two values replaced: the file stays as it was.
    dialogs->messages.clear();
    sheet->btnOKCancel_OKClick();
    // Replaces only the account of the first row, so the next refusal moves on to the share "five"
    // in the second.
    sheet->lbA_CellPopUpChanged(0, 0, "RENT", "");
    sheet->btnOKCancel_OKClick();
    EXPECT_EQ(dialogs->messages,
              QStringList({"The daybook definition was not saved: Typed.json: AccountID 12 is not a text.",
                           "The daybook definition was not saved: Typed.json: Percentage \"five\" is not a number."}));
    EXPECT_EQ(bytes(), before);

    // Removing the row with the other value leaves right values only, and they are saved.
    sheet->lbA->SetListIndex(1);
    sheet->btnMinus_Action();
    dialogs->messages.clear();
    sheet->btnOKCancel_OKClick();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    // Row 0 kept its share of 40 through the change of account, and with 60 it makes the full 100.
    EXPECT_EQ(Percentages(Read(Expenses("Typed.json"))), std::vector<double>({40, 60}));
}

}   // namespace
