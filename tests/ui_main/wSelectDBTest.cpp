// The database chooser against the fake cubeSQL server on 127.0.0.1: the list, a
// choice, a new database, and failures that must leave the open database alone.
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/FakeCubeSQLServer.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "controls/InfoBar.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "db/imDB_CubeSQL.h"
#include "ui/main/wSelectDB.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <memory>

namespace {

// Runs the database chooser against a fake cubeSQL server that each test starts afresh. SetUp
// creates Books and Kelvora on it, leaves Kelvora open and shows the sheet with an empty list; a
// test then fills the list or types a name and clicks. Results are read from four places: the
// global imDB state, status panel 4, the LastDB preference and the server's own counts.
// ExpectUnchanged checks the first three together for the cases that must not switch databases.
class wSelectDBTest : public AppTestEnv
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        imDB_CubeSQL::SetServerFactory(nullptr);
        const QString folder = QDir(home.path()).filePath("cube");
        QDir().mkpath(folder);
        server = std::make_unique<FakeCubeSQLServer>(folder);
        ASSERT_TRUE(server->Start());
        // The chooser's login is the local-server setting, here pointed at the fake.
        prefs = std::make_unique<AldricPrefs>();
        prefs->SetStringValue("Database", "CubeSQLHost", "127.0.0.1");
        prefs->SetIntegerValue("Database", "CubeSQLPort", server->Port());
        prefs->SetStringValue("Database", "CubeSQLUserName", "admin");
        prefs->SetStringValue("Database", "CubeSQLPassword", "admin");
        Common::Prefs = prefs.get();

        // Books is opened first and Kelvora second, so both exist on the server and Kelvora is the
        // current one.
        ASSERT_TRUE(imDB::OpenDatabase(3, "Books", "127.0.0.1", server->Port(), "admin", "admin"));
        ASSERT_TRUE(imDB::OpenDatabase(3, "Kelvora", "127.0.0.1", server->Port(), "admin", "admin"));
        // This second reference keeps the old connection object alive after a switch, so a test
        // can still ask whether it was closed.
        kelvora = imDB::db;

        bar.SetNumberPanels(4);
        bar.SetPanelText(4, "Kelvora", 0);
        // The writer captures this fixture, so TearDown has to remove it before the bar goes away.
        wSelectDB::SetStatusWriter([this](const QString& name) { bar.SetPanelText(4, name, 0); });
        sheet = wSelectDB::Instance();
        sheet->show();
        // Comes last so that the logins and statements of the two openings above don't count; a
        // test's Logins() starts at 0.
        server->ClearCounters();
    }

    void TearDown() override
    {
        // Asks for the existing sheet instead of using the member, because a test may have
        // destroyed it already; deleting null does nothing.
        delete wSelectDB::Existing();
        wSelectDB::SetStatusWriter(nullptr);
        kelvora.reset();
        // The database can be null here when an ASSERT in SetUp failed, since TearDown still runs
        // then. It is closed while the server is still up.
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        Common::Prefs = nullptr;
        server.reset();
        AppTestEnv::TearDown();
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < sheet->lbD->ListCount(); ++r)
            rows.append(sheet->lbD->Cell(r, 0));
        return rows;
    }
    void Select(const QString& name)
    {
        // indexOf gives -1 for a missing name. The ASSERT then leaves only this helper, and the
        // test itself goes on.
        const int row = static_cast<int>(Rows().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        sheet->lbD->SetListIndex(row);
    }
    // SetUp never writes LastDB, so the fallback "<unset>" shows that nothing was stored.
    QString LastDB() const { return prefs->StringValue("Database", "LastDB", "<unset>"); }
    // Nothing changed: the old database open and answering, status bar and preference as they were.
    void ExpectUnchanged()
    {
        // Compares the pointers, so reopening Kelvora through a new connection would fail too.
        EXPECT_EQ(imDB::db, kelvora);
        EXPECT_EQ(imDB::DBName, "Kelvora.db");
        EXPECT_TRUE(imDB::db->IsConnected());
        EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
        EXPECT_EQ(bar.GetPanelText(4), "Kelvora");
        EXPECT_EQ(LastDB(), "<unset>");
    }

    DialogRecorder dialogs;
    std::unique_ptr<FakeCubeSQLServer> server;
    std::unique_ptr<AldricPrefs> prefs;
    std::shared_ptr<imDBInterface> kelvora;
    InfoBar bar;
    wSelectDB* sheet = nullptr;
};

