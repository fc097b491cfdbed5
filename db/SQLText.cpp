/*
 * Turns bound values into the few kinds a statement can carry, and reads SQL text closely enough
 * to find its markers, cut it into statements and drop redundant conditions. Normalise feeds
 * Literal, which InlineValues writes into the places MarkerPositions finds; NumberedMarkers uses
 * the same places. SplitStatements follows SQLite's rule for a complete statement, on which
 * IsSingleStatement rests. ImpliedFoldsLeftOut works on the tokens from Pieces, and its result
 * goes with the check in Holds, because a shortened text may depend on two bound values being
 * equal. None of these functions keeps state between calls.
 */
#include "db/SQLText.h"

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

// Sorts a value into one of the kinds by its exact meta type. A null value, and a date or time
// that is invalid, come back as the untouched default Value; a type with no branch of its own is
// carried as its text.
SQLText::Value SQLText::Normalise(const QVariant& value)
{
    Value v;
    if (!value.isValid() || value.isNull())
        return v;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        // An amount carries both forms: text with four decimals, and a double beside it.
        v.kind = Kind::Amount;
        v.text = c.ToText(4);
        v.number = c.ToDouble();
    } else if (type == QMetaType::fromType<bool>()) {
        v.kind = Kind::Integer;
        v.integer = value.toBool() ? 1 : 0;
    } else if (type == QMetaType::fromType<int>() || type == QMetaType::fromType<uint>()
               || type == QMetaType::fromType<qlonglong>() || type == QMetaType::fromType<qulonglong>()
               || type == QMetaType::fromType<long>() || type == QMetaType::fromType<short>()) {
        v.kind = Kind::Integer;
        v.integer = value.toLongLong();
    } else if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>()) {
        v.kind = Kind::Double;
        v.number = value.toDouble();
    } else if (type == QMetaType::fromType<QDate>()) {
        const QDate d = value.toDate();
        if (d.isValid()) {
            v.kind = Kind::Text;
            v.text = DateText(d);
        }
    } else if (type == QMetaType::fromType<QDateTime>()) {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid()) {
            v.kind = Kind::Text;
            v.text = DateTimeText(dt);
        }
    } else if (type == QMetaType::fromType<QByteArray>()) {
        v.kind = Kind::Blob;
        v.blob = value.toByteArray();
    } else {
        v.kind = Kind::Text;
        v.text = value.toString();
    }
    return v;
}

// Gives the message for the first offending text, or an empty string when there is nothing to
// refuse. The statement is checked before its values, and values are numbered from 1 in the
// message.
QString SQLText::NulRefusal(const QString& sql, const QVariantList& values)
{
    if (sql.contains(QChar(0)))
        return QStringLiteral("A statement holding a NUL character cannot be run.");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.metaType() == QMetaType::fromType<QByteArray>())
            continue;   // blobs are bytes, stored whole everywhere
        if (value.metaType() == QMetaType::fromType<QString>()
            && static_cast<const QString*>(value.constData())->contains(QChar(0)))
            return QStringLiteral("Text holding a NUL character cannot be stored (value %1).").arg(i + 1);
    }
    return QString();
}

