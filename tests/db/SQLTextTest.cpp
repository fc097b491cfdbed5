// Marker handling, the quoting function and the record classes' name binding, without a database.
#include "app/Currency.h"
#include "db/DBModule.h"
#include "db/DBRecord.h"
#include "db/SQLText.h"
#include "db/imDB.h"

#include <QDate>
#include <gtest/gtest.h>

TEST(SQLText, MarkersOutsideLiteralsAndCommentsOnly)
{
    const QString sql = "SELECT '?', \"a?\" FROM t -- why?\nWHERE a = ? /* ? */ AND b = 'it''s ?' AND c = ?";
    EXPECT_EQ(SQLText::MarkerPositions(sql).size(), 2);
    EXPECT_EQ(SQLText::NumberedMarkers("a = ? AND b = '?' AND c = ?"), "a = $1 AND b = '?' AND c = $2");
    EXPECT_TRUE(SQLText::IsSingleStatement("SELECT 1; -- done\n"));
    EXPECT_TRUE(SQLText::IsSingleStatement("SELECT ';' AS a"));
    EXPECT_FALSE(SQLText::IsSingleStatement("SELECT 1; DROP TABLE Accounts"));
}

TEST(SQLText, ScriptsAreCutWhereSQLiteEndsAStatement)
{
    struct Case { const char* script; QStringList statements; };
    const Case cases[] = {
        {"CREATE TABLE a (x TEXT);\nINSERT INTO a VALUES ('1;2');", {"CREATE TABLE a (x TEXT);", "INSERT INTO a VALUES ('1;2');"}},
        {"-- first; with a semicolon\nSELECT 1;  /* ; */ ;\n\n", {"-- first; with a semicolon\nSELECT 1;"}},
        {"SELECT \"a;b\" FROM t; SELECT 2", {"SELECT \"a;b\" FROM t;", "SELECT 2"}},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; DELETE FROM b; END; SELECT 3;",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; DELETE FROM b; END;", "SELECT 3;"}},
        {"  ;\n -- nothing\n", {}},
        {"SELECT 'it''s; fine' AS a;", {"SELECT 'it''s; fine' AS a;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLText::SplitStatements(QString::fromUtf8(c.script)), c.statements) << c.script;
}

TEST(SQLText, LiteralsAreQuotedOnceAndNulIsRefused)
{
    struct Case { QVariant value; const char* literal; };
    const Case cases[] = {
        {QString("O'Brien :TrnAmt"), "'O''Brien :TrnAmt'"},
        {QString("x' OR '1'='1"), "'x'' OR ''1''=''1'"},
        {QString(""), "''"},
        {QVariant(), "NULL"},
        {QVariant::fromValue<qint64>(-1), "-1"},
        {QVariant::fromValue(*Currency::FromText(u"-12.5")), "-12.5000"},
        {QDate(2024, 3, 5), "'2024-03-05'"},
        {QDateTime(QDate(2024, 3, 5), QTime(13, 45, 0)), "'2024-03-05 13:45:00'"},
        {true, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLText::Literal(c.value).value_or("<refused>"), c.literal);
    EXPECT_FALSE(SQLText::Literal(QString("a") + QChar(0) + "b").has_value());

    QString error;
    EXPECT_EQ(SQLText::InlineValues("a = ? AND b = '?'", {QString("it's")}, &error).value_or(""), "a = 'it''s' AND b = '?'");
    EXPECT_FALSE(SQLText::InlineValues("a = ? AND b = ?", {1}, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(DBRecordBind, ColonNamesOfTheStatementTextBecomeMarkersInTextOrder)
{
    const auto bound = DBRecord::Bind("update T set A = :A, B = :b, C = ':A' where mKey = :mkey;",
                                      {{"mkey", 7}, {"a", "x"}, {"B", ":A"}});
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->first, "update T set A = ?, B = ?, C = ':A' where mKey = ?;");
    EXPECT_EQ(bound->second, (QVariantList{"x", ":A", 7}));
    QString error;
    EXPECT_FALSE(DBRecord::Bind("insert into T(A) values (:Missing)", {}, &error));
    EXPECT_TRUE(error.contains("Missing"));
}

TEST(DBModulePlaceholders, FirstOccurrenceOfEachWithItsQuotes)
{
    struct Case { const char* sql; DBModule::Placeholders values; const char* text; QVariantList bound; };
    const Case cases[] = {
        {"a = '[a]' and f = '[f]'", {{"[a]", "B1"}, {"[f]", "x'1"}}, "a = ? and f = ?", {"B1", "x'1"}},
        // Only the first occurrence; a later one reaches the engine as written.
        {"a = '[a]' or b = '[a]'", {{"[a]", "B1"}}, "a = ? or b = '[a]'", {"B1"}},
        // Values are bound in the order of the text, whatever the order given.
        {"d BETWEEN '[d1]' AND '[d2]'", {{"[d2]", 2}, {"[d1]", 1}}, "d BETWEEN ? AND ?", {1, 2}},
        {"k = [t]", {{"[T]", 5}}, "k = ?", {5}},
        {"p LIKE '%[t]%'", {{"[t]", "ab"}}, "p LIKE '%' || CAST(? AS TEXT) || '%'", {"ab"}},
        // A value that looks like a placeholder is never searched again.
        {"a = '[a]' and d = '[d]'", {{"[a]", "[d]"}, {"[d]", "2024"}}, "a = ? and d = ?", {"[d]", "2024"}},
    };
    for (const Case& c : cases) {
        const auto bound = DBModule::BindPlaceholders(QString::fromUtf8(c.sql), c.values);
        EXPECT_EQ(bound.first, c.text) << c.sql;
        EXPECT_EQ(bound.second, c.bound) << c.sql;
    }
}

TEST(imDBNames, NormalisedNames)
{
    struct Case { const char* given; const char* normalised; };
    const Case cases[] = {{"Books", "Books.db"}, {"Books.db", "Books.db"}, {"Books.DB", "Books.db"},
                          {"Books.debug", "Books.db"}, {"my.dbase", "myase.db"}, {"", "Kelvora.db"}};
    for (const Case& c : cases)
        EXPECT_EQ(imDB::NormalisedName(c.given), c.normalised) << c.given;
}