TEST_F(wSelectDBTest, TheSheetAsDesigned)
{
    EXPECT_EQ(sheet->windowTitle(), "Select Database");
    EXPECT_EQ(sheet->size(), QSize(340, 400));
    EXPECT_EQ(sheet->lbDH->Heading(), QStringList{"Existing Databases"});
    EXPECT_EQ(sheet->lbDH->TextColor, QColor(0, 0, 255));
    EXPECT_TRUE(sheet->TextField1->text().isEmpty());
    EXPECT_EQ(sheet->lbD->ListCount(), 0);
    EXPECT_EQ(wSelectDB::Instance(), sheet);
}

TEST_F(wSelectDBTest, ListsTheServersDatabasesAndOpensTheChosenOne)
{
    sheet->FillList();
    sheet->FillList();   // a refill starts from an empty list
    EXPECT_EQ(Rows(), (QStringList{"Books.db", "Kelvora.db"}));
    // Two fills cost exactly two statements; nothing else is sent for the list.
    EXPECT_EQ(server->Statements(), (QStringList{"SHOW DATABASES", "SHOW DATABASES"}));

    Select("Books.db");
    sheet->OC_OKClick();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::DBName, "Books.db");
    EXPECT_TRUE(imDB::db->IsConnected());
    // The switch must close the old connection, not just replace the global pointer.
    EXPECT_FALSE(kelvora->IsConnected());
    // The panel and the preference hold the bare name, while DBName carries the ".db" suffix.
    EXPECT_EQ(bar.GetPanelText(4), "Books");
    EXPECT_EQ(LastDB(), "Books");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Selected with the login of the setting, with no creation.
    EXPECT_EQ(server->Logins(), 1);
    EXPECT_FALSE(server->Statements().contains("CREATE DATABASE Books.db"));
}

TEST_F(wSelectDBTest, ADoubleClickOpensTheRowAndIgnoresTheTextField)
{
    sheet->FillList();
    sheet->TextField1->setText("Shop");
    Select("Books.db");
    sheet->lbD_DoubleClick();
    EXPECT_EQ(imDB::DBName, "Books.db");
    EXPECT_EQ(LastDB(), "Books");
    // Had the typed name been used, Shop.db would be listed here as a third database.
    EXPECT_EQ(server->Databases(), (QStringList{"Books.db", "Kelvora.db"}));
}