QString SQLText::DateText(const QDate& date)
{
    // Every posting binds dates: the four-digit years are written by hand, the same
    // text as the formatter's, which serves the rest.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Invalid dates and years outside 1000 to 9999 go to the formatter, since the digit arithmetic
    // below writes exactly four places for the year.
    if (!date.isValid() || year < 1000 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // For 2026-03-05 the year's digits come from 2026 / 1000 = 2, 2026 / 100 % 10 = 0, 2026 / 10 %
    // 10 = 2 and 2026 % 10 = 6; month and day are padded to two places in the same way.
    const char16_t text[10] = {
        char16_t(u'0' + year / 1000),      char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
        char16_t(u'0' + year % 10),        u'-',                            char16_t(u'0' + month / 10),
        char16_t(u'0' + month % 10),       u'-',                            char16_t(u'0' + day / 10),
        char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString SQLText::DateTimeText(const QDateTime& dateTime)
{
    const QTime t = dateTime.time();
    // Midnight is written as the date alone, so such a value has the same text as a plain date.
    // Milliseconds are not looked at and are not written in the longer form either.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return DateText(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// Walks the text and reports every character that stands outside literals,
// quoted names and comments.
template <typename Visit>
void ScanPlain(const QString& sql, Visit visit)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            const QChar close = c;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    // A doubled quote is one character of the literal, not its end: in 'it''s ?'
                    // the scan goes on to the last quote, and the question mark is not reported.
                    if (i + 1 < n && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing quote. For a literal left open i is already at the end, and
            // going one past it just ends the outer loop.
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            i += 2;
            // Block comments do not nest here: the first closing pair ends the comment, and one
            // left open takes the rest of the text.
            while (i < n && !(sql.at(i) == u'*' && i + 1 < n && sql.at(i + 1) == u'/'))
                ++i;
            i += 2;
        } else {
            visit(i, c);
            ++i;
        }
    }
}

} // namespace

QList<qsizetype> SQLText::MarkerPositions(const QString& sql)
{
    // The positions come out in rising order, which the functions that copy the text between them
    // rely on. In "a = ? AND b = '?'" only position 4 is given.
    QList<qsizetype> positions;
    ScanPlain(sql, [&](qsizetype at, QChar c) {
        if (c == u'?')
            positions.append(at);
    });
    return positions;
}

QString SQLText::NumberedMarkers(const QString& sql)
{
    const QList<qsizetype> positions = MarkerPositions(sql);
    QString out;
    // Two more characters for each marker are enough up to $99, which takes three places instead
    // of one; beyond that the string simply grows.
    out.reserve(sql.size() + positions.size() * 2);
    qsizetype from = 0;
    int number = 0;
    // Copies the text up to each marker and writes the number in its place, counting from 1: "a =
    // ? AND b = ?" becomes "a = $1 AND b = $2".
    for (qsizetype at : positions) {
        out += QStringView(sql).mid(from, at - from);
        out += u'$' + QString::number(++number);
        from = at + 1;
    }
    out += QStringView(sql).mid(from);
    return out;
}

// Semicolons count as blank too, so "; -- note" holds nothing to run, and neither does an empty
// text or a comment left open. SplitStatements uses this to drop empty statements.
bool SQLText::IsBlank(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(text.at(i) == u'*' && i + 1 < n && text.at(i + 1) == u'/'))
                ++i;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

bool SQLText::IsSingleStatement(const QString& sql)
{
    // Ended where SQLite itself ends a statement: a trigger's body is one with its trigger.
    return SplitStatements(sql).size() <= 1;
}

namespace {

bool IsWordChar(QChar c)
{
    // Everything from 0x80 up belongs to a word, so a keyword next to such a character is not
    // taken for the keyword alone.
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The tokens and states by which SQLite decides that a statement is complete.
enum Token { Semi, Space, Other, Explain, Create, Temp, Trigger, End };
// The row is the state reached and the column the token, so the columns must stay in the order of
// the Token enum. State 1 means complete. "SELECT 1;" goes 0, 2, 1. In "CREATE TRIGGER ... SELECT
// 1; END;" the words lead to 4 and 5, the inner semicolon to 6, END to 7 and the last semicolon to
// 1; any other word after the inner semicolon leads back to 5.
constexpr quint8 kNext[8][8] = {
    /*            Semi Space Other Explain Create Temp Trigger End */
    /* invalid */ {1, 0, 2, 3, 4, 2, 2, 2},
    /* start   */ {1, 1, 2, 3, 4, 2, 2, 2},
    /* normal  */ {1, 2, 2, 2, 2, 2, 2, 2},
    /* explain */ {1, 3, 3, 2, 4, 2, 2, 2},
    /* create  */ {1, 4, 2, 2, 2, 4, 5, 2},
    /* trigger */ {6, 5, 5, 5, 5, 5, 5, 5},
    /* semi    */ {6, 6, 5, 5, 5, 5, 5, 7},
    /* end     */ {1, 7, 5, 5, 5, 5, 5, 5},
};

// Only a whole word matches, in any letter case; BEGIN and all other words are Other, as the table
// does not tell them apart.
Token WordToken(QStringView word)
{
    if (word.compare(u"create", Qt::CaseInsensitive) == 0)
        return Create;
    if (word.compare(u"trigger", Qt::CaseInsensitive) == 0)
        return Trigger;
    if (word.compare(u"temp", Qt::CaseInsensitive) == 0 || word.compare(u"temporary", Qt::CaseInsensitive) == 0)
        return Temp;
    if (word.compare(u"end", Qt::CaseInsensitive) == 0)
        return End;
    if (word.compare(u"explain", Qt::CaseInsensitive) == 0)
        return Explain;
    return Other;
}

} // namespace

// One pass over the text, ending a statement exactly where SQLite itself would call
// it complete: at a semicolon outside literals, quoted names and comments, and
// inside a trigger only at "; END ;". A literal or comment left open holds the rest.
QStringList SQLText::SplitStatements(const QString& script)
{
    QStringList statements;
    // A comment in front of a statement stays with it, while a piece of blanks, comments and
    // semicolons alone is dropped.
    auto keep = [&](qsizetype from, qsizetype to) {
        const QString text = script.mid(from, to - from).trimmed();
        if (!IsBlank(text))
            statements.append(text);
    };
    const qsizetype n = script.size();
    qsizetype start = 0;
    int state = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        Token token = Other;
        qsizetype next = i + 1;
        if (c == u';') {
            token = Semi;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            token = Space;
        } else if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            // When the end is not found, the loop stops with start where it was, so the final keep
            // takes everything from there as one statement.
            const qsizetype close = script.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                break;
            token = Space;
            next = close + 2;
        } else if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            const qsizetype close = script.indexOf(u'\n', i);
            token = Space;
            next = close < 0 ? n : close + 1;
        } else if (c == u'[' || c == u'`' || c == u'"' || c == u'\'') {
            // A doubled quote needs no case of its own: 'it''s' is read as two literals side by
            // side, both Other, and the semicolons within stay hidden all the same.
            const qsizetype close = script.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            if (close < 0)
                break;
            next = close + 1;
        } else if (IsWordChar(c)) {
            // The word is taken to its end before it is judged, so that ENDING is not read as END.
            while (next < n && IsWordChar(script.at(next)))
                ++next;
            token = WordToken(QStringView(script).mid(i, next - i));
        }
        state = kNext[state][token];
        // A semicolon inside a trigger's body leads to state 6 and does not cut. After a cut the
        // table starts again from 0, as for a new text.
        if (token == Semi && state == 1) {
            keep(start, next);
            start = next;
            state = 0;
        }
        i = next;
    }
    keep(start, n);
    return statements;
}

