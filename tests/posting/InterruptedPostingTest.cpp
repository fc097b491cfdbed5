// A posting whose server connection is ended in the middle of it (as an administrator's
// pg_terminate_backend would, here by the server itself as the second movement arrives): nothing
// of it is written, it is reported as not written in plain words, and the posting after it is
// written whole on a new connection.
#include "PostingDBFixture.h"

#include "db/DBTransaction.h"

namespace {

class InterruptedPosting : public PostingDB
{
};

// The server ends the program's connection as a movement of the given amount is inserted.
const QString kEndsTheConnection = QStringLiteral(
    "CREATE FUNCTION kelvora_test_end() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
    "IF NEW.TrnAmt = -12.34 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$");
const QString kOnEachMovement = QStringLiteral(
    "CREATE TRIGGER kelvora_test_end BEFORE INSERT ON AcMov FOR EACH ROW EXECUTE FUNCTION kelvora_test_end()");

} // namespace

TEST_P(InterruptedPosting, APostingCutByALostConnectionWritesNothingAndSaysSo)
{
    ASSERT_TRUE(DBModule::PostBankDaybook("BANK", "PURCH", Currency::FromRaw(50000), QDate(2024, 5, 1), "Before", ""));
    const std::vector<Row> before = Movements();
    const qint64 headers = Count("Transactions");
    book.Elsewhere({{kEndsTheConnection, {}}, {kOnEachMovement, {}}});
    const quint64 connection = imDB::db->ConnectionNumber();

    dialogs.messages.clear();
    EXPECT_FALSE(DBModule::PostBankDaybook("BANK", "PURCH", Currency::FromRaw(123400), QDate(2024, 5, 2), "Cut", ""));
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(dialogs.messages.first().startsWith(
        "Database Error.\nThe connection to the database server was lost: nothing of the unfinished work was written."))
        << dialogs.messages.first().toStdString();
    EXPECT_EQ(DBTransaction::Depth(), 0);
    EXPECT_EQ(imDB::db->InTransaction(), imDBInterface::TransactionState::None);

    // Read on a new connection: the book holds nothing of it.
    EXPECT_EQ(Movements(), before);
    EXPECT_EQ(Count("Transactions"), headers);
    EXPECT_EQ(imDB::db->ConnectionNumber(), connection + 1);

    book.Elsewhere({{QStringLiteral("DROP TRIGGER kelvora_test_end ON AcMov"), {}}});
    EXPECT_TRUE(DBModule::PostBankDaybook("BANK", "PURCH", Currency::FromRaw(123400), QDate(2024, 5, 2), "After", ""));
    EXPECT_EQ(Movements().size(), before.size() + 2);
    EXPECT_EQ(Count("Transactions"), headers + 1);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, InterruptedPosting, ::testing::Values(2), EngineName);
