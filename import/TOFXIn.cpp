#include "import/TOFXIn.h"

#include "core/FixedText.h"
#include "core/ShownText.h"
#include "import/LineKeys.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 30;
constexpr int kWhole = 0;   // identities are never cut

inline char16_t Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : char16_t(static_cast<unsigned char>(c));
}
inline char16_t Fold(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

qsizetype NextChar(QByteArrayView text, qsizetype from, char c)
{
    // Values and tags are short: the next mark is mostly a few bytes on, nearer than a
    // call to the library's search would pay for.
    const qsizetype n = text.size();
    const char* data = text.data();
    const qsizetype near = std::min(n, from + 16);
    for (qsizetype i = from; i < near; ++i) {
        if (data[i] == c)
            return i;
    }
    if (near >= n)
        return -1;
    const void* hit = std::memchr(data + near, c, size_t(n - near));
    return hit ? static_cast<const char*>(hit) - data : -1;
}
qsizetype NextChar(QStringView text, qsizetype from, char c)
{
    return from >= text.size() ? -1 : text.indexOf(QChar(c), from);
}

constexpr std::string_view kCdataOpen = "<![cdata[";

// True when a CDATA section ("<![CDATA[", in any letter case) begins at `at`.
template <typename View>
bool CdataAt(View text, qsizetype at)
{
    const qsizetype m = qsizetype(kCdataOpen.size());
    if (at + m > text.size() || text[at + 1] != '!')
        return false;
    for (qsizetype k = 2; k < m; ++k) {
        if (Fold(text[at + k]) != char16_t(kCdataOpen[size_t(k)]))
            return false;
    }
    return true;
}

// The end of the CDATA section that begins at `at`: just past its "]]>", or the end
// of the text when it is never closed.
template <typename View>
qsizetype CdataEnd(View text, qsizetype at)
{
    for (qsizetype k = at + qsizetype(kCdataOpen.size()); k + 2 < text.size(); ++k) {
        if (text[k] == ']' && text[k + 1] == ']' && text[k + 2] == '>')
            return k + 3;
    }
    return text.size();
}

// The next "<" at or after `from` that may open a tag: a CDATA section is text, and
// whatever stands inside it is passed over.
template <typename View>
qsizetype NextTagStart(View text, qsizetype from)
{
    qsizetype i = NextChar(text, from, '<');
    while (i >= 0 && CdataAt(text, i))
        i = NextChar(text, CdataEnd(text, i), '<');
    return i;
}

// Calls `part(bytes, cdata)` for each piece of a value: the CDATA sections' contents,
// and the text between them.
template <typename View, typename Part>
void ValueParts(View value, Part part)
{
    qsizetype pos = 0;
    while (pos < value.size()) {
        qsizetype open = NextChar(value, pos, '<');
        while (open >= 0 && !CdataAt(value, open))
            open = NextChar(value, open + 1, '<');
        if (open < 0) {
            part(value.sliced(pos), false);
            return;
        }
        if (open > pos)
            part(value.sliced(pos, open - pos), false);
        const qsizetype end = CdataEnd(value, open);
        const qsizetype contentBegin = open + qsizetype(kCdataOpen.size());
        const qsizetype contentEnd = end - (end >= contentBegin + 3 && value[end - 1] == '>' ? 3 : 0);
        part(value.sliced(contentBegin, std::max(contentEnd, contentBegin) - contentBegin), true);
        pos = end;
    }
}

template <typename View>
bool HasCdata(View value)
{
    for (qsizetype i = NextChar(value, 0, '<'); i >= 0; i = NextChar(value, i + 1, '<')) {
        if (CdataAt(value, i))
            return true;
    }
    return false;
}

// The first "<tag>" or "</tag>" at or after `from`; `tag` is lower case, brackets included.
template <typename View>
qsizetype FindTag(View text, qsizetype from, std::string_view tag)
{
    const qsizetype m = qsizetype(tag.size());
    qsizetype i = from;
    while (true) {
        i = NextTagStart(text, i);
        if (i < 0 || i + m > text.size())
            return -1;
        qsizetype k = 1;
        while (k < m && Fold(text[i + k]) == char16_t(tag[size_t(k)]))
            ++k;
        if (k == m)
            return i;
        ++i;
    }
}

// Where an element stands: its opening tag, its value, and the end of the cut (the value
// and a closing tag that directly follows it).
struct Span
{
    qsizetype open = -1;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    qsizetype cutEnd = 0;
};

template <typename View>
Span ElementAt(View text, qsizetype open, qsizetype tagSize)
{
    Span s;
    s.open = open;
    if (s.open < 0)
        return s;
    s.valueBegin = s.open + tagSize;
    const qsizetype next = NextTagStart(text, s.valueBegin);
    s.valueEnd = next < 0 ? text.size() : next;
    s.cutEnd = s.valueEnd;
    if (next >= 0 && next + 1 < text.size() && text[next + 1] == '/') {
        const qsizetype close = NextChar(text, next, '>');
        if (close >= 0)
            s.cutEnd = close + 1;
    }
    return s;
}

template <typename View>
Span FindElement(View text, std::string_view openTag)
{
    return ElementAt(text, FindTag(text, 0, openTag), qsizetype(openTag.size()));
}

template <typename View>
View Section(View text, std::string_view openTag, std::string_view closeTag)
{
    const qsizetype open = FindTag(text, 0, openTag);
    if (open < 0)
        return View();
    const qsizetype close = FindTag(text, open, closeTag);
    if (close < 0)
        return text.sliced(open, qsizetype(openTag.size()));
    return text.sliced(open, close + qsizetype(closeTag.size()) - open);
}

template <typename View>
QDate DateOf(View text)
{
    text = text.trimmed();
    if (text.size() < 8)
        return QDate();
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < widths[p]; ++k, ++i) {
            const char16_t c = Fold(text[i]);
            if (c < u'0' || c > u'9')
                return QDate();
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);   // invalid when no calendar date
}