// Writes a value as SQL source. Text is quoted with its own quotes doubled, so "it's" becomes
// 'it''s'; text holding a NUL character has no literal, and the result is empty.
std::optional<QString> SQLText::Literal(const QVariant& value)
{
    const Value v = Normalise(value);
    switch (v.kind) {
    case Kind::Null:
        return QStringLiteral("NULL");
    case Kind::Integer:
        return QString::number(v.integer);
    case Kind::Double:
        // Seventeen significant digits are enough for any finite double to be read back as the
        // same value.
        return QString::number(v.number, 'g', 17);
    case Kind::Amount:
        return v.text;
    case Kind::Blob:
        return QStringLiteral("X'") + QString::fromLatin1(v.blob.toHex()) + u'\'';
    case Kind::Text:
        break;
    }
    if (v.text.contains(QChar(0)))
        return std::nullopt;
    QString quoted = v.text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

std::optional<QString> SQLText::InlineValues(const QString& sql, const QVariantList& values, QString* error)
{
    // The markers are found once, in the statement as given, so a question mark inside an inserted
    // text is never taken for another marker.
    const QList<qsizetype> positions = MarkerPositions(sql);
    // A wrong number of values is refused before anything is written. The error pointer may be
    // null, and no half-filled statement is returned on failure.
    if (positions.size() != values.size()) {
        if (error)
            *error = QStringLiteral("The statement has %1 markers but %2 values were given.")
                         .arg(positions.size()).arg(values.size());
        return std::nullopt;
    }
    QString out;
    qsizetype from = 0;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const std::optional<QString> literal = Literal(values.at(k));
        if (!literal) {
            if (error)
                *error = QStringLiteral("A text value holding a NUL character cannot be stored.");
            return std::nullopt;
        }
        out += QStringView(sql).mid(from, positions.at(k) - from);
        out += *literal;
        from = positions.at(k) + 1;
    }
    out += QStringView(sql).mid(from);
    return out;
}

