#pragma once

#include <QString>
#include <QStringList>

// A statement text read as the PostgreSQL server reads it: blanks, "--" comments and block
// comments (which nest) are passed over, and so are literals ('…' with doubled quotes, E'…'
// with backslash escapes, $tag$…$tag$ bodies) and quoted names, so that a ";" or a word inside
// them is never taken for the text's own. The one home of that reading for the PostgreSQL
// engine: which statements a script holds, and what a statement gives back.
class PostgreSQLText
{
public:
    // The first word of the text's first statement, in upper case; empty when it does not
    // begin with a word.
    static QString FirstWord(const QString& sql);
    // The first word of each statement of a script, in the script's order, as FirstWord gives
    // it; statements of blanks and comments alone are left out. backslashEscapes: the server
    // reads a backslash in a plain '…' literal as an escape (standard_conforming_strings off).
    static QStringList FirstWords(const QString& script, bool backslashEscapes = false);
    // True when a "*" may stand in what the statement gives back ("SELECT *", "t.*",
    // "RETURNING *", "TABLE t", also as the query after a WITH list): the columns it names
    // then follow the table as it is at each run. A "*" that multiplies (after a closing
    // parenthesis too, but for DISTINCT ON (…)) or stands in COUNT(*) does not count; one in
    // a subquery or in the body of a WITH list does.
    static bool HoldsResultStar(const QString& sql, bool backslashEscapes = false);
};