// Where a value's text begins, past the line structure before it: the line a refusal names.
const char* TextAt(QByteArrayView value)
{
    const QByteArrayView text = value.trimmed();
    return text.isEmpty() ? value.data() : text.data();
}

std::string OpenTagOf(const QString& tag)
{
    std::string open(1, '<');
    open.append(tag.toLower().toStdString());
    open.push_back('>');
    return open;
}

// A value as the text without line structure holds it: tabs and line ends go, the
// blanks next to its tags go, any other run of blanks becomes one blank. A value broken
// over two lines has its pieces joined without a blank. Most values are clean already
// and are returned as they stand; otherwise the cleaned bytes go into `storage`.
QByteArrayView Clean(QByteArrayView value, QByteArray& storage)
{
    // The line structure around a value (the common case) goes without a copy.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.isEmpty() && space(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && space(value.back()))
        value.chop(1);
    const qsizetype n = value.size();
    bool clean = true;
    for (qsizetype i = 0; i < n && clean; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\r' || c == '\n')
            clean = false;
        else if (c == ' ' && (i == 0 || i == n - 1 || value[i - 1] == ' '))
            clean = false;
    }
    if (clean)
        return value;
    storage.resize(n);
    char* o = storage.data();
    qsizetype out = 0;
    bool blank = false;
    for (const char c : value) {
        if (c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank && out > 0)
            o[out++] = ' ';
        blank = false;
        o[out++] = c;
    }
    storage.truncate(out);
    return storage;
}

qsizetype IndexOfCaseless(QByteArrayView text, QByteArrayView lowerNeedle, qsizetype from = 0)
{
    const qsizetype m = lowerNeedle.size();
    for (qsizetype i = from; i + m <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < m && Fold(text[i + k]) == char16_t(lowerNeedle[k]))
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

constexpr std::array<const char*, 9> kHeaderKeys = {
    "ofxheader", "data", "version", "security", "encoding", "charset", "compression", "oldfileuid", "newfileuid"};

// The header: a key may stand anywhere; its value ends at a line end, at the next
// header key or at "<", and is what follows the first ":" (all of it without one).
OFXModule::OFXHeaderRec ReadHeader(QByteArrayView header)
{
    QString values[kHeaderKeys.size()];
    const QByteArray text = header.trimmed().toByteArray() + '\r';
    for (size_t k = 0; k < kHeaderKeys.size(); ++k) {
        const QByteArrayView key(kHeaderKeys[k]);
        const qsizetype at = IndexOfCaseless(text, key);
        if (at < 0)
            continue;
        qsizetype end = at + key.size();
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '<')
            ++end;
        for (const char* other : kHeaderKeys) {
            const qsizetype next = IndexOfCaseless(QByteArrayView(text).first(end), QByteArrayView(other), at + key.size());
            if (next >= 0 && next < end)
                end = next;
        }
        QByteArrayView line = QByteArrayView(text).sliced(at, end - at);
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            line = line.sliced(colon + 1);
        values[k] = FixedText(QString::fromLatin1(line.trimmed()), kWidth);
    }
    OFXModule::OFXHeaderRec h;
    h.OFXHEADER = values[0];
    h.DATA = values[1];
    h.VERSION = values[2];
    h.SECURITY = values[3];
    h.ENCODING = values[4];
    h.CHARSET = values[5];
    h.COMPRESSION = values[6];
    h.OLDFILEUID = values[7];
    h.NEWFILEUID = values[8];
    return h;
}