TEST_F(wSelectDBTest, ATypedNameWinsAndCreatesANewDatabase)
{
    sheet->FillList();
    Select("Books.db");
    // The blanks and the tab around the name are trimmed: "  Shop \t" becomes Shop.db, and the
    // selected Books.db row is passed over.
    sheet->TextField1->setText("  Shop \t");
    sheet->OC_OKClick();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(imDB::DBName, "Shop.db");
    // A newly created database must already be at the current schema level once it is open.
    EXPECT_EQ(imDB::SchemaLevel(), imDB::kSchemaLevel);
    EXPECT_EQ(server->Databases(), (QStringList{"Books.db", "Kelvora.db", "Shop.db"}));
    EXPECT_EQ(bar.GetPanelText(4), "Shop");
    EXPECT_EQ(LastDB(), "Shop");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(wSelectDBTest, TheOpenDatabasesOwnNameOpensNothing)
{
    // Matches the open Kelvora.db despite the capitals and the typed suffix, so the sheet closes
    // without a login.
    sheet->TextField1->setText("KELVORA.DB");
    sheet->OC_OKClick();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(server->Logins(), 0);
    ExpectUnchanged();
}

TEST_F(wSelectDBTest, NothingChosenKeepsTheSheetOpen)
{
    sheet->FillList();
    sheet->OC_OKClick();
    sheet->lbD_DoubleClick();
    EXPECT_EQ(dialogs.messages, (QStringList{"No Database selected.", "No Database selected."}));
    EXPECT_TRUE(sheet->isVisible());
    // An empty list (no answer from the server) gives the same.
    server->FailStatement("SHOW DATABASES", 7400, "Not allowed.");
    sheet->FillList();
    EXPECT_EQ(sheet->lbD->ListCount(), 0);
    sheet->OC_OKClick();
    // The messages were not cleared, so this is the two from above plus one for the empty list.
    EXPECT_EQ(dialogs.messages.size(), 3);
    ExpectUnchanged();
}

TEST_F(wSelectDBTest, CancelAfterTypingOpensAndStoresNothing)
{
    sheet->TextField1->setText("Shop");
    sheet->OC_CancelClick();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(server->Logins(), 0);
    EXPECT_FALSE(server->Databases().contains("Shop.db"));
    ExpectUnchanged();
}

TEST_F(wSelectDBTest, AFailedOpeningKeepsTheOpenDatabase)
{
    // The server cannot create the database.
    server->FailStatement("CREATE DATABASE Broken.db", 7300, "Disk full.");
    sheet->TextField1->setText("Broken");
    sheet->OC_OKClick();
    // One message: the books, the server, its reason, and what stays open.
    EXPECT_EQ(dialogs.messages, QStringList{"The database \"Broken\" could not be opened."});
    ASSERT_EQ(dialogs.explanations.size(), 1);
    EXPECT_TRUE(dialogs.explanations.last().startsWith(
        QStringLiteral("\"Broken.db\" on the cubeSQL server 127.0.0.1:%1 ").arg(server->Port())))
        << dialogs.explanations.last().toStdString();
    EXPECT_TRUE(dialogs.explanations.last().endsWith("\nThe database Kelvora stays open."));
    EXPECT_TRUE(sheet->isVisible());
    ExpectUnchanged();

    // The login of the setting is refused.
    dialogs.messages.clear();
    // Changed after the sheet was built, so the refusal below also shows that the login is read
    // from the preferences at opening time.
    prefs->SetStringValue("Database", "CubeSQLPassword", "wrong");
    sheet->TextField1->setText("Books");
    sheet->OC_OKClick();
    EXPECT_EQ(dialogs.messages, QStringList{"The database \"Books\" could not be opened."});
    // The explanation must not reveal the password, which is the word "wrong" here.
    EXPECT_FALSE(dialogs.explanations.last().contains("wrong"));
    EXPECT_EQ(server->RefusedLogins(), 1);
    ExpectUnchanged();

    // A name that is not plain never reaches the server.
    dialogs.messages.clear();
    // Drops what the two failed attempts left behind, so the empty statement list below speaks for
    // the four names alone.
    server->ClearCounters();
    // A semicolon, a path, an inner blank and quotes: each is refused with its own message. Only
    // outer blanks are trimmed, so "Bo oks" stays invalid.
    for (const char* name : {"x; DROP DATABASE Kelvora.db", "../Books", "Bo oks", "'Books'"}) {
        sheet->TextField1->setText(name);
        sheet->OC_OKClick();
    }
    EXPECT_EQ(dialogs.messages.size(), 4);
    for (const QString& m : dialogs.messages)
        EXPECT_TRUE(m.endsWith("is not allowed.")) << m.toStdString();
    EXPECT_TRUE(server->Statements().isEmpty());
    EXPECT_EQ(server->Databases(), (QStringList{"Books.db", "Kelvora.db"}));
    ExpectUnchanged();
}

TEST_F(wSelectDBTest, ShowWindowFillsWaitsAndIsGoneAfterwards)
{
    // Removes the sheet from SetUp, so that Instance() builds a new one that has not been shown.
    delete sheet;
    QPointer<wSelectDB> shown = wSelectDB::Instance();
    QStringList listed;
    // Queued before ShowWindow blocks, and run by the event loop inside it. The list is read there
    // because the test never calls FillList itself.
    QTimer::singleShot(0, shown, [&] {
        for (int r = 0; r < shown->lbD->ListCount(); ++r)
            listed.append(shown->lbD->Cell(r, 0));
        shown->lbD->SetListIndex(0);
        shown->OC_OKClick();
    });
    shown->ShowWindow(nullptr);
    EXPECT_EQ(listed, (QStringList{"Books.db", "Kelvora.db"}));
    EXPECT_EQ(imDB::DBName, "Books.db");
    // The sheet is already unregistered here, although the object may still await its deferred
    // deletion.
    EXPECT_EQ(wSelectDB::Existing(), nullptr);
    // No event loop is running any more, so the deferred deletion has to be delivered by hand
    // before the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    // The member still pointed to the sheet deleted at the start of this test.
    sheet = nullptr;
}

} // namespace
