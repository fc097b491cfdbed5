#include "db/PostgreSQLText.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace {

struct Token
{
    enum Kind { None, Word, Name, Literal, Number, Parameter, Operator, Symbol };
    Kind kind = None;
    QStringView text;

    bool Is(Kind k, QStringView s) const { return kind == k && text.compare(s, Qt::CaseInsensitive) == 0; }
    bool IsWordOf(std::initializer_list<QStringView> words) const
    {
        return kind == Word && std::any_of(words.begin(), words.end(), [this](QStringView w) {
                   return text.compare(w, Qt::CaseInsensitive) == 0;
               });
    }
};

// The server's blanks are ASCII only: any other character is part of a word to it.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 0x80;
}

bool IsOperatorChar(QChar c)
{
    return QStringView(u"+-*/<>=~!@#%^&|`?").contains(c);
}

// Hands out the tokens of a text one by one, with blanks and comments passed over.
class Reader
{
public:
    Reader(const QString& text, bool backslashEscapes) : m_text(text), m_n(text.size()), m_backslash(backslashEscapes) {}

    Token Next()
    {
        SkipBlanks();
        if (m_i >= m_n)
            return {};
        const qsizetype from = m_i;
        const QChar c = m_text.at(m_i);
        const QChar next = At(m_i + 1);
        Token::Kind kind = Token::Symbol;
        if (c == u'\'') {
            SkipQuoted(m_backslash);
            kind = Token::Literal;
        } else if ((c == u'E' || c == u'e') && next == u'\'') {
            ++m_i;
            SkipQuoted(true);
            kind = Token::Literal;
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            ++m_i;
            SkipQuoted(m_backslash);
            kind = Token::Literal;
        } else if (QStringView(u"BbXx").contains(c) && next == u'\'') {
            ++m_i;
            SkipQuoted(false);
            kind = Token::Literal;
        } else if ((c == u'U' || c == u'u') && next == u'&' && (At(m_i + 2) == u'\'' || At(m_i + 2) == u'"')) {
            m_i += 2;
            kind = At(m_i) == u'\'' ? Token::Literal : Token::Name;
            SkipQuoted(false);
        } else if (c == u'"') {
            SkipQuoted(false);
            kind = Token::Name;
        } else if (c == u'$') {
            kind = Dollar();
        } else if (IsLetter(c)) {
            while (m_i < m_n && (IsLetter(At(m_i)) || IsDigit(At(m_i)) || At(m_i) == u'$'))
                ++m_i;
            kind = Token::Word;
        } else if (IsDigit(c) || (c == u'.' && IsDigit(next))) {
            ++m_i;
            while (m_i < m_n && (IsDigit(At(m_i)) || IsLetter(At(m_i)) || (At(m_i) == u'.' && At(m_i + 1) != u'.')))
                ++m_i;
            kind = Token::Number;
        } else if (IsOperatorChar(c)) {
            // An operator ends where a comment begins, as the server ends it.
            ++m_i;
            while (m_i < m_n && IsOperatorChar(At(m_i)) && !CommentAt(m_i))
                ++m_i;
            kind = Token::Operator;
        } else {
            ++m_i;
        }
        return {kind, QStringView(m_text).mid(from, m_i - from)};
    }

private:
    QChar At(qsizetype i) const { return i < m_n ? m_text.at(i) : QChar(); }
    bool CommentAt(qsizetype i) const
    {
        return (At(i) == u'-' && At(i + 1) == u'-') || (At(i) == u'/' && At(i + 1) == u'*');
    }

    void SkipBlanks()
    {
        while (m_i < m_n) {
            if (IsBlank(At(m_i))) {
                ++m_i;
            } else if (At(m_i) == u'-' && At(m_i + 1) == u'-') {
                while (m_i < m_n && At(m_i) != u'\n' && At(m_i) != u'\r')
                    ++m_i;
            } else if (At(m_i) == u'/' && At(m_i + 1) == u'*') {
                // Block comments nest: "/* a /* b */ c */" is one comment.
                int depth = 0;
                do {
                    if (At(m_i) == u'/' && At(m_i + 1) == u'*') {
                        ++depth;
                        m_i += 2;
                    } else if (At(m_i) == u'*' && At(m_i + 1) == u'/') {
                        --depth;
                        m_i += 2;
                    } else {
                        ++m_i;
                    }
                } while (depth > 0 && m_i < m_n);
            } else {
                return;
            }
        }
    }

    // From an opening quote to just past its closing one: a doubled quote stands for one, and
    // with backslash escapes a backslash takes the character after it along.
    void SkipQuoted(bool backslash)
    {
        const QChar quote = At(m_i);
        ++m_i;
        while (m_i < m_n) {
            const QChar c = m_text.at(m_i);
            if (backslash && c == u'\\') {
                m_i += 2;
            } else if (c != quote) {
                ++m_i;
            } else if (At(m_i + 1) == quote) {
                m_i += 2;
            } else {
                ++m_i;
                return;
            }
        }
        m_i = std::min(m_i, m_n);
    }