// The code page of the body: an XML file's declaration, an SGML file's header. A body that
// declares none the reader knows is taken as UTF-8, text by text.
StatementText::Codec BodyCodec(QByteArrayView header, const OFXModule::OFXHeaderRec& h)
{
    const QByteArrayView trimmed = header.trimmed();
    if (trimmed.startsWith("<?")) {
        static const QRegularExpression declared(QStringLiteral(R"(<\?xml[^>]*?encoding\s*=\s*["']([^"']+)["'])"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto match = declared.match(QString::fromLatin1(trimmed));
        if (!match.hasMatch())
            return StatementText::Codec::Utf8;
        const QString name = match.captured(1).trimmed().toUpper();
        if (name == u"UTF-8" || name == u"UTF8")
            return StatementText::Codec::Utf8;
        if (name == u"WINDOWS-1252" || name == u"CP1252" || name == u"ISO-8859-1" || name == u"LATIN1"
            || name == u"US-ASCII")
            return StatementText::Codec::Windows1252;
        return StatementText::Codec::Utf8;
    }
    const QString encoding = h.ENCODING.toUpper();
    if (encoding == u"UTF-8" || encoding == u"UNICODE")
        return StatementText::Codec::Utf8;
    const QString charset = h.CHARSET.toUpper();
    if (charset == u"1252" || charset == u"WINDOWS-1252" || charset == u"ISO-8859-1")
        return StatementText::Codec::Windows1252;
    return StatementText::Codec::Utf8;
}

// The elements a line reads; a line takes each from its first occurrence in its block.
enum LineField { fFITID, fTRNTYPE, fREFNUM, fSIC, fPAYEEID, fNAME, fPAYEE, fEXTDNAME, fBANKACCTTO, fCCACCTTO,
                 fMEMO, fCURRENCY, fORIGCURRENCY, fDTPOSTED, fTRNAMT, kLineFields };
constexpr std::array<std::string_view, kLineFields> kLineTags = {
    "fitid", "trntype", "refnum", "sic", "payeeid", "name", "payee", "extdname", "bankacctto", "ccacctto",
    "memo", "currency", "origcurrency", "dtposted", "trnamt"};

// Which of `names` (lower case) the text is, in any letter case; -1 for none.
template <size_t N>
int NameOf(QByteArrayView text, const std::array<std::string_view, N>& names)
{
    for (size_t f = 0; f < N; ++f) {
        const std::string_view name = names[f];
        if (qsizetype(name.size()) != text.size())
            continue;
        qsizetype k = 0;
        while (k < text.size() && Fold(text[k]) == char16_t(name[size_t(k)]))
            ++k;
        if (k == text.size())
            return int(f);
    }
    return -1;
}

// The tags that give a body its structure, and the heading's elements.
enum Tag { tBank, tBankEnd, tCard, tCardEnd, tStatement, tStatementEnd, tCardStatement, tCardStatementEnd,
           tLine, tLineEnd, tLedger, tLedgerEnd, tAvailable, tAvailableEnd, tCurDef, tBankId, tAcctId,
           tAcctType, tDtStart, tDtEnd, tDtAsOf, tBalAmt, kTags };
constexpr std::array<std::string_view, kTags> kTagTexts = {
    "<bankmsgsrsv1>", "</bankmsgsrsv1>", "<creditcardmsgsrsv1>", "</creditcardmsgsrsv1>", "<stmtrs>", "</stmtrs>",
    "<ccstmtrs>", "</ccstmtrs>", "<stmttrn>", "</stmttrn>", "<ledgerbal>", "</ledgerbal>", "<availbal>",
    "</availbal>", "<curdef>", "<bankid>", "<acctid>", "<accttype>", "<dtstart>", "<dtend>", "<dtasof>",
    "<balamt>"};

// True when `tag` stands at `at`, in any letter case.
bool TagAt(QByteArrayView text, qsizetype at, Tag tag)
{
    const std::string_view t = kTagTexts[size_t(tag)];
    if (at + qsizetype(t.size()) > text.size())
        return false;
    for (size_t k = 0; k < t.size(); ++k) {
        if (Fold(text[at + qsizetype(k)]) != char16_t(t[k]))
            return false;
    }
    return true;
}

// Where each of those tags stands in the body, found in one pass over it, so that
// finding a block, a statement or a line costs a look-up rather than another pass.
// A look-up answers as FindTag over a part of the body would.
class TagIndex
{
public:
    explicit TagIndex(QByteArrayView body) : m_body(body)
    {
        size_t longest = 0;
        for (const std::string_view tag : kTagTexts)
            longest = std::max(longest, tag.size());
        const char* data = body.data();
        const qsizetype n = body.size();
        for (qsizetype i = NextTagStart(body, 0); i >= 0;) {
            // The name runs to the first ">"; a "<" before it, or a name longer than any
            // indexed one, makes this "<" no indexed tag.
            qsizetype k = i + 1;
            while (k < n && data[k] != '>' && data[k] != '<' && k - i < qsizetype(longest))
                ++k;
            if (k < n && data[k] == '>') {
                const int tag = NameOf(body.sliced(i, k + 1 - i), kTagTexts);
                // A line's own tags are only counted: the lines are read in one walk
                // through their statement, which meets them in order.
                if (tag == tLine)
                    ++m_lines;
                else if (tag >= 0 && tag != tLineEnd)
                    m_at[size_t(tag)].push_back(i);
            }
            i = NextTagStart(body, k);
        }
    }

    // The first `tag` at or after `from` that lies wholly in `part`, counted from the
    // start of `part`; -1 when there is none.
    qsizetype Find(QByteArrayView part, qsizetype from, Tag tag) const
    {
        if (part.isEmpty())
            return -1;
        const qsizetype start = part.data() - m_body.data();
        const std::vector<qsizetype>& at = m_at[size_t(tag)];
        const auto hit = std::lower_bound(at.begin(), at.end(), start + std::max<qsizetype>(from, 0));
        if (hit == at.end() || *hit + qsizetype(kTagTexts[size_t(tag)].size()) > start + part.size())
            return -1;
        return *hit - start;
    }

    // How many lines' opening tags the body holds, in its message blocks or outside them.
    qsizetype Lines() const { return m_lines; }

private:
    QByteArrayView m_body;
    std::array<std::vector<qsizetype>, kTags> m_at;
    qsizetype m_lines = 0;
};

class BodyReader
{
public:
    BodyReader(QByteArrayView body, StatementText::Codec codec, TOFXIn& reader, OFXLines& lines)
        : m_body(body), m_codec(codec), m_reader(reader), m_lines(lines), m_tags(body) {}

    // Empty when the body was read; otherwise why not.
    QString Read();
    // Where in the body the fault stands: the value, tag or line refused; null when the
    // failure is no one place's (a cancelled read).
    const char* FailedAt() const { return m_failedAt; }

private:
    // A value as the user is shown it in a message: its text, without line structure, and
    // every control and direction character escaped.
    QString Written(QByteArrayView value) const
    {
        QByteArray storage;
        return ShownText::Visible(StatementText::Decode(Plain(value, storage), m_codec));
    }
    QString Text(QByteArrayView value, int width) const
    {
        QByteArray storage;
        QString text;
        if (!HasCdata(value)) {
            text = StatementText::DecodeReferences(StatementText::Decode(Clean(value, storage), m_codec));
        } else {
            // A CDATA section's text is kept as written: no blank goes and no "&" is read. The
            // value is one text, its pieces read alike: in the code page when it is no UTF-8.
            const auto codec = StatementText::IsValidUtf8(value) ? m_codec : StatementText::Codec::Windows1252;
            ValueParts(value, [&](QByteArrayView part, bool cdata) {
                text += cdata ? StatementText::Decode(part, codec)
                              : StatementText::DecodeReferences(StatementText::Decode(Clean(part, storage), codec));
            });
        }
        return width == kWhole ? text : FixedText(text, width);
    }
    // Adds a line's text to the block of texts, as UTF-8; its length in bytes. Most values
    // are plain ASCII once their line structure is gone, and go in as they are written.
    qsizetype AddText(QByteArrayView value, int width)
    {
        QByteArray storage;
        const QByteArrayView clean = Clean(value, storage);
        bool plain = true;
        for (const char c : clean) {
            if (c < ' ' || c > '~' || c == '&' || c == '<') {
                plain = false;
                break;
            }
        }
        if (plain) {
            const qsizetype n = width == kWhole ? clean.size() : std::min<qsizetype>(clean.size(), width);
            Append(clean.data(), n);
            return n;
        }
        const QByteArray utf8 = Text(value, width).toUtf8();
        Append(utf8.constData(), utf8.size());
        return utf8.size();
    }
    // Room for the texts is set aside beforehand: a text goes in by a plain copy.
    void Append(const char* bytes, qsizetype n)
    {
        if (n <= 0)
            return;   // an empty value may have no bytes at all to copy from
        m_lines.texts.insert(m_lines.texts.end(), bytes, bytes + n);
    }
    QByteArrayView Value(QByteArrayView text, Tag tag) const
    {
        const Span s = ElementAt(text, m_tags.Find(text, 0, tag), qsizetype(kTagTexts[size_t(tag)].size()));
        return s.open < 0 ? QByteArrayView() : text.sliced(s.valueBegin, s.valueEnd - s.valueBegin);
    }
    QByteArrayView Section(QByteArrayView text, Tag openTag, Tag closeTag) const
    {
        const qsizetype open = m_tags.Find(text, 0, openTag);
        if (open < 0)
            return QByteArrayView();
        const qsizetype close = m_tags.Find(text, open, closeTag);
        if (close < 0)
            return text.sliced(open, qsizetype(kTagTexts[size_t(openTag)].size()));
        return text.sliced(open, close + qsizetype(kTagTexts[size_t(closeTag)].size()) - open);
    }
    // A date or an amount: the value's bytes without line structure, and without the
    // marks of a CDATA section around them.
    static QByteArrayView Plain(QByteArrayView value, QByteArray& storage)
    {
        if (!HasCdata(value))
            return Clean(value, storage);
        QByteArray part;
        ValueParts(value, [&](QByteArrayView piece, bool cdata) { storage += cdata ? piece : Clean(piece, part); });
        return QByteArrayView(storage).trimmed();
    }
    static QDate Date(QByteArrayView value)
    {
        QByteArray storage;
        return DateOf(Plain(value, storage));
    }
    static StatementText::AmountRead Amount(QByteArrayView value, Currency& amount)
    {
        QByteArray storage;
        return StatementText::ReadAmount(Plain(value, storage), amount, StatementText::Kind::OFX);
    }
    QString Statements(QByteArrayView block, Tag open, Tag close, QList<QByteArrayView>& statements,
                       const char*& failedAt) const;
    OFXModule::OFXBankHeaderRec Heading(QByteArrayView statement, qint64 number, bool card) const;
    QString Lines(QByteArrayView statement, quint32 number, bool card);
    QString ReadLine(QByteArrayView statement, qsizetype open, OFXLines::Line& line, qsizetype& end);

    QByteArrayView m_body;
    StatementText::Codec m_codec;
    TOFXIn& m_reader;
    OFXLines& m_lines;
    TagIndex m_tags;
    qint64 m_linesSinceProgress = 0;
    qsizetype m_passed = 0;        // the bytes of the body let go of
    const char* m_failedAt = nullptr;
    LineKeys m_keys;
};

// A statement without its closing tag runs to the end of its block; the read still
// fails, with the most particular reason found, at the statement's opening tag.
QString BodyReader::Statements(QByteArrayView block, Tag open, Tag close, QList<QByteArrayView>& statements,
                               const char*& failedAt) const
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype p = m_tags.Find(block, pos, open);
        if (p < 0)
            return QString();
        const qsizetype e = m_tags.Find(block, p, close);
        if (e < 0) {
            statements.append(block.sliced(p));
            failedAt = block.data() + p;
            return QStringLiteral("a statement has no closing tag: the file is cut short");
        }
        pos = e + qsizetype(kTagTexts[size_t(close)].size());
        statements.append(block.sliced(p, pos - p));
    }
}

