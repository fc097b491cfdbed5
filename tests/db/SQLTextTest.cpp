// Marker handling, the quoting function and the record classes' name binding, without a database.
#include "core/Currency.h"
#include "db/DBModule.h"
#include "db/DBRecord.h"
#include "db/SQLText.h"
#include "db/imDB.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

// Of the seven question marks in the text, those in the literals, the quoted name and both
// comments are not counted, which leaves the markers after a = and c =. The newline matters: it
// ends the -- comment, so the WHERE clause is read as code again.
TEST(SQLText, MarkersOutsideLiteralsAndCommentsOnly)
{
    const QString sql = "SELECT '?', \"a?\" FROM t -- why?\nWHERE a = ? /* ? */ AND b = 'it''s ?' AND c = ?";
    EXPECT_EQ(SQLText::MarkerPositions(sql).size(), 2);
    // Numbering counts markers and not question marks: the one inside '?' is skipped, so the
    // marker for c becomes $2 and not $3. A number too high would point at a value nobody binds.
    EXPECT_EQ(SQLText::NumberedMarkers("a = ? AND b = '?' AND c = ?"), "a = $1 AND b = '?' AND c = $2");
    // What follows the last semicolon counts as a statement only if it is more than blanks and
    // comments. A semicolon inside a literal, as in the next case, ends nothing.
    EXPECT_TRUE(SQLText::IsSingleStatement("SELECT 1; -- done\n"));
    EXPECT_TRUE(SQLText::IsSingleStatement("SELECT ';' AS a"));
    EXPECT_FALSE(SQLText::IsSingleStatement("SELECT 1; DROP TABLE Accounts"));
    // A trigger's body is one statement with the trigger, as SQLite reads it.
    EXPECT_TRUE(SQLText::IsSingleStatement("CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; END;"));
    // The trigger ends at the semicolon after END, not at the one inside its body, so the SELECT
    // behind it is a second statement and the text is refused.
    EXPECT_FALSE(SQLText::IsSingleStatement("CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; END; SELECT 3"));
}

