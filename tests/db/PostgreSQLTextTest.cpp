// Statement texts read as the PostgreSQL server reads them, without a server: where each
// statement of a script begins, and whether a statement's result list holds "*".
#include "db/PostgreSQLText.h"

#include <gtest/gtest.h>

namespace {

TEST(PostgreSQLText, EachStatementsFirstWordIsFoundPastCommentsAndLiterals)
{
    struct Case
    {
        const char* script;
        QStringList words;
        bool backslashEscapes = false;
    };
    const Case cases[] = {
        {"/* by hand */ DEALLOCATE ALL", {"DEALLOCATE"}},
        {"SELECT 1; /* c */ DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"-- c\n DEALLOCATE ALL", {"DEALLOCATE"}},
        {"-- c\r deallocate all", {"DEALLOCATE"}},
        {";; ; DEALLOCATE ALL;;", {"DEALLOCATE"}},
        // Block comments nest, as the server reads them.
        {"/* a /* b */ c */ DEALLOCATE ALL", {"DEALLOCATE"}},
        {"/* a /* b */ DEALLOCATE ALL; */ SELECT 1", {"SELECT"}},
        {"/* a /* b */ */ SELECT 1; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT 1 -- ; DEALLOCATE ALL", {"SELECT"}},
        // A ";" inside a literal, a quoted name or a body ends nothing.
        {"SELECT ';' ; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT 'a;b' AS \"x;y\"", {"SELECT"}},
        {"SELECT 'it''s; fine'; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT \"a\"\"; DEALLOCATE ALL\"", {"SELECT"}},
        {"SELECT $$;$$; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT $a$ ' ; $b$ $a$; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"DO $body$ BEGIN EXECUTE 'DEALLOCATE ALL'; END $body$", {"DO"}},
        // "$" inside a name opens no body; "$1" is a value's place.
        {"SELECT a$$b; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT $1; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        // E'…' takes backslash escapes; a plain literal only when the server is told so.
        {"SELECT E'\\'; DEALLOCATE ALL'", {"SELECT"}},
        {"SELECT e'\\\\'; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT '\\'; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"SELECT '\\'; DEALLOCATE ALL'", {"SELECT"}, true},
        {"SELECT X'0F'; SELECT U&'d\\0061t'; DEALLOCATE ALL", {"SELECT", "SELECT", "DEALLOCATE"}},
        // An operator ends where a comment begins.
        {"SELECT 2 */* c */ 3; DEALLOCATE ALL", {"SELECT", "DEALLOCATE"}},
        {"(SELECT 1); COMMIT", {"", "COMMIT"}},
        {"  /* only a comment */ ; -- and another\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostgreSQLText::FirstWords(QString::fromUtf8(c.script), c.backslashEscapes), c.words) << c.script;

    EXPECT_EQ(PostgreSQLText::FirstWord("  /* c /* d */ */ insert into AcMov(a) values ($1)"), "INSERT");
    EXPECT_EQ(PostgreSQLText::FirstWord(";DEALLOCATE ALL"), "DEALLOCATE");
    EXPECT_EQ(PostgreSQLText::FirstWord("(SELECT 1)"), "");
    EXPECT_EQ(PostgreSQLText::FirstWord(""), "");
}

TEST(PostgreSQLText, AStarInTheResultListIsFoundAndAProductIsNot)
{
    struct Case
    {
        const char* sql;
        bool star;
    };
    const Case cases[] = {
        {"Select * from Accounts Where mKey = $1", true},
        {"Select * FROM Accounts ORDER BY Accounts.acName", true},
        {"SELECT a.* FROM Accounts a", true},
        {"SELECT \"a\".* FROM Accounts a", true},
        {"SELECT (a).* FROM Accounts a", true},
        {"select acName, * from Accounts", true},
        {"SELECT DISTINCT * FROM Accounts", true},
        {"SELECT ALL * FROM Accounts", true},
        {"SELECT DISTINCT ON (acType) * FROM Accounts", true},
        {"SELECT/*c*/*FROM Accounts", true},
        {"insert into AcMov(AcctID) values ($1) RETURNING *", true},
        {"TABLE Accounts", true},
        {"SELECT acName FROM Accounts UNION ALL TABLE Names", true},
        {"SELECT s.acName FROM (SELECT * FROM Accounts) s", true},
        {"SELECT COUNT(*) FROM Accounts", false},
        {"SELECT opBal * 2 FROM Accounts", false},
        {"SELECT 2*3, $1 * 2, arr[1] * 2 FROM t", false},
        {"SELECT '*', \"*\", $$ * $$, E'\\'*' FROM t", false},
        {"SELECT a FROM t -- *", false},
        {"SELECT a /* * */ FROM t", false},
        {"ALTER TABLE Accounts ADD COLUMN Extra TEXT", false},
        {"CREATE TABLE t (a int); LOCK TABLE t; TRUNCATE TABLE t", false},
        {"SELECT acName FROM Accounts WHERE acctID = $1", false},
        // A closing ")" is followed by "*" only after DISTINCT ON (…); elsewhere it multiplies.
        {"SELECT DISTINCT ON ((acType)) * FROM Accounts", true},
        {"SELECT DISTINCT ON (acType) (opBal) * 2 FROM Accounts", false},
        {"SELECT SUM(a) * 100 FROM t", false},
        {"SELECT COALESCE(SUM(opBal), 0) * 100, (a + b) * 2, COUNT(*) FROM t", false},
        // The query after a WITH list, past nested parentheses, column lists, comments,
        // literals, bodies and quoted names, and past SEARCH and CYCLE clauses.
        {"WITH c AS (SELECT 1) TABLE Accounts", true},
        {"with c as materialized (select ')', \"(\", $$ ( $$, E'\\'(' /* ( */) table Accounts", true},
        {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3), "
         "d AS NOT MATERIALIZED (SELECT (1 + (2)) AS x) TABLE c",
         true},
        {"WITH RECURSIVE c AS (SELECT 1 AS n) CYCLE n SET seen USING path TABLE c", true},
        {"WITH c AS (SELECT 1) (TABLE c)", true},
        {"SELECT x FROM (WITH c AS (SELECT 1 AS x) TABLE c) s", true},
        {"WITH c AS (SELECT acName FROM Accounts) SELECT c.* FROM c", true},
        {"WITH c AS (DELETE FROM t RETURNING *) SELECT COUNT(*) FROM c", true},
        {"WITH c AS (SELECT ';') SELECT 1; TABLE Accounts", true},
        // A star in a list's body counts, as one in a subquery does.
        {"WITH c AS (SELECT * FROM Accounts) SELECT acName FROM c", true},
        {"WITH RECURSIVE c AS (SELECT 1 AS n) SEARCH DEPTH FIRST BY n SET ord SELECT n FROM c", false},
        {"WITH c AS (SELECT opBal FROM Accounts) SELECT SUM(opBal) * 100 FROM c", false},
        {"SELECT g FROM generate_series(1, 2) WITH ORDINALITY AS s(g, i)", false},
        {"SELECT CAST(d AS timestamp with time zone) FROM t", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostgreSQLText::HoldsResultStar(QString::fromUtf8(c.sql)), c.star) << c.sql;
}

} // namespace