OFXModule::OFXBankHeaderRec BodyReader::Heading(QByteArrayView statement, qint64 number, bool card) const
{
    OFXModule::OFXBankHeaderRec h;
    h.STMTNO = number;
    h.CURR = Text(Value(statement, tCurDef), kWidth);
    h.BANKID = Text(Value(statement, tBankId), kWhole);
    h.ACCTID = Text(Value(statement, tAcctId), kWhole);
    h.ACCTTYPE = Text(Value(statement, tAcctType), kWidth);
    if (card && h.ACCTTYPE.isEmpty())
        h.ACCTTYPE = QStringLiteral("CCARD");
    h.DTSTART = Date(Value(statement, tDtStart));
    h.DTEND = Date(Value(statement, tDtEnd));
    // The balances are not imported: one that cannot be read is left at 0.
    auto amount = [](QByteArrayView v) {
        Currency read;
        return Amount(v, read) == StatementText::AmountRead::Ok ? read : Currency();
    };
    const QByteArrayView ledger = Section(statement, tLedger, tLedgerEnd);
    h.LEDGERDTASOF = Date(Value(ledger, tDtAsOf));
    h.LEDGERBAL = amount(Value(ledger, tBalAmt));
    const QByteArrayView available = Section(statement, tAvailable, tAvailableEnd);
    h.AVAILDTASOF = Date(Value(available, tDtAsOf));
    h.AVAILBAL = amount(Value(available, tBalAmt));
    return h;
}