// A cut falls after a semicolon that ends a statement, and the piece keeps that semicolon.
// Semicolons in literals, quoted names, comments and trigger bodies do not cut.
TEST(SQLText, ScriptsAreCutWhereSQLiteEndsAStatement)
{
    struct Case { const char* script; QStringList statements; };
    // The rows also fix what becomes of the rest: a comment ahead of a statement stays with it,
    // pieces holding nothing but blanks, comments or a lone semicolon are dropped, and a last
    // statement without a semicolon is kept as it is.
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
    // Text is wrapped in quotes with inner quotes doubled, so x' OR '1'='1 stays one literal.
    // Numbers and amounts stand bare, an amount with four decimals (-12.5 gives -12.5000), and
    // true becomes 1. An empty string is '' while an empty variant is NULL; the two must not be
    // mixed up.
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
    // The NUL is joined in as a QChar because a plain C string would end at it, and the test would
    // then quote just "a".
    EXPECT_FALSE(SQLText::Literal(QString("a") + QChar(0) + "b").has_value());

    QString error;
    // Values go in at markers alone: it's fills the first one with its quote doubled, and the '?'
    // in the literal stays. In the next call two markers meet one value, so no text comes back and
    // the error says why.
    EXPECT_EQ(SQLText::InlineValues("a = ? AND b = '?'", {QString("it's")}, &error).value_or(""), "a = 'it''s' AND b = '?'");
    EXPECT_FALSE(SQLText::InlineValues("a = ? AND b = ?", {1}, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// Checks the date text against spelled-out values for years 1000 to 9999 and against Qt's own
// yyyy-MM-dd formatting outside that range. The same text must come out of DateText and of
// Normalise, so that a date bound as a value and one written directly agree.
TEST(SQLText, DatesAreWrittenYearMonthDayWhateverTheYear)
{
    struct Case { QDate date; const char* text; };
    // A nullptr text means that the expectation is taken from Qt when the case runs, as for years
    // 999, 10000 and -44. The null date is different: its expected text is given, and it is empty.
    const Case cases[] = {
        {QDate(2024, 1, 5), "2024-01-05"},   {QDate(1999, 12, 31), "1999-12-31"}, {QDate(1000, 1, 1), "1000-01-01"},
        {QDate(9999, 12, 31), "9999-12-31"}, {QDate(2000, 2, 29), "2000-02-29"},  {QDate(1970, 10, 10), "1970-10-10"},
        {QDate(999, 3, 4), nullptr},         {QDate(10000, 1, 1), nullptr},       {QDate(-44, 3, 15), nullptr},
        {QDate(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // Years beyond four digits take the formatter's own text.
        const QString expected = c.text ? QString::fromLatin1(c.text) : c.date.toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(SQLText::DateText(c.date), expected);
        // An invalid date becomes a Null value with empty text, not a Text value holding an empty
        // string. The years outside four digits are valid dates to Qt and so stay Text.
        const SQLText::Value v = SQLText::Normalise(QVariant(c.date));
        EXPECT_EQ(v.kind, c.date.isValid() ? SQLText::Kind::Text : SQLText::Kind::Null);
        EXPECT_EQ(v.text, expected);
    }
    // A time of exactly midnight is left off and the date stands alone; another time is appended
    // after a space, with each part padded to two digits.
    EXPECT_EQ(SQLText::DateTimeText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), "2024-03-01");
    EXPECT_EQ(SQLText::DateTimeText(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7))), "2024-03-01 09:05:07");
}

// If A.id = B.id holds, their lower-case forms are equal too, so a fold joined to that equality by
// AND filters nothing more and can go. The cases fix when this reasoning applies, and which bound
// values have to agree for it.
TEST(SQLText, AFoldThatRepeatsTheEqualityBeforeItIsLeftOutForSQLite)
{
    using Pairs = QList<std::pair<qsizetype, qsizetype>>;
    // Positions in values and sameValues count the markers of the text as written, from 0. In the
    // third case the markers are A.k (0), A.id (1), the fold's (2) and A.d (3): the fold's is
    // dropped, leaving {0, 1, 3}, and the pair {1, 2} says that values 1 and 2 must be the same.
    struct Case
    {
        const char* sql;
        const char* lean;           // nullptr: the text stands as written
        QList<qsizetype> values;    // the values bound to the markers kept
        Pairs sameValues;
    };
    // Starts with " AND " so that it can be appended directly to a condition; the test after the
    // table does this twice.
    const char* const fold = R"( AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))";
    const Case cases[] = {
        // Two columns, in either order, any letter case; the literal and the comment stay.
        {R"(SELECT 1 FROM A JOIN B ON (A.id=B.id AND lower(B.id COLLATE "BINARY") = lower(A.ID COLLATE "BINARY")) WHERE x = '?')",
         "SELECT 1 FROM A JOIN B ON (A.id=B.id) WHERE x = '?'", {}, {}},
        {R"(SELECT 1 FROM A LEFT JOIN B ON A.id = B.id and LOWER(A.id collate "binary") = lower(B.id COLLATE "BINARY") WHERE B.k = ? -- ?)",
         "SELECT 1 FROM A LEFT JOIN B ON A.id = B.id WHERE B.k = ? -- ?", {0}, {}},
        // A column and a marker: the fold's value must be the equality's.
        {R"(SELECT 1 FROM A WHERE A.k = ? AND A.id = ? AND lower(A.id COLLATE "BINARY") = lower(? COLLATE "BINARY") AND A.d < ?)",
         "SELECT 1 FROM A WHERE A.k = ? AND A.id = ? AND A.d < ?", {0, 1, 3}, {{1, 2}}},
        {R"(UPDATE A SET p = ? WHERE id = ? AND lower(? COLLATE "BINARY") = lower(id COLLATE "BINARY") AND q LIKE ?)",
         "UPDATE A SET p = ? WHERE id = ? AND q LIKE ?", {0, 1, 3}, {{1, 2}}},
        // Not the same operands, an inequality, or no equality just before: as written.
        {R"(SELECT 1 FROM A, B WHERE A.id = B.code AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE A.id = B.id AND lower(A.id COLLATE "BINARY") <> lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE A.id = B.id AND A.k = 1 AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        // The equality is not a condition of its own: negated, part of a BETWEEN, or of a sum.
        {R"(SELECT 1 FROM A, B WHERE NOT A.id = B.id AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE A.n BETWEEN 1 AND A.id = B.id AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE A.n + A.id = B.id AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        // The fold goes on into an expression, or is collated otherwise.
        {R"(SELECT 1 FROM A, B WHERE A.id = B.id AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY") = 0)", nullptr, {}, {}},
        {R"(SELECT 1 FROM A, B WHERE A.id = B.id AND lower(A.id COLLATE NOCASE) = lower(B.id COLLATE "BINARY"))", nullptr, {}, {}},
        // Inside a literal or a comment it is text; named markers are not followed.
        {R"(SELECT 'A.id = B.id AND lower(A.id COLLATE "BINARY") = lower(B.id COLLATE "BINARY")' FROM A)", nullptr, {}, {}},
        {R"(SELECT 1 FROM A WHERE A.id = ?1 AND lower(A.id COLLATE "BINARY") = lower(?1 COLLATE "BINARY"))", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SQLText::WithoutFolds lean = SQLText::ImpliedFoldsLeftOut(QString::fromUtf8(c.sql));
        EXPECT_EQ(lean.changed, c.lean != nullptr);
        EXPECT_EQ(lean.sql, QString::fromUtf8(c.lean ? c.lean : c.sql));
        // The marker count and the kept positions are compared only where the text was changed.
        // For a text left as written, the checks are that it is identical and asks for no equal
        // values.
        if (c.lean) {
            // The count is that of the original text, not of the shortened one, since callers
            // still hand over one value per original marker.
            EXPECT_EQ(lean.markers, SQLText::MarkerPositions(QString::fromUtf8(c.sql)).size());
            EXPECT_EQ(lean.values, c.values);
        }
        EXPECT_EQ(lean.sameValues, c.sameValues);
    }

    // Several in one statement, each where it stands.
    const QString twice = QStringLiteral("SELECT 1 FROM A JOIN B ON A.id = B.id") + fold
                          + QStringLiteral(" WHERE A.id = ?") + QString(fold).replace("B.id", "?");
    // The first fold compares two columns and needs no values. The second has B.id replaced by a
    // marker, so the text has markers 0 (the equality) and 1 (the fold), and only 0 is kept.
    const SQLText::WithoutFolds lean = SQLText::ImpliedFoldsLeftOut(twice);
    EXPECT_EQ(lean.sql, "SELECT 1 FROM A JOIN B ON A.id = B.id WHERE A.id = ?");
    EXPECT_EQ(lean.values, (QList<qsizetype>{0}));
    // Holds decides whether the shortened text may stand in for a given set of values. Bank1 and
    // BANK1 would satisfy the fold but are not the same value, text "1" and number 1 differ in
    // type, and a single value is too few for two markers; all three are refused.
    EXPECT_TRUE(lean.Holds({QString("Bank1"), QString("Bank1")}));
    EXPECT_FALSE(lean.Holds({QString("Bank1"), QString("BANK1")}));
    EXPECT_FALSE(lean.Holds({QString("1"), 1}));
    EXPECT_FALSE(lean.Holds({QString("Bank1")}));
}

TEST(DBRecordBind, ColonNamesOfTheStatementTextBecomeMarkersInTextOrder)
{
    // Names match whatever their letter case, and the values follow the text and not the list
    // given: A, B, then mKey, hence x, :A, 7. The :A inside the literal stays, and the value ":A"
    // is bound as data and not read as a name.
    const auto bound = DBRecord::Bind("update T set A = :A, B = :b, C = ':A' where mKey = :mkey;",
                                      {{"mkey", 7}, {"a", "x"}, {"B", ":A"}});
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->first, "update T set A = ?, B = ?, C = ':A' where mKey = ?;");
    EXPECT_EQ(bound->second, (QVariantList{"x", ":A", 7}));
    QString error;
    // A name in the text without a value fails the whole binding, and the error carries that name.
    EXPECT_FALSE(DBRecord::Bind("insert into T(A) values (:Missing)", {}, &error));
    EXPECT_TRUE(error.contains("Missing"));
}

// A placeholder standing alone in quotes is replaced together with them, since a marker left
// inside quotes would be plain text to the engine. Names match without regard to letter case, as
// [t] and [T] show.
TEST(DBModulePlaceholders, FirstOccurrenceOfEachWithItsQuotes)
{
    struct Case { const char* sql; DBModule::Placeholders values; const char* text; QVariantList bound; };
    // Inside a longer literal the quotes cannot simply go: '%[t]%' is split into '%', the marker
    // and '%', joined by ||, with the marker cast to text.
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
    // The ending is matched in any letter case and written as .db. By the expected names, my.dbase
    // loses the .db in its middle and gets a new one at the end, while Books.debug, which holds no
    // .db, loses all from the dot on. An empty name gets the default one.
    const Case cases[] = {{"Books", "Books.db"}, {"Books.db", "Books.db"}, {"Books.DB", "Books.db"},
                          {"Books.debug", "Books.db"}, {"my.dbase", "myase.db"}, {"", "Kelvora.db"}};
    for (const Case& c : cases)
        EXPECT_EQ(imDB::NormalisedName(c.given), c.normalised) << c.given;
}
