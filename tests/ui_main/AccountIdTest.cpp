#include "UiMainTestEnv.h"

#include "db/DBModule.h"
#include "support/DBTestSupport.h"
#include "ui/main/wAddAccount.h"

#include <QLineEdit>

namespace {

// The account editor on each engine (1 SQLite, 2 PostgreSQL).
class AccountIds : public UiMainTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        UiMainTest::SetUp();
        if (GetParam() != 2)
            return;
        PgSettings pg;
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
        imDB::db->Close();
        ASSERT_TRUE(imDB::OpenDatabase(2, scratch->Name(), pg.host, pg.port, pg.user,
                                       pg.password));
    }

    void TearDown() override
    {
        UiMainTest::TearDown();
        scratch.reset();
    }

    // Saves a new account through the editor; the messages it showed.
    QStringList SaveThroughTheEditor(const QString& typedID)
    {
        recorder->messages.clear();
        WhileModal(
            [&] {
                wAddAccount* sheet = wAddAccount::Existing();
                sheet->txtName->setText("Cash");
                sheet->txtDescription->setText("Cash in hand");
                sheet->txtAccountID->setText(typedID);
                sheet->btnOKCancel_OKClick();
                if (sheet->isVisible())
                    sheet->btnOKCancel_CancelClick();
            },
            [&] { wAddAccount::Instance()->ShowWindow(nullptr, "A", ""); });
        return recorder->messages;
    }

    QStringList StoredIDs()
    {
        QStringList ids;
        RecordSetPtr rs = imDB::db->SQLSelect("SELECT acctID FROM Accounts ORDER BY mKey");
        for (; rs && !rs->AtEnd(); rs->MoveNext())
            ids << rs->Field("acctID").StringValue();
        return ids;
    }

    std::unique_ptr<PgScratchDatabase> scratch;
};

} // namespace

// Blanks around an id are no part of it, and an id is one account in any letter case.
TEST_P(AccountIds, TrimmedIdsAreCheckedInAnyCase)
{
    for (const char* stored : {"CASH", "cash"}) {   // the lower-case one as another program wrote it
        SCOPED_TRACE(stored);
        imDB::db->SQLExecute("DELETE FROM Accounts");
        AddAccount(stored, "Cash", "A", Money("0"));
        for (const char* typed : {"cash ", " CASH", "Cash", "  cash  "}) {
            SCOPED_TRACE(typed);
            EXPECT_EQ(SaveThroughTheEditor(typed), QStringList{wAddAccount::kIDExistsMessage});
            EXPECT_EQ(StoredIDs(), QStringList{stored});
        }
    }

    // A new id is stored trimmed, and found again under its trimmed form.
    EXPECT_TRUE(SaveThroughTheEditor("  petty ").isEmpty());
    EXPECT_EQ(StoredIDs(), (QStringList{"cash", "PETTY"}));
    EXPECT_TRUE(DBModule::AccountIDExists("PETTY"));
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountIds, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "PostgreSQL" : "SQLite");
                         });