QString BodyReader::ReadLine(QByteArrayView statement, qsizetype open, OFXLines::Line& line, qsizetype& end)
{
    // One scan over the line's tags, from its opening tag to its closing tag, keeping
    // each element's first occurrence; `end` becomes the place just past the closing tag.
    std::array<QByteArrayView, kLineFields> values;
    std::array<bool, kLineFields> seen{};
    qsizetype i = open;
    end = -1;
    while (i >= 0) {
        if (TagAt(statement, i, tLineEnd)) {
            end = i + qsizetype(kTagTexts[tLineEnd].size());
            break;
        }
        const qsizetype next = NextTagStart(statement, i + 1);
        const qsizetype close = NextChar(statement, i + 1, '>');
        if (close < 0)
            break;
        if (next >= 0 && next < close) {   // a "<" that opens no tag
            i = next;
            continue;
        }
        const int f = NameOf(statement.sliced(i + 1, close - i - 1), kLineTags);
        if (f >= 0 && !seen[size_t(f)]) {
            seen[size_t(f)] = true;
            const qsizetype valueEnd = next < 0 ? statement.size() : next;
            values[size_t(f)] = statement.sliced(close + 1, valueEnd - close - 1);
        }
        i = next;
    }
    // A refusal names the line of the file it stands on: the value's, or the line's opening tag.
    const char* const lineAt = statement.data() + open;
    if (end < 0) {
        m_failedAt = lineAt;
        return QStringLiteral("a transaction line has no closing tag: the file is cut short");
    }
    line.date = Date(values[fDTPOSTED]);
    // An amount is read whole or the file is refused.
    switch (Amount(values[fTRNAMT], line.amount)) {
    case StatementText::AmountRead::Ok:
    case StatementText::AmountRead::Empty:
        break;
    case StatementText::AmountRead::Unreadable:
        m_failedAt = TextAt(values[fTRNAMT]);
        return QStringLiteral("the amount \"%1\" cannot be read").arg(Written(values[fTRNAMT]));
    case StatementText::AmountRead::TooLarge:
        m_failedAt = TextAt(values[fTRNAMT]);
        return QStringLiteral("the amount \"%1\" is too large").arg(Written(values[fTRNAMT]));
    }
    if (!line.date.isValid() && !StatementText::IsZeroLine(line.amount)) {
        const QByteArrayView written = values[fDTPOSTED].trimmed();
        m_failedAt = written.isEmpty() ? lineAt : written.data();
        return written.isEmpty()
            ? QStringLiteral("a line of %1 has no date").arg(line.amount.ToText(2))
            : QStringLiteral("a line of %1 has no calendar date (\"%2\")")
                  .arg(line.amount.ToText(2), Written(values[fDTPOSTED]));
    }
    // The texts, in the order the block of texts keeps them.
    line.at = qint64(m_lines.texts.size());
    line.fitidLength = quint32(AddText(values[fFITID], kWhole));
    constexpr std::array<LineField, OFXLines::kTexts - 2> fixed = {
        fTRNTYPE, fREFNUM, fSIC, fPAYEEID, fNAME, fPAYEE, fEXTDNAME, fBANKACCTTO, fCCACCTTO, fMEMO, fCURRENCY,
        fORIGCURRENCY};
    for (size_t k = 0; k < fixed.size(); ++k)
        line.length[k] = quint8(AddText(values[size_t(fixed[k])], OFXLines::kFixedWidth));
    // A line without an identifier of its own gets a key made from its date, amount and payee.
    if (line.fitidLength == 0) {
        const QByteArray key = m_keys.Next(m_lines.Account(line), line.date, line.amount, m_lines.JoinedPayee(line)).toUtf8();
        Append(key.constData(), key.size());
        line.length[OFXLines::MadeKey - 1] = quint8(key.size());
    }
    return QString();
}

