#include "import/TQIFIn.h"

#include "core/FixedText.h"
#include "core/kvExtendsDate.h"
#include "core/LargeLists.h"
#include "core/ShownText.h"
#include "import/LineKeys.h"
#include "import/StatementText.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_set>

namespace {

constexpr int kPayeeWidth = 120;
constexpr int kMemoWidth = 60;

// The next line of a text from `pos`, without its line end (CR, LF or CRLF); `pos` moves
// past it. `high` tells whether the line holds a byte outside ASCII.
QByteArrayView NextLine(QByteArrayView text, qsizetype& pos, bool& high)
{
    const char* data = text.data();
    const qsizetype start = pos;
    const qsizetype n = text.size();
    qsizetype i = start;
    unsigned char seen = 0;
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '\r' || c == '\n')
            break;
        seen |= c;
    }
    high = seen & 0x80;
    pos = i + 1;
    if (i < n && data[i] == '\r' && i + 1 < n && data[i + 1] == '\n')
        ++pos;
    return text.sliced(start, i - start);
}

inline char16_t Unit(QChar c) { return c.unicode(); }
inline char16_t Unit(char c) { return static_cast<unsigned char>(c); }

template <typename View>
bool IsDigit(View text, qsizetype i)
{
    return Unit(text[i]) >= u'0' && Unit(text[i]) <= u'9';
}

template <typename View>
bool IsDateSeparator(View text, qsizetype i)
{
    const char16_t c = Unit(text[i]);
    return c == u'/' || c == u'-' || c == u'.' || c == u'\'';
}

// Without the blanks around it, as QByteArrayView::trimmed, in place: it runs for every line.
inline QByteArrayView Trimmed(QByteArrayView text)
{
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}
inline QStringView Trimmed(QStringView text) { return text.trimmed(); }

// Text of a line that is plain ASCII, or of one already decoded.
inline QString ToText(QByteArrayView ascii) { return QString::fromLatin1(ascii); }
inline QString ToText(QStringView text) { return text.toString(); }

// A line outside ASCII as it is read: decoded as the one text it is (UTF-8, or code page
// 1252 when its bytes are no UTF-8, whatever the other lines are), trimmed, with its pound
// signs removed wherever they stand.
QString DecodedLine(QByteArrayView line)
{
    const QString decoded = StatementText::Decode(line, StatementText::Codec::Utf8);
    return QStringView(decoded).trimmed().toString().remove(QChar(0x00A3));
}

// Calls `f` with each line of the text as the reader takes it, trimmed: its bytes when it
// is plain ASCII, else decoded with its pound signs removed. `f` returns false to stop.
template <typename F>
void EachLineAsRead(QByteArrayView text, F f)
{
    qsizetype pos = 0;
    bool high = false;
    while (pos < text.size()) {
        const QByteArrayView line = NextLine(text, pos, high);
        if (!(high ? f(QStringView(DecodedLine(line))) : f(Trimmed(line))))
            return;
    }
}

// Whether the text bears the marks of a QIF statement: a line that opens a section ("!")
// or closes a record ("^"), each line taken as the reader takes it. A text without either,
// blank lines apart, is no QIF statement, whatever its lines begin with.
bool HasQIFMarks(QByteArrayView text)
{
    bool marked = false;
    bool blank = true;
    EachLineAsRead(text, [&](auto line) {
        const char16_t first = line.isEmpty() ? 0 : Unit(line[0]);
        marked = first == u'!' || first == u'^';
        blank = blank && first == 0;
        return !marked;
    });
    return marked || blank;
}

// The lines that close a record ("^" first on the line, after blanks at most): room for
// the records is given for these, and a "^" within a payee or memo asks for none.
qsizetype ClosingLines(QByteArrayView text)
{
    qsizetype count = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const auto* mark = static_cast<const char*>(std::memchr(at, '^', size_t(end - at)));
        if (!mark)
            break;
        const char* before = mark;
        while (before > begin && (before[-1] == ' ' || before[-1] == '\t'))
            --before;
        if (before == begin || before[-1] == '\n' || before[-1] == '\r')
            ++count;
        at = mark + 1;
    }
    return count;
}

