// Callers that read the chart once (the statement import) must take the same accounts
// as the database's own look-up, whatever the letters, on every engine.
#include "PostingDBFixture.h"

#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "posting/EntryWriter.h"
#include "posting/PostingMessages.h"

#include <QSet>

// Accounts are saved first, then each spelling is put to two routes that must agree: the
// database's look-up and a set read once from the same table. The last part sends an unknown
// spelling through the entry writer by both routes.
TEST_P(PostingDB, AChartReadOnceAnswersAsTheAccountLookUp)
{
    for (const QString& id : {QStringLiteral("ÑANDÚ'S"), QStringLiteral("Straße"), QStringLiteral("İSTANBUL"),
                              QStringLiteral("ılık")}) {
        DBAccounts account;
        account.acctID = id;
        account.acType = "E";
        account.acName = id;
        ASSERT_TRUE(account.SaveData()) << id.toStdString();
    }
    // The set is a snapshot, so it has to be read after the saves above; an account saved later
    // would not be in it.
    const QSet<QString> chart = DBModule::CaselessIDs(DBModule::AllAccounts());

    struct Case { QString id; bool known; };
    const Case cases[] = {
        {"ÑANDÚ'S", true},  {"ÑANDÚ's", true},  {"ñandú's", false},  {"Ñandú'S", false},
        {"straße", true},   {"STRAßE", true},   {"STRASSE", false},  {"STRAẞE", false},
        {"İSTANBUL", true}, {"istanbul", false}, {"ISTANBUL", false},
        {"ıLıK", true},     {"ILIK", false},     {"ilik", false},
        {"bank", true},     {"Bank", true},      {"BANKS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(DBModule::AccountIDExists(c.id), c.known);
        EXPECT_EQ(chart.contains(DBModule::CaselessID(c.id)), c.known);
    }

    // The writer given the chart refuses the same ids as without it, and writes nothing.
    for (const bool withChart : {false, true}) {
        SCOPED_TRACE(withChart ? "with the chart" : "by look-up");
        std::vector<DBAcMov> movements(2);
        const QString ids[] = {QStringLiteral("bank"), QStringLiteral("ñandú's")};
        // The amounts cancel out and the first id is known, which leaves the second id as the one
        // reason to refuse.
        const Currency amounts[] = {Money("12.50"), -Money("12.50")};
        for (int i = 0; i < 2; ++i) {
            movements[i].AcctID = ids[i];
            movements[i].DtPosted = QDate(2024, 5, 20);
            movements[i].Originator = "TEST";
            movements[i].TrnAmt = amounts[i];
        }
        DBTransactions header;
        header.AcctID = "BANK";
        header.DtPosted = QDate(2024, 5, 20);
        dialogs.messages.clear();
        EXPECT_FALSE(withChart ? EntryWriter::SaveEntry(header, movements, chart)
                               : EntryWriter::SaveEntry(header, movements));
        EXPECT_EQ(dialogs.messages, QStringList{PostingMessages::NoAccount("ñandú's")});
        // Zero rows also shows that the valid first movement was not left behind when the second
        // was refused.
        EXPECT_EQ(Count("AcMov"), 0);
        EXPECT_EQ(Count("Transactions"), 0);
    }
}