QString BodyReader::Lines(QByteArrayView statement, quint32 number, bool card)
{
    // One walk through the statement's tags: to the next line's opening tag, then through
    // the line to its closing tag, so that a line costs the same however long the statement.
    // A statement that stands before one read already may lie in what was let go of.
    StatementText::Again(statement);
    qsizetype pos = 0;
    while (true) {
        qsizetype p = NextTagStart(statement, pos);
        while (p >= 0 && !TagAt(statement, p, tLine)) {
            // A closing tag before any line's opening tag: a fault only when a line follows.
            if (TagAt(statement, p, tLineEnd)) {
                if (FindTag(statement, p, kTagTexts[tLine]) < 0)
                    return QString();
                m_failedAt = statement.data() + p;
                return QStringLiteral("a transaction line's closing tag stands without its line");
            }
            p = NextTagStart(statement, p + 1);
        }
        if (p < 0)
            return QString();
        OFXLines::Line line;
        line.statement = number;
        line.card = card;
        const QString failed = ReadLine(statement, p, line, pos);
        if (!failed.isEmpty())
            return failed;
        m_lines.lines.push_back(line);
        if (++m_linesSinceProgress >= 512) {
            m_linesSinceProgress = 0;
            const qsizetype at = statement.data() - m_body.data() + pos;
            if (m_reader.Progress && !m_reader.Progress(at, m_body.size()))
                return QStringLiteral("the read was cancelled");
            // The lines read are not read again: a long body is let go of behind them.
            if (at - m_passed >= StatementText::kPassedAtOnce) {
                StatementText::Passed(m_body.sliced(m_passed, at - m_passed));
                m_passed = at;
            }
        }
    }
}