namespace {

// A statement cut into the pieces that decide where a fold may be left out; blanks and
// comments are dropped, literals and quoted names are one token each.
struct Piece
{
    enum Kind { Word, Name, Literal, Marker, Symbol } kind;
    qsizetype from;
    qsizetype to;
};

// None when the text names its parameters (?1, :a, @a, $a): only plain markers are followed.
std::optional<QList<Piece>> Pieces(const QString& sql)
{
    QList<Piece> pieces;
    const qsizetype n = sql.size();
    // A word may not begin with "$", which names a parameter; it may hold one after.
    const auto wordChar = [](QChar c) { return c != u'$' && IsWordChar(c); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // At the end of the text this is a null character, which matches none of the tests below.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // Only the quote characters can be doubled; a square bracket ends its name at
                    // the first closing one.
                    if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For a literal left open j stops at the end of the text, and the limit keeps the
            // piece from reaching beyond it.
            pieces.append({c == u'\'' ? Piece::Literal : Piece::Name, i, std::min(j + 1, n)});
            i = j + 1;
        } else if (c == u'?') {
            if (next.isDigit())
                return std::nullopt;
            pieces.append({Piece::Marker, i, i + 1});
            ++i;
        } else if ((c == u':' || c == u'@' || c == u'$') && wordChar(next)) {
            // The cast in "a::text" ends here as well: its second colon stands before a word, so
            // such a text is left as written.
            return std::nullopt;
        } else if (wordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordChar(sql.at(j)))
                ++j;
            pieces.append({Piece::Word, i, j});
            i = j;
        } else {
            // These are kept whole so that the "=" within "<=" or "!=" is not mistaken for an
            // equality when conditions are matched.
            static const QStringList pairs = {"<>", "!=", "==", "<=", ">=", "||", "<<", ">>", "->"};
            const qsizetype size = pairs.contains(QStringView(sql).mid(i, 2).toString()) ? 2 : 1;
            pieces.append({Piece::Symbol, i, i + size});
            i += size;
        }
    }
    return pieces;
}

} // namespace

bool SQLText::WithoutFolds::Holds(const QVariantList& given) const
{
    for (const auto& [a, b] : sameValues) {
        // An index with no value given fails the check, while an empty list of pairs passes it.
        if (a >= given.size() || b >= given.size())
            return false;
        const QVariant& x = given.at(a);
        const QVariant& y = given.at(b);
        // The types must agree as well as the values, so an int 5 and a qlonglong 5 do not count
        // as the same.
        if (x.metaType() != y.metaType() || x != y)
            return false;
    }
    return true;
}