    // "$1" is a parameter; "$$" or "$tag$" opens a body that only the same tag closes.
    Token::Kind Dollar()
    {
        qsizetype j = m_i + 1;
        if (IsDigit(At(j))) {
            while (IsDigit(At(j)))
                ++j;
            m_i = j;
            return Token::Parameter;
        }
        if (IsLetter(At(j))) {
            while (IsLetter(At(j)) || IsDigit(At(j)))
                ++j;
        }
        if (At(j) != u'$') {
            ++m_i;
            return Token::Symbol;
        }
        const QStringView tag = QStringView(m_text).mid(m_i, j + 1 - m_i);
        const qsizetype close = QStringView(m_text).indexOf(tag, j + 1);
        m_i = close < 0 ? m_n : close + tag.size();
        return Token::Literal;
    }

    const QString& m_text;
    const qsizetype m_n;
    const bool m_backslash;
    qsizetype m_i = 0;
};

bool IsSemicolon(const Token& t)
{
    return t.Is(Token::Symbol, u";");
}

// Where a WITH list stands: before a name's AS, before its body, or past a body (before
// another name or the query that reads them).
enum class WithList { None, Head, Body, AfterBody };

// One level of parentheses, or the statement's own.
struct Parentheses
{
    bool distinctOn = false;   // DISTINCT ON (…)
    WithList with = WithList::None;
};

QString WordOf(const Token& t)
{
    return t.kind == Token::Word ? t.text.toString().toUpper() : QString();
}

} // namespace

QString PostgreSQLText::FirstWord(const QString& sql)
{
    // A text may open with empty statements: the server passes over them.
    Reader reader(sql, false);
    Token t = reader.Next();
    while (IsSemicolon(t))
        t = reader.Next();
    return WordOf(t);
}

QStringList PostgreSQLText::FirstWords(const QString& script, bool backslashEscapes)
{
    QStringList words;
    Reader reader(script, backslashEscapes);
    bool atStart = true;
    for (Token t = reader.Next(); t.kind != Token::None; t = reader.Next()) {
        if (IsSemicolon(t)) {
            atStart = true;
        } else if (atStart) {
            words.append(WordOf(t));
            atStart = false;
        }
    }
    return words;
}

bool PostgreSQLText::HoldsResultStar(const QString& sql, bool backslashEscapes)
{
    Reader reader(sql, backslashEscapes);
    std::vector<Parentheses> open(1);   // the statement's own level at the bottom
    bool closedDistinctOn = false;      // the last ")" closed DISTINCT ON (…)
    Token beforePrevious;
    Token previous;   // None at the start of the text
    for (Token t = reader.Next(); t.kind != Token::None; beforePrevious = previous, previous = t, t = reader.Next()) {
        if (IsSemicolon(t)) {
            open.assign(1, {});
            continue;
        }
        const bool statementStart = previous.kind == Token::None || IsSemicolon(previous);
        // A query may begin here: "TABLE t" here is "SELECT * FROM t".
        bool queryStart = statementStart || previous.Is(Token::Symbol, u"(")
            || previous.IsWordOf({u"UNION", u"INTERSECT", u"EXCEPT", u"ALL", u"DISTINCT"});
        Parentheses& level = open.back();
        if (level.with == WithList::AfterBody) {
            // Past a body: its SEARCH or CYCLE clause, another name, or the query itself.
            if (t.Is(Token::Symbol, u",")) {
                level.with = WithList::Head;
            } else if (t.Is(Token::Symbol, u"(")
                       || t.IsWordOf({u"SELECT", u"VALUES", u"TABLE", u"INSERT", u"UPDATE", u"DELETE", u"MERGE"})) {
                level.with = WithList::None;
                queryStart = true;
            }
        } else if (level.with == WithList::Head && t.Is(Token::Word, u"AS")) {
            level.with = WithList::Body;
        }
        if (t.Is(Token::Symbol, u"(")) {
            // Within a WITH list these hold a name's columns or its body.
            open.push_back({previous.Is(Token::Word, u"ON") && beforePrevious.Is(Token::Word, u"DISTINCT")});
        } else if (t.Is(Token::Symbol, u")")) {
            closedDistinctOn = open.back().distinctOn;
            if (open.size() > 1)
                open.pop_back();
            if (open.back().with == WithList::Body)
                open.back().with = WithList::AfterBody;
        } else if (t.Is(Token::Word, u"WITH")) {
            // Elsewhere WITH belongs to a type, a function's rows or an option.
            if (queryStart)
                level.with = WithList::Head;
        } else if (t.Is(Token::Operator, u"*")) {
            // After a word that is no list's opening, a number, a value or a closing ")",
            // "*" multiplies; after "(" it is COUNT(*)'s. After DISTINCT ON (…) it is counted.
            if (statementStart || previous.Is(Token::Symbol, u",") || previous.Is(Token::Symbol, u".")
                || (previous.Is(Token::Symbol, u")") && closedDistinctOn)
                || previous.IsWordOf({u"SELECT", u"DISTINCT", u"ALL", u"RETURNING"}))
                return true;
        } else if (t.Is(Token::Word, u"TABLE")) {
            // CREATE, ALTER, DROP, LOCK or TRUNCATE TABLE stand elsewhere.
            if (queryStart)
                return true;
        }
    }
    return false;
}