QString BodyReader::Read()
{
    // The first message block of each kind; a second one is not read. A block without
    // its closing tag runs to the end of the text, so that the reason given for a file
    // cut short is the most particular one.
    QString blockFailed;
    const char* blockAt = nullptr;
    QByteArrayView bank;
    const qsizetype bankBegin = m_tags.Find(m_body, 0, tBank);
    qsizetype bankEnd = -1;
    if (bankBegin >= 0) {
        const qsizetype close = m_tags.Find(m_body, bankBegin, tBankEnd);
        if (close < 0) {
            blockFailed = QStringLiteral("the bank message block has no closing tag: the file is cut short");
            blockAt = m_body.data() + bankBegin;
        }
        bankEnd = close < 0 ? m_body.size() : close + 15;
        bank = m_body.sliced(bankBegin, bankEnd - bankBegin);
    }
    QByteArrayView card;
    qsizetype cardBegin = m_tags.Find(m_body, 0, tCard);
    if (cardBegin >= 0 && bankBegin >= 0 && cardBegin > bankBegin && cardBegin < bankEnd)
        cardBegin = m_tags.Find(m_body, bankEnd, tCard);
    if (cardBegin >= 0) {
        const qsizetype close = m_tags.Find(m_body, cardBegin, tCardEnd);
        if (close < 0 && blockFailed.isEmpty()) {
            blockFailed = QStringLiteral("the credit card message block has no closing tag: the file is cut short");
            blockAt = m_body.data() + cardBegin;
        }
        card = close < 0 ? m_body.sliced(cardBegin) : m_body.sliced(cardBegin, close + 21 - cardBegin);
    }

    QList<QByteArrayView> bankStatements;
    QList<QByteArrayView> cardStatements;
    const char* statementAt = nullptr;
    const char* cardStatementAt = nullptr;
    QString statementFailed = Statements(bank, tStatement, tStatementEnd, bankStatements, statementAt);
    const QString cardFailed = Statements(card, tCardStatement, tCardStatementEnd, cardStatements, cardStatementAt);
    if (statementFailed.isEmpty()) {
        statementFailed = cardFailed;
        statementAt = cardStatementAt;
    }

    for (qsizetype i = 0; i < bankStatements.size(); ++i) {
        m_reader.BankStatement.append(Heading(bankStatements[i], i, false));
        m_lines.bankAccounts.append(m_reader.BankStatement[i].BANKID + m_reader.BankStatement[i].ACCTID);
    }
    for (qsizetype i = 0; i < cardStatements.size(); ++i) {
        m_reader.CCStatement.append(Heading(cardStatements[i], i, true));
        m_lines.cardAccounts.append(m_reader.CCStatement[i].ACCTID);
    }
    // The lines are counted first (those outside the blocks read too, which asks for room
    // that is never used, so never given memory), so that the list never moves as it grows;
    // their texts take less room than the body they are read from.
    const qsizetype lines = m_tags.Lines();
    m_lines.lines.reserve(size_t(lines));
    // The texts seldom take more room than the body they are read from (the block grows if
    // they do): room for them is set aside once, and only the part they fill is given memory.
    m_lines.texts.reserve(size_t(m_body.size()));
    QString failed;
    for (qsizetype i = 0; i < bankStatements.size() && failed.isEmpty(); ++i)
        failed = Lines(bankStatements[i], quint32(i), false);
    for (qsizetype i = 0; i < cardStatements.size() && failed.isEmpty(); ++i)
        failed = Lines(cardStatements[i], quint32(i), true);
    if (failed.isEmpty()) {
        failed = statementFailed;
        m_failedAt = statementAt;
    }
    if (failed.isEmpty()) {
        failed = blockFailed;
        m_failedAt = blockAt;
    }
    return failed;
}

} // namespace