// Looks for "a = b AND lower(a COLLATE "BINARY") = lower(b COLLATE "BINARY")" and leaves out
// everything from that AND on, as the plain equality already decides it. The match is narrow on
// purpose of the checks below: an operand is a marker or a plain or qualified name, and any other
// shape stays as it is. When nothing is cut, the text comes back as given.
SQLText::WithoutFolds SQLText::ImpliedFoldsLeftOut(const QString& sql)
{
    WithoutFolds asWritten;
    asWritten.sql = sql;
    const std::optional<QList<Piece>> found = Pieces(sql);
    if (!found)
        return asWritten;
    const QList<Piece>& p = *found;
    const qsizetype n = p.size();
    const auto text = [&](qsizetype k) { return QStringView(sql).mid(p[k].from, p[k].to - p[k].from); };
    const auto isWord = [&](qsizetype k, QStringView word) {
        return k >= 0 && k < n && p[k].kind == Piece::Word && text(k).compare(word, Qt::CaseInsensitive) == 0;
    };
    const auto isSymbol = [&](qsizetype k, QStringView symbol) {
        return k >= 0 && k < n && p[k].kind == Piece::Symbol && text(k) == symbol;
    };

    // Which markers come before each piece, and which ANDs close a BETWEEN.
    QList<qsizetype> markerBefore(n + 1, 0);
    QList<bool> betweenAnd;
    betweenAnd.resize(n);   // each false
    // One count of open BETWEENs for each parenthesis level; the bottom one is never removed, so
    // last() has an entry even when closing parentheses are in excess. In "x BETWEEN ? AND ? AND y
    // = ?" the first AND uses up the count and is marked, the second is a true conjunction.
    QList<int> pendingBetween{0};
    for (qsizetype k = 0; k < n; ++k) {
        // For a marker's own piece, markerBefore[k] is thus the index of its value, counted from
        // 0; the last entry is the number of all markers.
        markerBefore[k + 1] = markerBefore[k] + (p[k].kind == Piece::Marker ? 1 : 0);
        if (isSymbol(k, u"(")) {
            pendingBetween.append(0);
        } else if (isSymbol(k, u")")) {
            if (pendingBetween.size() > 1)
                pendingBetween.removeLast();
        } else if (isWord(k, u"BETWEEN")) {
            ++pendingBetween.last();
        } else if (isWord(k, u"AND") && pendingBetween.last() > 0) {
            --pendingBetween.last();
            betweenAnd[k] = true;
        }
    }

    // An operand: a marker, a name or a qualified name; its length in pieces, 0 when none.
    const auto operandAt = [&](qsizetype k) -> qsizetype {
        if (k >= n)
            return 0;
        if (p[k].kind == Piece::Marker)
            return 1;
        if (p[k].kind != Piece::Word)
            return 0;
        // Quoted names and literals are no operands here. Of a name in three parts only two are
        // taken, and the dot left beside them makes the later tests fail, so the condition stays.
        return isSymbol(k + 1, u".") && k + 2 < n && p[k + 2].kind == Piece::Word ? 3 : 1;
    };
    const auto operandEndingAt = [&](qsizetype k) -> qsizetype {
        if (k < 0)
            return 0;
        if (p[k].kind == Piece::Marker)
            return 1;
        if (p[k].kind != Piece::Word)
            return 0;
        return isSymbol(k - 1, u".") && k - 2 >= 0 && p[k - 2].kind == Piece::Word ? 3 : 1;
    };
    const auto sameOperand = [&](qsizetype a, qsizetype aLength, qsizetype b, qsizetype bLength) {
        if (aLength != bLength)
            return false;
        for (qsizetype k = 0; k < aLength; ++k) {
            // Two markers always compare equal, since both are "?"; whether their values agree is
            // left to sameValues and Holds.
            if (p[a + k].kind != p[b + k].kind || text(a + k).compare(text(b + k), Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    };
    // lower(operand COLLATE "BINARY") at k: the operand's place and length, and the piece after.
    struct Lowered
    {
        qsizetype at = -1;
        qsizetype length = 0;
        qsizetype end = -1;
    };
    const auto loweredAt = [&](qsizetype k) -> Lowered {
        if (!isWord(k, u"lower") || !isSymbol(k + 1, u"("))
            return {};
        const qsizetype length = operandAt(k + 2);
        const qsizetype c = k + 2 + length;
        // The collation may be quoted or bare, in any letter case; the mid call takes the quotes
        // off.
        const bool binary = c + 1 < n
                            && ((p[c + 1].kind == Piece::Name && text(c + 1).mid(1, text(c + 1).size() - 2).compare(
                                                                         u"BINARY", Qt::CaseInsensitive) == 0)
                                || isWord(c + 1, u"BINARY"));
        if (length == 0 || !isWord(c, u"COLLATE") || !binary || !isSymbol(c + 2, u")"))
            return {};
        return {k + 2, length, c + 3};
    };
    // What may follow the fold without taking it into an expression of its own.
    static const QStringList clauseWords = {"AND",    "OR",    "WHERE", "GROUP", "ORDER",  "HAVING", "LIMIT", "UNION",
                                            "EXCEPT", "INTERSECT", "LEFT", "INNER", "JOIN", "CROSS",  "WINDOW"};
    // If "|| x" or another operator follows, the second lower(...) is part of a larger expression
    // and the fold cannot be cut alone.
    const auto endsAnExpression = [&](qsizetype k) {
        if (k >= n || isSymbol(k, u")") || isSymbol(k, u";") || isSymbol(k, u","))
            return true;
        return p[k].kind == Piece::Word && clauseWords.contains(text(k).toString(), Qt::CaseInsensitive);
    };
    // What may stand before the equality without taking its first operand.
    const auto startsACondition = [&](qsizetype k) {
        // In "a + b = c" a plus sign stands before b, so "b = c" is no condition of its own. The
        // AND of a BETWEEN is refused too, because what follows it is the upper bound.
        return isSymbol(k, u"(") || isWord(k, u"WHERE") || isWord(k, u"ON") || isWord(k, u"OR")
               || (isWord(k, u"AND") && !betweenAnd[k]);
    };

    WithoutFolds lean;
    QList<std::pair<qsizetype, qsizetype>> cuts;   // text ranges left out
    QList<bool> kept(markerBefore[n], true);
    for (qsizetype k = 1; k < n; ++k) {
        if (!isWord(k, u"AND") || betweenAnd[k])
            continue;
        const Lowered first = loweredAt(k + 1);
        if (first.at < 0 || !isSymbol(first.end, u"="))
            continue;
        const Lowered second = loweredAt(first.end + 1);
        if (second.at < 0 || !endsAnExpression(second.end))
            continue;
        // The equality before it: left = right, standing as a condition of its own.
        const qsizetype rightLength = operandEndingAt(k - 1);
        const qsizetype right = k - rightLength;
        if (rightLength == 0 || !isSymbol(right - 1, u"="))
            continue;
        const qsizetype leftLength = operandEndingAt(right - 2);
        const qsizetype left = right - 1 - leftLength;
        if (leftLength == 0 || !startsACondition(left - 1))
            continue;
        // The fold may name the two sides in the same order as the equality or the other way
        // round.
        const bool straight = sameOperand(left, leftLength, first.at, first.length)
                              && sameOperand(right, rightLength, second.at, second.length);
        const bool crossed = sameOperand(left, leftLength, second.at, second.length)
                             && sameOperand(right, rightLength, first.at, first.length);
        if (!straight && !crossed)
            continue;
        const bool leftMarker = p[left].kind == Piece::Marker;
        const bool rightMarker = p[right].kind == Piece::Marker;
        // With markers on both sides the fold stays, as only one pair of values is noted for a
        // cut.
        if (leftMarker && rightMarker)
            continue;
        if (leftMarker || rightMarker) {
            // In "n = ? AND lower(n COLLATE "BINARY") = lower(? COLLATE "BINARY")" the equality
            // has marker 0 and the fold marker 1. The pair {0, 1} is noted for Holds, and value 1
            // is no longer bound.
            const qsizetype equalityMarker = markerBefore[leftMarker ? left : right];
            const qsizetype foldMarker = markerBefore[p[first.at].kind == Piece::Marker ? first.at : second.at];
            lean.sameValues.append({equalityMarker, foldMarker});
            kept[foldMarker] = false;
        }
        // The range starts after the right operand and ends with the closing parenthesis, so the
        // AND goes too. The ranges come in rising order without overlap, which the copying below
        // needs.
        cuts.append({p[k - 1].to, p[second.end - 1].to});
    }
    if (cuts.isEmpty())
        return asWritten;

    lean.changed = true;
    lean.markers = markerBefore[n];
    qsizetype from = 0;
    for (const auto& [begin, end] : cuts) {
        lean.sql += QStringView(sql).mid(from, begin - from);
        from = end;
    }
    lean.sql += QStringView(sql).mid(from);
    // Lists the indexes of the given values that the shortened text still binds, in marker order;
    // in the example above that is 0 alone.
    for (qsizetype m = 0; m < kept.size(); ++m) {
        if (kept[m])
            lean.values.append(m);
    }
    return lean;
}