// The kinds of statement a bank account takes, as QIF writers name them after "!Type:".
bool IsBankLike(const QString& type)
{
    for (const char* name : {"Bank", "Cash", "CCard", "Oth A", "Oth L"}) {
        if (type.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether a section of the type is one account's statement, of a kind the import takes or not.
bool IsAccountsStatement(const QString& type)
{
    return IsBankLike(type) || type.compare(u"Invst", Qt::CaseInsensitive) == 0;
}

// The kinds of investment account, as QIF writers name an account's type ("Mutual": a mutual fund's).
bool IsInvestment(const QString& type)
{
    for (const char* name : {"Invst", "Port", "401(k)/403(b)", "Mutual"}) {
        if (type.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What a list section holds, as the user is told it; empty for a section that is no list.
QString ListOf(const QString& type)
{
    static const std::pair<const char*, const char*> lists[] = {
        {"Cat", "categories"},   {"Class", "classes"}, {"Memorized", "memorized transactions"},
        {"Security", "securities"}, {"Prices", "prices"}, {"Template", "transaction templates"}};
    for (const auto& [name, what] : lists) {
        if (type.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return QLatin1StringView(what);
    }
    return QString();
}

// A header line after its "!": the word before the colon, and what follows it.
struct Header
{
    QString keyword;
    QString name;
    bool typed = false;   // a "!Type:" line
    bool account = false; // an "!Account" line
};
Header HeaderOf(const QString& written)
{
    const qsizetype colon = written.indexOf(u':');
    Header h;
    h.keyword = (colon < 0 ? written : written.first(colon)).trimmed();
    h.name = colon < 0 ? QString() : written.sliced(colon + 1).simplified();
    h.account = h.keyword.compare(u"Account", Qt::CaseInsensitive) == 0;
    h.typed = colon >= 0 && h.keyword.compare(u"Type", Qt::CaseInsensitive) == 0;
    return h;
}

// What a file holds beside a statement, found when it is refused, to tell the user what it is.
struct Contents
{
    QStringList lists;   // what each list section holds, each once, in file order
    int statements = 0;  // of accounts of any kind
    int bankStatements = 0;
    // The accounts that "!Account" blocks describe, by their type.
    int bankAccounts = 0;
    // By name, without regard to letter case; room refused to it reaches the reader's caller.
    std::unordered_set<QString> investmentAccounts;
    int otherAccounts = 0;              // of another type, or none: perhaps a bank account
    // Lists and the statements of several accounts: a whole book exported at once.
    bool WholeBook() const { return statements > 1 && !lists.isEmpty(); }
    // Lists (of prices, as a price export holds) and investment accounts, and no account of a
    // kind the import takes: no account's statement in it can be imported.
    bool InvestmentsOnly() const
    {
        return !lists.isEmpty() && Investments() > 0 && bankStatements == 0 && bankAccounts == 0 && otherAccounts == 0;
    }
    // The investment accounts described, or else the investment statements.
    int Investments() const
    {
        return investmentAccounts.empty() ? statements - bankStatements : int(investmentAccounts.size());
    }
};
Contents ContentsOf(QByteArrayView text)
{
    Contents contents;
    // From an "!Account" line to the next section, each account's lines end at its "^": the
    // reader takes what follows an account's block as more accounts, or refuses it.
    bool inBlock = false;
    bool described = false;
    QString name;
    QString type;
    const auto endAccount = [&]() {
        if (described) {
            if (IsBankLike(type))
                ++contents.bankAccounts;
            else if (IsInvestment(type))
                contents.investmentAccounts.insert(name.isEmpty() ? QString::number(contents.investmentAccounts.size())
                                                                  : QLatin1Char('N') + name.toCaseFolded());
            else
                ++contents.otherAccounts;
        }
        described = false;
        name.clear();
        type.clear();
    };
    EachLineAsRead(text, [&](auto line) {
        if (line.isEmpty())
            return true;
        const QString written = ToText(line);
        const QChar code = written.front().toUpper();
        if (code != u'!') {
            if (!inBlock)
                return true;
            if (code == u'^') {
                endAccount();
                return true;
            }
            described = true;
            if (code == u'N')
                name = written.sliced(1).trimmed();
            else if (code == u'T')
                type = written.sliced(1).simplified();
            return true;
        }
        // Any header ends an account's lines; only a section ends the accounts.
        endAccount();
        const Header h = HeaderOf(written.sliced(1));
        inBlock = h.account || (inBlock && !h.typed);
        if (!h.typed)
            return true;
        if (IsAccountsStatement(h.name)) {
            ++contents.statements;
            contents.bankStatements += IsBankLike(h.name) ? 1 : 0;
        } else if (const QString list = ListOf(h.name); !list.isEmpty() && !contents.lists.contains(list)) {
            contents.lists << list;
        }
        return true;
    });
    if (inBlock)
        endAccount();
    return contents;
}

// "a list of prices", "lists of classes and categories", "lists of classes, categories and prices".
QString ListsPhrase(const QStringList& lists)
{
    if (lists.size() == 1)
        return QStringLiteral("a list of ") + lists.first();
    return QStringLiteral("lists of ") + lists.first(lists.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + lists.last();
}

// What to do with a file that is more than one account's statement.
const QString kOneAccountOnly = QStringLiteral(
    "only one bank, cash or card account's transactions can be imported: export that account alone");
// What to do with a file that holds no such account at all.
const QString kNoBankAccount = QStringLiteral(
    "only a bank, cash or card account's transactions can be imported: export such an account's statement instead");

// What a section that is no bank-like statement holds, as the user is told it.
QString SectionKind(const QString& type)
{
    if (const QString list = ListOf(type); !list.isEmpty())
        return QStringLiteral("is a list of %1, not a bank, cash or card statement").arg(list);
    if (type.compare(u"Invst", Qt::CaseInsensitive) == 0)
        return QStringLiteral("holds an investment account, not a bank, cash or card statement");
    return QStringLiteral("is not a bank, cash or card statement (Bank, Cash, CCard, Oth A or Oth L)");
}

template <typename View>
QDate DateOf(View value)
{
    // Day and month of one or two digits, the year of four or two, each part ended by
    // a separator but the last, which ends the text. A part may be padded with blanks
    // before its digits ("8/ 1/97").
    const View text = Trimmed(value);
    int parts[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
        while (i < text.size() && Unit(text[i]) == u' ')
            ++i;
        const qsizetype start = i;
        for (; i < text.size() && IsDigit(text, i); ++i) {
            if (i - start < 4)
                parts[p] = parts[p] * 10 + (Unit(text[i]) - u'0');
        }
        const qsizetype digits = i - start;
        if (p < 2) {
            if (digits < 1 || digits > 2 || i >= text.size() || !IsDateSeparator(text, i))
                return QDate();
            ++i;
        } else if ((digits != 2 && digits != 4) || i != text.size()) {
            return QDate();
        } else if (digits == 2) {
            parts[2] = TQIFIn::FullYear(parts[2]);
        }
    }
    return QDate(parts[2], parts[1], parts[0]);
}

// The code of a field line: only letters of the ASCII range name a field, so their upper
// case is enough.
inline char16_t CodeOf(char16_t first)
{
    return first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
}

// Whether a line where accounts are described is a record's: a payee or a memo, which no
// account has, a "D" line that is a date or a "T" line that is an amount. An account's "D"
// line is its description, its "T" its type.
template <typename View>
bool IsRecordsLine(char16_t code, View value)
{
    if (code == u'P' || code == u'M')
        return true;
    if (code == u'D')
        return DateOf(value).isValid();
    if (code != u'T')
        return false;
    Currency amount;
    const auto read = StatementText::ReadAmount(value, amount, StatementText::Kind::QIF);
    return read == StatementText::AmountRead::Ok || read == StatementText::AmountRead::TooLarge;
}

} // namespace

void TQIFIn::Reset()
{
    FinancialTrans = Records();
    FinancialTrans.m_data->account = mAcctID;
    FileType.clear();
    mError.clear();
    mErrorLine = 0;
}

void TQIFIn::Fail(QString reason, qint64 line)
{
    Reset();
    mError = reason;
    mErrorLine = line;
}

void TQIFIn::FileName(const QString& path)
{
    mFileName = path;
    Reset();
    const auto read = [this](QByteArray bytes) { ReadText(std::move(bytes)); };
    if (const auto failed = StatementText::ReadFile(path, StatementText::Kind::QIF, read))
        Fail(*failed);
}

void TQIFIn::ReadText(QByteArray bytes)
{
    Reset();
    // A file in UTF-16 or UTF-32 is brought to UTF-8; each line is then decoded on its own.
    StatementText::TakeByteOrderMark(bytes);
    if (!bytes.isEmpty())
        DoIt(bytes);
}

void TQIFIn::AcctID(const QString& id)
{
    mAcctID = id;
    FinancialTrans.m_data->account = id;
}

QDate TQIFIn::ReadDate(QStringView value)
{
    return DateOf(value);
}

int TQIFIn::FullYear(int twoDigits)
{
    // The century that puts the year nearest today, looking at most 20 years ahead:
    // a statement is of the past, and of a near future at most.
    const int today = kvExtendsDate::Today().year();
    int year = today - today % 100 + twoDigits;
    if (year > today + 20)
        year -= 100;
    else if (year <= today - 80)
        year += 100;
    return year;
}

void TQIFIn::DoIt(QByteArrayView text)
{
    if (!HasQIFMarks(text)) {
        Fail(QStringLiteral("it is not a QIF statement (no \"!Type:\" line, no record closed by \"^\")"));
        return;
    }
    // The bytes are read where they lie: a line of plain ASCII (nearly every one) is read
    // as it stands, any other line is decoded first and then read alike.
    qsizetype pos = 0;
    qint64 lineNumber = 0;
    bool high = false;
    // Without a type line the file is taken as a bank statement.
    FileType = QStringLiteral("Bank");
    bool typed = false;           // a "!Type:" line has opened the statement
    // An "!Account" block describes an account and ends at its "^"; under "!Option:AutoSwitch"
    // it is a list of accounts that ends at the next header. After it, records belong to a
    // statement only once a "!Type:" line has opened one. In a block, a "D" line is an
    // account's description and a "T" line its type, unless it is a date or an amount; a
    // payee or a memo there is always a record's.
    enum class Block { None, Account, AfterAccount };
    Block block = Block::None;
    bool autoSwitch = false;
    qint64 accountLine = 0;       // the line of the last "!Account"
    bool accountOpen = false;     // the account described in the block has lines
    qint64 strayLine = 0;         // the first line after an account block with no "!Type:" since
    bool strayRecord = false;     // and whether those lines hold a record's line
    Records::Data& data = *FinancialTrans.m_data;
    Records::Line record;
    bool fields = false;          // the open record has field lines
    qint64 recordLine = 0;        // the open record's first line
    QString writtenDate;          // the open record's "D" value as written, when it is no date
    qint64 dateLine = 0;          // and its line
    // A record is kept when it is closed. One that would carry an amount and has no date
    // refuses the file, naming its "D" line, or its first line when it has none.
    auto close = [&]() -> bool {
        if (!record.date.isValid() && !StatementText::IsZeroLine(record.amount)) {
            if (writtenDate.isEmpty())
                Fail(QStringLiteral("a record of %1 has no date").arg(record.amount.ToText(2)), recordLine);
            else
                Fail(QStringLiteral("a record of %1 has no calendar date (\"%2\")")
                         .arg(record.amount.ToText(2), ShownText::Visible(writtenDate)),
                     dateLine);
            return false;
        }
        data.lines.push_back(record);
        record = Records::Line();
        fields = false;
        recordLine = 0;
        writtenDate.clear();
        return true;
    };
    // What else the file holds is looked for only when it is refused as more than one
    // account's, to tell the user what it is.
    std::optional<Contents> contents;
    auto contentsOf = [&]() -> const Contents& {
        if (!contents) {
            StatementText::Again(text);
            contents = ContentsOf(text);
        }
        return *contents;
    };
    // Refuses the file as more than one account's for the reason given at the line; a whole
    // book is told as one, wherever it is found out.
    auto refuseOneAccount = [&](const QString& reason, qint64 line) {
        const Contents& c = contentsOf();
        // A file of investments alone, such as an export of prices, holds no account to export alone.
        if (c.InvestmentsOnly())
            Fail(QStringLiteral("the file holds %1 and %2, not a bank, cash or card statement; ")
                         .arg(ListsPhrase(c.lists),
                              c.Investments() == 1 ? QStringLiteral("an investment account")
                                                   : QStringLiteral("%1 investment accounts").arg(c.Investments()))
                     + kNoBankAccount,
                 line);
        else if (c.WholeBook())
            Fail(QStringLiteral("the file holds a whole book of several accounts (%1, and the statements of %2 accounts), "
                                "not one account's statement; ").arg(ListsPhrase(c.lists)).arg(c.statements)
                     + kOneAccountOnly,
                 line);
        else
            Fail(reason + QStringLiteral("; ") + kOneAccountOnly, line);
    };
    // A record after an "!Account" block with no "!Type:" line since, or within the block,
    // belongs to no statement: another account's, or one of no known kind. Either refuses
    // the file; none is dropped.
    auto outsideStatement = [&](qint64 line) {
        if (typed || !data.lines.empty())
            refuseOneAccount(QStringLiteral("the file holds several accounts: a record of the account of line %1 follows the "
                                            "statement of type \"%2\"").arg(accountLine).arg(ShownText::Name(FileType)),
                             line);
        else
            refuseOneAccount(QStringLiteral("a record follows the account of line %1 with no \"!Type:\" line, so it is of no "
                                            "bank, cash or card statement").arg(accountLine),
                             line);
    };
    // The lines after an account block: a record, or a second account of an account list.
    auto refuseStray = [&]() {
        if (strayRecord) {
            outsideStatement(strayLine);
            return;
        }
        QString holds = QStringLiteral("the file holds an account list of several accounts (from line %1)").arg(accountLine);
        if (const Contents& c = contentsOf(); c.statements == 0)
            holds += (c.lists.isEmpty() ? QString() : QStringLiteral(" and ") + ListsPhrase(c.lists))
                     + QStringLiteral(", not a bank, cash or card statement");
        refuseOneAccount(holds, strayLine);
    };
    // A header line. "!Type:" opens the statement: of a kind a bank account takes, and
    // only one in a file. "!Account" opens a block that describes an account, read as no
    // record. Either ends the record before it. Any other header ("!Option:", "!Clear:")
    // describes the file and is passed over; it also ends an "!Account" block.
    auto header = [&](const QString& written) -> bool {
        if (strayLine > 0) {
            refuseStray();
            return false;
        }
        const Header h = HeaderOf(written);
        if (h.name.compare(u"AutoSwitch", Qt::CaseInsensitive) == 0) {
            if (h.keyword.compare(u"Option", Qt::CaseInsensitive) == 0)
                autoSwitch = true;
            else if (h.keyword.compare(u"Clear", Qt::CaseInsensitive) == 0)
                autoSwitch = false;
        }
        if (block == Block::Account)
            block = Block::AfterAccount;
        if (!h.account && !h.typed)
            return true;
        if (fields && !close())
            return false;
        recordLine = 0;   // lines of no field before it make no record
        if (h.account) {
            block = Block::Account;
            accountLine = lineNumber;
            accountOpen = false;
            return true;
        }
        if (!IsBankLike(h.name)) {
            refuseOneAccount(QStringLiteral("a section of type \"%1\" %2").arg(ShownText::Name(h.name), SectionKind(h.name)),
                             lineNumber);
            return false;
        }
        if (typed || !data.lines.empty()) {
            refuseOneAccount(QStringLiteral("the file holds several accounts: a second statement, of type \"%1\", follows "
                                            "the one of type \"%2\"").arg(ShownText::Name(h.name), ShownText::Name(FileType)),
                             lineNumber);
            return false;
        }
        FileType = h.name;
        typed = true;
        block = Block::None;
        return true;
    };
    // A line of an "!Account" block, or of what follows the block before a "!Type:" line.
    // A "^" that closes no line is passed over.
    auto accountsLine = [&](char16_t code, auto value) -> bool {
        if (block == Block::Account) {
            if (code == u'^') {
                if (accountOpen && !autoSwitch)
                    block = Block::AfterAccount;
                accountOpen = false;
                return true;
            }
            accountOpen = true;
            if (!IsRecordsLine(code, value))
                return true;
            if (autoSwitch)
                refuseOneAccount(QStringLiteral("the file holds several accounts: a record stands in the account list of "
                                                "line %1, not in a statement").arg(accountLine),
                                 lineNumber);
            else
                outsideStatement(lineNumber);
            return false;
        }
        if (code == u'^') {
            if (strayLine == 0)
                return true;
            refuseStray();
            return false;
        }
        if (strayLine == 0)
            strayLine = lineNumber;
        strayRecord = strayRecord || IsRecordsLine(code, value);
        return true;
    };

    // Payees repeat: a payee written as before is the one kept before, found through a table
    // of the places of the payees kept (a power of two in size, at most half full). A long
    // statement whose every line names a payee of its own so takes the payee's bytes and a
    // few more for each, not a text and a hash entry. The first place holds the empty payee
    // of a record without one.
    data.payees.emplace_back();
    std::vector<qint32, LargeLists::Allocator<qint32>> places(64, -1);
    auto bytesOf = [&data](qint32 place) {
        const Records::Payee& payee = data.payees[size_t(place)];
        return QByteArrayView(data.texts.data() + payee.at, payee.length);
    };
    auto placeOf = [&](QByteArrayView payee) {
        size_t mask = places.size() - 1;
        size_t slot = qHash(payee) & mask;
        for (; places[slot] >= 0; slot = (slot + 1) & mask) {
            if (bytesOf(places[slot]) == payee)
                return places[slot];
        }
        const auto place = qint32(data.payees.size());
        data.payees.push_back(Records::Payee{qint64(data.texts.size()), qint32(payee.size())});
        data.texts.insert(data.texts.end(), payee.begin(), payee.end());
        places[slot] = place;
        if (data.payees.size() * 2 > places.size()) {
            std::vector<qint32, LargeLists::Allocator<qint32>> grown(places.size() * 2, -1);
            mask = grown.size() - 1;
            for (qint32 kept = 1; kept < qint32(data.payees.size()); ++kept) {
                size_t free = qHash(bytesOf(kept)) & mask;
                while (grown[free] >= 0)
                    free = (free + 1) & mask;
                grown[free] = kept;
            }
            places = std::move(grown);
        }
        return place;
    };
    {
        const auto records = ClosingLines(text) + 1;
        data.lines.reserve(size_t(records));
        // The payees and memos, in UTF-8, seldom take more bytes than the file (the block grows
        // if they do): room for them is set aside once, and room left unwritten costs nothing.
        data.texts.reserve(size_t(text.size()));
    }

    // One line, trimmed: its bytes as they stand when it is plain ASCII, otherwise the
    // decoded line with its pound signs removed. False when the read fails.
    auto read = [&](auto line) -> bool {
        if (line.isEmpty())
            return true;
        const char16_t kind = Unit(line[0]);
        if (kind == u'!')
            return header(ToText(line.sliced(1)));
        const char16_t code = CodeOf(kind);
        const auto value = Trimmed(line.sliced(1));
        if (block != Block::None)
            return accountsLine(code, value);
        if (recordLine == 0)
            recordLine = lineNumber;
        switch (code) {
        case u'^':
            // A "^" that closes no field line ends no record: an empty record is none.
            if (!fields) {
                recordLine = 0;
                break;
            }
            if (!close())
                return false;
            break;
        case u'D':
            record.date = DateOf(value);
            // Only an unreadable date is ever shown again.
            if (record.date.isValid()) {
                writtenDate.clear();
            } else {
                writtenDate = ToText(value);
                dateLine = lineNumber;
            }
            fields = true;
            break;
        case u'P': {
            const auto written = value.first(std::min<qsizetype>(value.size(), kPayeeWidth - 1));
            // Plain ASCII: a byte is a character, and the cut fits the width.
            if constexpr (std::is_same_v<decltype(line), QByteArrayView>)
                record.payee = placeOf(written);
            else
                record.payee = placeOf(FixedText(ToText(written), kPayeeWidth).toUtf8());
            fields = true;
            break;
        }
        case u'T': {
            // An amount is read whole or the file is refused, with the line it stands on.
            const auto amount = StatementText::ReadAmount(value, record.amount, StatementText::Kind::QIF);
            if (amount == StatementText::AmountRead::Unreadable || amount == StatementText::AmountRead::TooLarge) {
                const QString written = ShownText::Visible(ToText(value));
                Fail(amount == StatementText::AmountRead::TooLarge
                         ? QStringLiteral("the amount \"%1\" is too large").arg(written)
                         : QStringLiteral("the amount \"%1\" cannot be read").arg(written),
                     lineNumber);
                return false;
            }
            fields = true;
            break;
        }
        case u'M': {
            // The later "M" line of a record wins; an earlier one stays unused in the block.
            const auto cut = value.first(std::min<qsizetype>(value.size(), kMemoWidth - 1));
            record.memoAt = qint64(data.texts.size());
            if constexpr (std::is_same_v<decltype(line), QByteArrayView>) {
                data.texts.insert(data.texts.end(), cut.begin(), cut.end());
            } else {
                const QByteArray memo = FixedText(ToText(cut), kMemoWidth).toUtf8();
                data.texts.insert(data.texts.end(), memo.begin(), memo.end());
            }
            record.memoLength = qint32(qint64(data.texts.size()) - record.memoAt);
            fields = true;
            break;
        }
        default:
            break;
        }
        return true;
    };

    // The lines read are wanted again only to tell what a refused file holds: a long
    // statement's bytes are let go a few megabytes at a time behind the line read.
    qsizetype passed = 0;
    while (pos < text.size()) {
        ++lineNumber;
        if ((lineNumber & 1023) == 0) {
            if (Progress && !Progress(pos, text.size())) {
                Fail(QStringLiteral("the read was cancelled"));
                return;
            }
            if (pos - passed >= StatementText::kPassedAtOnce) {
                StatementText::Passed(text.sliced(passed, pos - passed));
                passed = pos;
            }
        }
        const QByteArrayView line = NextLine(text, pos, high);
        if (!high) {
            if (!read(Trimmed(line)))
                return;
            continue;
        }
        if (!read(QStringView(DecodedLine(line))))
            return;
    }
    StatementText::Passed(text.sliced(passed));
    if (strayLine > 0) {
        refuseStray();
        return;
    }
    // A last record that has field lines but no closing "^" is kept.
    if (fields && !close())
        return;

    // Each payee's digest is taken once, and the lines are counted where they lie.
    places = decltype(places)();   // its room is handed back first
    for (qint32 place = 0; place < qint32(data.payees.size()); ++place)
        data.payees[size_t(place)].digest = LineKeys::DigestOf(bytesOf(place));
    auto& lines = data.lines;
    for (Records::Line& line : lines)
        line.digest = data.payees[size_t(line.payee)].digest;
    LineKeys::CountInPlace(
        lines.size(), [&](size_t i) { return lines[i].date; }, [&](size_t i) { return lines[i].amount; },
        [&](size_t i) { return lines[i].digest; }, [&](size_t i) -> qint32& { return lines[i].n; });
}

TQIFIn::Records::Records() : m_data(std::make_shared<Data>())
{
}

TQIFIn::TFinTran TQIFIn::Records::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    const Line& line = m_data->lines[size_t(i)];
    TFinTran t;
    t.ACCTID = m_data->account;
    t.FITID = LineKeys::KeyOf(line.date, line.amount, LineKeys::Parts{line.digest, line.n});
    t.DTPOSTED = line.date;
    const Payee& payee = m_data->payees[size_t(line.payee)];
    t.PAYEE = QString::fromUtf8(m_data->texts.data() + payee.at, payee.length);
    t.TRNAMT = line.amount;
    t.MEMO = QString::fromUtf8(m_data->texts.data() + line.memoAt, line.memoLength);
    return t;
}