TOFXIn::TOFXIn()
{
    Reset();
}

void TOFXIn::Reset()
{
    mError.clear();
    mErrorLine = 0;
    Header = OFXModule::OFXHeaderRec();
    m_lines = std::make_shared<OFXLines>();
    Transactions = OFXLineList<OFXModule::TTransaction>(m_lines);
    FinancialTransactions = OFXLineList<OFXModule::TFinTran>(m_lines);
    BankStatement.clear();
    CCStatement.clear();
    BodyCodec = StatementText::Codec::Utf8;
}

void TOFXIn::Fail(QString reason)
{
    Reset();
    mError = reason;
}

void TOFXIn::Filename(const QString& path)
{
    fFName = path;
    Reset();
    const auto read = [this](QByteArray bytes) { ReadText(std::move(bytes)); };
    if (const auto failed = StatementText::ReadFile(path, StatementText::Kind::OFX, read))
        Fail(*failed);
}

void TOFXIn::ReadText(QByteArray bytes)
{
    Reset();
    const bool marked = StatementText::TakeByteOrderMark(bytes);
    const qsizetype start = FindTag(QByteArrayView(bytes), 0, "<ofx>");
    if (start < 0) {
        Fail(QStringLiteral("it holds no <OFX> element, so it is not an OFX statement"));
        return;
    }
    const QByteArrayView header = QByteArrayView(bytes).first(start);
    Header = ReadHeader(header);
    // The body is read where it stands; each value is cleaned of line structure as it is taken.
    const QByteArrayView body = QByteArrayView(bytes).sliced(start).trimmed();
    BodyCodec = marked ? StatementText::Codec::Utf8 : ::BodyCodec(header, Header);

    BodyReader reader(body, BodyCodec, *this, *m_lines);
    const QString failed = reader.Read();
    if (!failed.isEmpty()) {
        Fail(failed);
        if (const char* at = reader.FailedAt())
            mErrorLine = StatementText::LineOf(bytes, at - bytes.constData());
    }
}

qint64 TOFXIn::LinesOfStatement(bool card, qint64 s, qint64 statements) const
{
    if (s <= 0 || s > statements)
        return 0;
    qint64 count = 0;
    for (const OFXLines::Line& line : m_lines->lines)
        count += (line.card == card && qint64(line.statement) == s - 1) ? 1 : 0;
    return count;
}

qint64 TOFXIn::NumBankTransByStatement(qint64 s) const
{
    return LinesOfStatement(false, s, BankStatement.size());
}

qint64 TOFXIn::NumCCTransByStatement(qint64 s) const
{
    return LinesOfStatement(true, s, CCStatement.size());
}

QString TOFXIn::GetSection(const QString& text, const QString& tag)
{
    const std::string open = OpenTagOf(tag);
    std::string close = open;
    close.insert(close.begin() + 1, '/');
    return Section(QStringView(text), open, close).toString();
}

QString TOFXIn::GetString(QString& text, const QString& tag)
{
    const Span s = FindElement(QStringView(text), OpenTagOf(tag));
    if (s.open < 0)
        return QString();
    QString value = text.mid(s.valueBegin, s.valueEnd - s.valueBegin);
    if (HasCdata(QStringView(value))) {
        QString unwrapped;
        ValueParts(QStringView(value), [&unwrapped](QStringView part, bool) { unwrapped += part; });
        value = unwrapped;
    }
    text.remove(s.open, s.cutEnd - s.open);
    return value;
}

Currency TOFXIn::GetNumber(QString& text, const QString& tag)
{
    Currency amount;
    return StatementText::ReadAmount(GetString(text, tag), amount, StatementText::Kind::OFX) == StatementText::AmountRead::Ok
        ? amount
        : Currency();
}

QDate TOFXIn::GetDate(QString& text, const QString& tag)
{
    return OFXDateOut(GetString(text, tag));
}

QDate TOFXIn::OFXDateOut(const QString& text)
{
    return DateOf(QStringView(text));
}
