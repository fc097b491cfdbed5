#include "db/DBModule.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/PlainFile.h"
#include "db/imDB.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace DBModule {

namespace {

// An account id matched as the look-ups match it, A-Z folded only, on every engine: the
// plain equality beside it serves the index, this one decides (PostgreSQL's citext folds
// every letter by the database's locale, SQLite's NOCASE A-Z only, so the SQLite engine
// leaves this half out: SQLText::ImpliedFoldsLeftOut).
const QString kFoldedID = QStringLiteral("lower(Accounts.acctID COLLATE \"BINARY\") = lower(%1 COLLATE \"BINARY\")");
const QString kFoldedMovementID =
    QStringLiteral("lower(AcMov.AcctID COLLATE \"BINARY\") = lower(Accounts.acctID COLLATE \"BINARY\")");

// Private-use characters stand in for placeholders while the text is rebuilt.
constexpr char16_t kSentinelBase = 0xE000;

bool IsSentinel(QChar c, qsizetype count)
{
    return c.unicode() >= kSentinelBase && c.unicode() < kSentinelBase + count;
}

// The named query file, or an empty path (after the message) when it is missing.
QString QueryFile(const QString& name)
{
    const QString fileName = name + QStringLiteral(".sql");
    const QString path = QDir(Common::folderSQL).filePath(fileName);
    if (Common::folderSQL.isEmpty() || !QFileInfo::exists(path)) {
        KVUtils::MsgBox(fileName + QStringLiteral(" does not exist."));
        return QString();
    }
    return path;
}

// The text of a query file; "" after a message when it holds no statement (emptied, unreadable),
// so that a damaged file is never run as an empty query that reads no rows.
QString ReadQuery(const QString& path)
{
    const QString text = QString::fromUtf8(PlainFile::Read(path).value_or(QByteArray()));
    if (text.trimmed().isEmpty()) {
        KVUtils::MsgBox(QFileInfo(path).fileName() + QStringLiteral(" holds no statement."));
        return QString();
    }
    return text;
}

// The id for a query that names it twice, once for the index and once folded, then the rest.
Placeholders TwiceID(const QString& accountID, const Placeholders& rest = {})
{
    Placeholders values{{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}};
    values.append(rest);
    return values;
}

QStringList TextColumn(RecordSetPtr rs, const QString& column)
{
    QStringList out;
    if (!rs)
        return out;
    while (!rs->AtEnd()) {
        out.append(rs->Field(column).StringValue());
        rs->MoveNext();
    }
    return out;
}

// The type test of the balances: the trimmed type letter must occur in the given letters.
// None when the chart could not be read.
std::optional<bool> TypeIn(const QString& accountID, const QString& letters)
{
    RecordSetPtr rs = SQLSelect(QStringLiteral("Select Accounts.acType FROM Accounts WHERE Accounts.acctID = '[a]'"
                                               " AND ") + kFoldedID.arg(QStringLiteral("'[a]'")),
                                {{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
    if (!rs)
        return std::nullopt;
    if (rs->AtEnd())
        return true;
    const QString type = rs->Field(QStringLiteral("acType")).StringValue().trimmed();
    return letters.contains(type, Qt::CaseInsensitive);
}

// The "CurBal" that sql reads for an account whose type is among the letters; zero for an
// account of another type or none in the chart; none when the chart or the balance could not be read.
std::optional<Currency> ReadTypedBalance(const QString& accountID, const QString& letters, const QString& sql,
                                         const Placeholders& values)
{
    if (!imDB::db)
        return std::nullopt;
    const std::optional<bool> counted = TypeIn(accountID, letters);
    if (!counted)
        return std::nullopt;
    if (!*counted)
        return Currency();
    RecordSetPtr rs = SQLSelect(sql, values);
    if (!rs)
        return std::nullopt;
    if (rs->AtEnd())
        return Currency();
    return rs->Field(QStringLiteral("CurBal")).CurrencyValue();
}

} // namespace

std::pair<QString, QVariantList> BindPlaceholders(const QString& sql, const Placeholders& values)
{
    QString text = sql;
    const qsizetype count = values.size();
    for (qsizetype k = 0; k < count; ++k) {
        const QString& token = values.at(k).first;
        const qsizetype at = text.indexOf(token, 0, Qt::CaseInsensitive);
        if (token.isEmpty() || at < 0)
            continue;
        const QChar sentinel(static_cast<char16_t>(kSentinelBase + k));
        const qsizetype end = at + token.size();
        const bool quoted = at > 0 && end < text.size() && text.at(at - 1) == u'\'' && text.at(end) == u'\''
                            && !(at > 1 && text.at(at - 2) == u'\'') && !(end + 1 < text.size() && text.at(end + 1) == u'\'');
        if (quoted)
            text.replace(at - 1, token.size() + 2, sentinel);
        else
            text.replace(at, token.size(), sentinel);
    }
    // Rebuild: a stand-in outside a literal is a marker; inside one it splits the literal.
    QString out;
    QVariantList bound;
    bool inLiteral = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsSentinel(c, count)) {
            bound.append(values.at(c.unicode() - kSentinelBase).second);
            if (inLiteral)
                out += QStringLiteral("' || CAST(? AS TEXT) || '");
            else
                out += u'?';
            continue;
        }
        if (c == u'\'')
            inLiteral = !inLiteral;   // a doubled quote flips twice and stays inside
        out += c;
    }
    return {out, bound};
}

RecordSetPtr SQLSelect(const QString& sql, const Placeholders& values)
{
    if (!imDB::db)
        return nullptr;
    const auto bound = BindPlaceholders(sql, values);
    return imDB::db->SQLSelect(bound.first, bound.second);
}

bool SQLExecute(const QString& sql, const Placeholders& values)
{
    if (!imDB::db)
        return false;
    const auto bound = BindPlaceholders(sql, values);
    imDB::db->SQLExecute(bound.first, bound.second);
    return !imDB::db->Error();
}

QString GetSQL(const QString& name)
{
    const QString path = QueryFile(name);
    return path.isEmpty() ? QString() : ReadQuery(path);
}

RecordSetPtr RSfromSQL(const QString& name)
{
    return RSfromSQL(name, Placeholders());
}

RecordSetPtr RSfromSQL(const QString& name, const Placeholders& values)
{
    const QString path = QueryFile(name);
    const QString sql = path.isEmpty() ? QString() : ReadQuery(path);
    if (sql.isEmpty())
        return nullptr;
    return SQLSelect(sql, values);
}

QStringList AllAccounts()
{
    if (!imDB::db)
        return {};
    return TextColumn(imDB::db->SQLSelect(QStringLiteral("Select Accounts.acctID FROM Accounts ORDER BY Accounts.acctID")),
                      QStringLiteral("acctID"));
}

// The id look-ups name the id twice: once for the index, once to fold A-Z only, as
// SQLite's NOCASE does, on every engine.
bool AccountIDExists(const QString& accountID)
{
    RecordSetPtr rs = SQLSelect(GetSQL(QStringLiteral("AcExist")),
                                {{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
    return rs && !rs->AtEnd();
}

QString CaselessID(const QString& accountID)
{
    // Most ids are already upper case: they are shared, not copied.
    const qsizetype first = std::find_if(accountID.cbegin(), accountID.cend(),
                                         [](QChar c) { return c >= u'a' && c <= u'z'; }) - accountID.cbegin();
    if (first == accountID.size())
        return accountID;
    QString folded = accountID;
    for (qsizetype i = first; i < folded.size(); ++i) {
        const QChar c = folded.at(i);
        if (c >= u'a' && c <= u'z')
            folded[i] = QChar(c.unicode() - ('a' - 'A'));
    }
    return folded;
}

QSet<QString> CaselessIDs(const QStringList& accountIDs)
{
    QSet<QString> folded;
    for (const QString& id : accountIDs)
        folded.insert(CaselessID(id));
    return folded;
}

bool AccountIDTaken(const QString& accountID)
{
    const QString id = accountID.trimmed();
    // The engine's own comparison: PostgreSQL's citext folds every letter, as the
    // database's locale says.
    RecordSetPtr rs = SQLSelect(QStringLiteral("SELECT Accounts.mKey FROM Accounts WHERE Accounts.acctID = '[a]'"),
                                {{QStringLiteral("[a]"), id}});
    if (rs && !rs->AtEnd())
        return true;
    // And every letter folded alike on every engine; a chart of accounts is short.
    rs = SQLSelect(QStringLiteral("SELECT Accounts.acctID FROM Accounts"), {});
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        if (rs->Field(QStringLiteral("acctID")).StringValue().trimmed().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 AccountKeyFromID(const QString& accountID)
{
    RecordSetPtr rs = SQLSelect(GetSQL(QStringLiteral("AcFromID")),
                                {{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
    if (!rs || rs->AtEnd())
        return -1;
    return rs->Field(QStringLiteral("mKey")).IntegerValue();
}

QList<qint64> TransactionsForAccountID(const QString& accountID)
{
    QList<qint64> keys;
    RecordSetPtr rs = SQLSelect(GetSQL(QStringLiteral("TransFromID")), TwiceID(accountID));
    if (!rs)
        return keys;
    while (!rs->AtEnd()) {
        keys.append(rs->Field(QStringLiteral("mKey")).IntegerValue());
        rs->MoveNext();
    }
    return keys;
}

std::optional<QList<qint64>> CheckedTransactionsForAccountID(const QString& accountID)
{
    const QString sql = GetSQL(QStringLiteral("TransFromID"));
    if (sql.trimmed().isEmpty())
        return std::nullopt;
    RecordSetPtr rs = SQLSelect(sql, TwiceID(accountID));
    if (!rs)
        return std::nullopt;
    QList<qint64> keys;
    while (!rs->AtEnd()) {
        keys.append(rs->Field(QStringLiteral("mKey")).IntegerValue());
        rs->MoveNext();
    }
    return keys;
}

const QString& TransactionExistsSQL()
{
    // Known means the same account id, A-Z folded only as SQLite's NOCASE compares, and
    // the same FITID exactly as the bank wrote it (two lines whose FITIDs differ in letter
    // case are two lines), on every engine. The plain equalities come first so that the
    // indexes find the candidates; the engine's own text type is left for the exact test.
    // One fixed text (an engine that keeps prepared statements parses it once) looks in
    // the movements, then, only when none matched, in the lines waiting.
    static const QString known = QStringLiteral(
        "SELECT AcMov.mKey FROM AcMov WHERE AcMov.AcctID = ? and AcMov.FITID = ?"
        " and lower(AcMov.AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\")"
        " and CAST(AcMov.FITID AS TEXT) COLLATE \"BINARY\" = CAST(? AS TEXT) COLLATE \"BINARY\""
        " UNION ALL "
        "SELECT ImpTrans.mKey FROM ImpTrans WHERE ImpTrans.AcctID = ? and ImpTrans.FITID = ?"
        " and lower(ImpTrans.AcctID COLLATE \"BINARY\") = lower(? COLLATE \"BINARY\")"
        " and CAST(ImpTrans.FITID AS TEXT) COLLATE \"BINARY\" = CAST(? AS TEXT) COLLATE \"BINARY\""
        " LIMIT 1");
    return known;
}

bool TransactionExists(const QString& accountID, const QString& fitID)
{
    // Every manual movement has an empty FITID: an empty one never makes a line known.
    if (!imDB::db || fitID.isEmpty())
        return false;
    // An import asks this of every line: one list of values serves every call (nothing
    // runs between filling and reading it), and the first row found is enough.
    static QVariantList values(8, QVariant(QString()));
    for (qsizetype i = 0; i < values.size(); i += 2) {
        // Each text takes the place of the last line's: no value is made anew.
        values[i].setValue(accountID);
        values[i + 1].setValue(fitID);
    }
    bool found = false;
    imDB::db->SQLEach(TransactionExistsSQL(), values, [&found](const RowValues&) {
        found = true;
        return false;
    });
    return found;
}

QStringList AllERAccounts()
{
    return TextColumn(SQLSelect(GetSQL(QStringLiteral("AllER")), {}), QStringLiteral("acctID"));
}

QStringList AllALAccounts()
{
    return TextColumn(SQLSelect(GetSQL(QStringLiteral("AllAL")), {}), QStringLiteral("acctID"));
}

Currency CurrentBalance(const QString& accountID)
{
    return ReadCurrentBalance(accountID).value_or(Currency());
}

std::optional<Currency> ReadCurrentBalance(const QString& accountID)
{
    return ReadTypedBalance(
        accountID, QStringLiteral("ALB"),
        QStringLiteral("Select COALESCE(Accounts.opBal, 0) + (Select Total(AcMov.TrnAmt) FROM AcMov WHERE AcMov.AcctID = "
                       "Accounts.acctID AND ") + kFoldedMovementID
            + QStringLiteral(") CurBal FROM Accounts WHERE Accounts.acctID = '[a]' AND ") + kFoldedID.arg(QStringLiteral("'[a]'")),
        {{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
}

Currency CurrentProfLoss(const QString& accountID)
{
    return ReadCurrentProfLoss(accountID).value_or(Currency());
}

std::optional<Currency> ReadCurrentProfLoss(const QString& accountID)
{
    return ReadTypedBalance(
        accountID, QStringLiteral("ER"),
        QStringLiteral("Select COALESCE(Accounts.opBal, 0) + (Select Total(AcMov.TrnAmt) FROM AcMov WHERE AcMov.AcctID = "
                       "Accounts.acctID AND ") + kFoldedMovementID
            + QStringLiteral(" And AcMov.DtPosted >= '[d]') CurBal FROM Accounts WHERE Accounts.acctID = '[a]' AND ")
            + kFoldedID.arg(QStringLiteral("'[a]'")),
        {{QStringLiteral("[d]"), Common::YearStart}, {QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
}

Currency BalanceAsAt(const QString& accountID, const QDate& date)
{
    Currency total;
    if (!imDB::db)
        return total;
    RecordSetPtr rs = SQLSelect(GetSQL(QStringLiteral("BalAt1")), TwiceID(accountID));
    if (rs && !rs->AtEnd())
        total = rs->Field(QStringLiteral("opBal")).CurrencyValue();
    rs = SQLSelect(GetSQL(QStringLiteral("BalAt2")), TwiceID(accountID, {{QStringLiteral("[d]"), date}}));
    if (rs && !rs->AtEnd())
        total += rs->Field(QStringLiteral("Amt")).CurrencyValue();
    return total;
}

std::optional<Currency> ReadBalanceAsAt(const QString& accountID, const QDate& date)
{
    const std::optional<SignedAmount> balance = ReadSignedBalanceAsAt(accountID, date);
    return balance ? std::optional<Currency>(balance->Value()) : std::nullopt;
}

std::optional<SignedAmount> ReadSignedBalanceAsAt(const QString& accountID, const QDate& date)
{
    if (!imDB::db)
        return std::nullopt;
    const QString opening = GetSQL(QStringLiteral("BalAt1"));
    if (opening.isEmpty())
        return std::nullopt;
    RecordSetPtr rs = SQLSelect(opening, TwiceID(accountID));
    if (!rs)
        return std::nullopt;
    SignedAmount total;
    if (!rs->AtEnd())
        total = rs->Field(QStringLiteral("opBal")).SignedAmountValue();
    const QString movements = GetSQL(QStringLiteral("BalAt2"));
    if (movements.isEmpty())
        return std::nullopt;
    rs = SQLSelect(movements, TwiceID(accountID, {{QStringLiteral("[d]"), date}}));
    if (!rs)
        return std::nullopt;
    if (!rs->AtEnd())
        total += rs->Field(QStringLiteral("Amt")).SignedAmountValue();
    return total;
}

void ShowReadError()
{
    // Without an engine nothing was asked of one: start-up has already said why there are no books.
    if (!imDB::db || !imDB::db->Error())
        return;
    // A lost server connection is told once, not by every page read while it stays lost.
    if (imDB::db->ConnectionLost() && !imDB::db->FirstToTellLoss())
        return;
    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage());
}

} // namespace DBModule
