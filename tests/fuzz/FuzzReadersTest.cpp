// A small deterministic fuzzing run over the readers of outside bytes: the cubeSQL
// reply reader, the JSON readers, the script splitter and the statement readers. Each starts from a corpus
// of nasty cases and feeds mutated copies; none may crash, hang or take memory the
// input does not back, and each answer must keep its reader's promises.
//
// The run is short by default. Longer by hand, e.g.:
//   KELVORA_FUZZ_ITERATIONS=200000 KELVORA_FUZZ_SEED=7 build/tests/test_fuzz
#include "SourcePaths.h"
#include "support/DialogRecorder.h"

#include "core/AldricPrefs.h"
#include "core/JSONIn.h"
#include "db/CubeSQLCursor.h"
#include "db/CubeSQLProtocol.h"
#include "db/DBHandling.h"
#include "db/SQLText.h"
#include "import/StatementText.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <vector>

namespace {

int Iterations()
{
    const int n = qEnvironmentVariableIntValue("KELVORA_FUZZ_ITERATIONS");
    return n > 0 ? n : 400;
}

std::mt19937 Generator()
{
    bool ok = false;
    const uint seed = qEnvironmentVariable("KELVORA_FUZZ_SEED").toUInt(&ok);
    return std::mt19937(ok ? seed : 20261213u);
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A few random edits of the kinds that found faults: flipped bytes, extreme 32-bit
// sizes, cut or repeated stretches, bursts of brackets and quotes.
QByteArray Mutate(QByteArray data, std::mt19937& rng)
{
    auto pick = [&rng](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint64(n)); };
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 7) {
        case 0:
            if (!data.isEmpty())
                data[pick(data.size())] = char(rng());
            break;
        case 1: {
            static const quint32 extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 1u << 30};
            const quint32 v = extremes[rng() % std::size(extremes)];
            if (data.size() >= 4) {
                const qsizetype at = pick(data.size() - 3);
                QByteArray bytes;
                CubeSQLProtocol::PutU32(bytes, v);
                data.replace(at, 4, bytes);
            }
            break;
        }
        case 2:
            if (!data.isEmpty())
                data.remove(pick(data.size()), 1 + pick(16));
            break;
        case 3:
            if (!data.isEmpty()) {
                const qsizetype at = pick(data.size());
                data.insert(at, data.mid(at, 1 + pick(32)));
            }
            break;
        case 4: {
            static const char* bursts[] = {"[", "{", "\"", "\\", "]", "}", ",", ":", "1e999", "-0", "\\u0000"};
            data.insert(pick(data.size() + 1), QByteArray(bursts[rng() % std::size(bursts)]).repeated(1 + int(rng() % 100)));
            break;
        }
        case 5:
            data.truncate(pick(data.size() + 1));
            break;
        default:
            data.insert(pick(data.size() + 1), char(rng()));
            break;
        }
    }
    return data;
}

QByteArray U32(quint32 v)
{
    QByteArray out;
    CubeSQLProtocol::PutU32(out, v);
    return out;
}

// A cursor reply as the reader takes it: rows, columns, flags, then the body.
QByteArray CursorInput(quint32 rows, quint32 cols, quint8 flags, const QByteArray& body)
{
    return U32(rows) + U32(cols) + QByteArray(1, char(flags)) + body;
}

// A true reply: column types, the size of every value, names, then the values.
QByteArray TrueReply(const QList<QByteArray>& names, const QList<QList<QByteArray>>& rows, bool tableNames)
{
    QByteArray body;
    for (int c = 0; c < names.size(); ++c)
        body += U32(c % 2 ? CubeSQLProtocol::TypeInteger : CubeSQLProtocol::TypeText);
    for (const auto& row : rows)
        for (const QByteArray& v : row)
            body += U32(v.isNull() ? 0xFFFFFFFFu : quint32(v.size()));
    for (const QByteArray& n : names)
        body += n + QByteArray(1, '\0');
    if (tableNames)
        for (int c = 0; c < names.size(); ++c)
            body += QByteArray("t\0", 2);
    for (const auto& row : rows)
        for (const QByteArray& v : row)
            body += v;
    return CursorInput(quint32(rows.size()), quint32(names.size()),
                       tableNames ? quint8(CubeSQLProtocol::ServerHasTableNames) : quint8(0), body);
}

TEST(Fuzz, TheCubeSQLReplyReader)
{
    const QList<QByteArray> corpus = {
        TrueReply({"a", "n"}, {{"x", "1"}, {"yy", "22"}, {QByteArray(), "3"}}, false),
        TrueReply({"acctID"}, {{"BANK"}}, true),
        TrueReply({}, {}, false),
        CursorInput(0xFFFFFFFFu, 0, 0, U32(0)),                  // rows of no columns
        CursorInput(1'000'000, 1'000, 0, U32(1) + U32(1)),        // more cells than can be
        CursorInput(5, 1, 0, U32(1) + U32(1)),                    // sizes beyond the body
        CursorInput(1, 1, 0, U32(1) + U32(0xFFFFFFF0u) + "v\0x"), // a negative size
        CursorInput(1, 0, quint8(CubeSQLProtocol::ServerHasRowidColumn), QByteArray()),
    };
    std::mt19937 rng = Generator();
    const long before = PeakKilobytes();
    int accepted = 0;
    for (int i = 0; i < Iterations(); ++i) {
        const QByteArray input = i < corpus.size() ? corpus[i] : Mutate(corpus[int(rng() % quint32(corpus.size()))], rng);
        if (input.size() < 9)
            continue;
        const quint32 rows = CubeSQLProtocol::GetU32(input.constData());
        const quint32 cols = CubeSQLProtocol::GetU32(input.constData() + 4);
        const quint8 flags = quint8(input.at(8));
        const QByteArray body = input.mid(9);
        CubeSQLCursor cursor;
        if (!cursor.ReadFirst(body, rows, cols, flags)) {
            EXPECT_FALSE(cursor.Problem().isEmpty());
            continue;
        }
        ++accepted;
        // An accepted reply holds every row it announced, each with every visible column.
        ASSERT_EQ(quint32(cursor.RowCount()), rows) << "case " << i;
        RecordSetPtr rs = cursor.TakeRecordSet();
        for (const auto& row : rs->Rows())
            ASSERT_EQ(row.size(), rs->FieldCount()) << "case " << i;
        // A later chunk of the same shape, as damaged as the first.
        CubeSQLCursor chunked;
        if (chunked.ReadFirst(body, rows, cols, flags))
            chunked.ReadChunk(Mutate(body, rng), rows);
    }
    EXPECT_GE(accepted, 3);   // the true replies of the corpus
    // Nothing near the sizes the replies announced was ever taken.
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

TEST(Fuzz, TheJSONReaders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toUtf8());
    DialogRecorder dialogs;

    QList<QByteArray> corpus;
    const QDir fixtures(QStringLiteral(KELVORA_TEST_FIXTURES "/fuzz"));
    for (const QString& name : fixtures.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile f(fixtures.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        corpus << f.readAll();
    }
    QFile seed(QStringLiteral(KELVORA_SOURCE_RESOURCES "/Base/DBHandling.json"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    corpus << seed.readAll();
    corpus << QByteArray(200000, '[') + QByteArray(200000, ']');
    ASSERT_GE(corpus.size(), 7);

    const QString control = QDir(home.path()).filePath("DBHandling.json");
    const QString prefsFile = QDir(home.path()).filePath("data/Kelvora/Kelvora.prefs");
    QDir().mkpath(QFileInfo(prefsFile).absolutePath());
    std::mt19937 rng = Generator();
    const long before = PeakKilobytes();
    for (int i = 0; i < Iterations(); ++i) {
        const QByteArray input = i < corpus.size() ? corpus[i] : Mutate(corpus[int(rng() % quint32(corpus.size()))], rng);
        const auto parsed = JSONIn::Parse(input);
        if (!parsed.is_discarded()) {
            ASSERT_FALSE(JSONIn::NestsTooDeep(input)) << "case " << i;
        }
        // The readers the program has, through their files, as at a real start.
        for (const QString& path : {control, prefsFile}) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(input);
        }
        DBHandling reader;
        reader.InFile(control);
        const DBHandling::struct_db login = reader.Handler();
        ASSERT_LE(login.dbName.toUtf8().size(), 60);
        AldricPrefs prefs;
        prefs.IntegerValue("Database", "CubeSQLPort", 4430);
        prefs.StringValue("Database", "LastDB", "Kelvora");
        // An unreadable input is kept aside whole; the next input is written in its place.
        QFile::remove(prefsFile + ".unreadable");
        dialogs.messages.clear();
    }
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
    qputenv("XDG_DATA_HOME", oldData);
}

// The statements SQLite itself would find: the splitter must cut exactly there.
QStringList ReferenceSplit(const QString& script)
{
    QStringList statements;
    const QByteArray utf8 = script.toUtf8();
    auto keep = [&](const QByteArray& piece) {
        const QString text = QString::fromUtf8(piece).trimmed();
        if (!SQLText::IsBlank(text))
            statements.append(text);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != ';')
            continue;
        const QByteArray candidate = utf8.mid(start, i + 1 - start);
        if (sqlite3_complete(candidate.constData())) {
            keep(candidate);
            start = i + 1;
        }
    }
    keep(utf8.mid(start));
    return statements;
}

TEST(Fuzz, TheScriptSplitterCutsWhereSQLiteDoes)
{
    static const char* tokens[] = {";", ";", " ", "\n", "'", "''", "\"", "`", "[", "]", "--", "/*", "*/", "-", "/",
                                   "CREATE", "create", "TEMP", "TEMPORARY", "TRIGGER", "trigger", "BEGIN", "END",
                                   "end", "EXPLAIN", "CASE", "x", "t1", "SELECT", "1", "$a", "é", "ß"};
    QList<QByteArray> corpus;
    for (const QString& name : QDir(QStringLiteral(KELVORA_SOURCE_RESOURCES "/SQL")).entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile f(QStringLiteral(KELVORA_SOURCE_RESOURCES "/SQL/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        corpus << f.readAll();
    }
    corpus << "CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT CASE WHEN 1 THEN 2 END; END; SELECT 1;";
    corpus << "CREATE TEMP TRIGGER t BEGIN x; END ; y; 'a;b'; \"c;d\"; [e;f]; -- g;\nh; /* i; */ j;";
    std::mt19937 rng = Generator();
    for (int i = 0; i < Iterations(); ++i) {
        QByteArray script;
        if (i % 2 == 0) {
            const int n = 1 + int(rng() % 40);
            for (int t = 0; t < n; ++t)
                script += QByteArray(tokens[rng() % std::size(tokens)]) + (rng() % 3 == 0 ? " " : "");
        } else {
            script = Mutate(corpus[int(rng() % quint32(corpus.size()))], rng);
        }
        script.replace('\0', ' ');
        const QString text = QString::fromUtf8(script);
        ASSERT_EQ(SQLText::SplitStatements(text), ReferenceSplit(text)) << "case " << i << ": " << script.left(300).toStdString();
    }
    // 80,000 semicolons in a literal left open: one pass, one piece.
    const QString open = "SELECT '" + QString(80000, u';');
    EXPECT_EQ(SQLText::SplitStatements(open), QStringList{open});
}

// What one read of a statement promises: refused with a reason, naming a line of the file
// (1 to `lines`) or none, and holding nothing; or holding lines that the books can take,
// each with a date unless it carries nothing. Counts the reads that held lines and the
// reads refused at a line.
struct ReadsSeen
{
    int read = 0;
    int refusedAtALine = 0;
};
template <typename Reader, typename Records>
void ExpectAReadKeepsItsPromises(const Reader& reader, const Records& records, qint64 lines, ReadsSeen& seen)
{
    EXPECT_EQ(reader.Error(), !reader.ErrorMessage().isEmpty());
    EXPECT_TRUE(reader.ErrorLine() >= 0 && reader.ErrorLine() <= lines) << reader.ErrorLine();
    EXPECT_TRUE(!reader.Error() || records.isEmpty());
    EXPECT_TRUE(reader.Error() || reader.ErrorLine() == 0);
    seen.read += int(!records.isEmpty());
    seen.refusedAtALine += int(reader.ErrorLine() > 0);
    for (const auto& t : records) {
        EXPECT_TRUE(t.TRNAMT.InRange());
        EXPECT_TRUE(t.DTPOSTED.isValid() || StatementText::IsZeroLine(t.TRNAMT));
    }
}

// The text with every line that closes a QIF record ("^" first, after blanks at most, in
// plain ASCII) written twice.
QByteArray ClosingLinesTwice(const QByteArray& text)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArray line = text.mid(start, end - start);
        qsizetype next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        const QByteArray whole = text.mid(start, next - start);
        out += whole;
        const bool ascii = std::all_of(line.cbegin(), line.cend(), [](char c) { return uchar(c) < 0x80; });
        if (ascii && line.trimmed().startsWith('^'))
            out += next > end ? whole : "\n" + line;
        start = next;
    }
    return out;
}

// What a QIF read gave, to compare two reads: the error, or each record's key, payee and memo.
std::string ReadOf(const TQIFIn& r)
{
    if (r.Error())
        return "refused";
    QStringList read;
    for (const auto& t : r.FinancialTrans)
        read << t.FITID + "|" + t.PAYEE + "|" + t.MEMO;
    return read.join(u'\n').toStdString();
}

// Both statement readers over mutated statement files, and over the pieces of either kind
// put in anywhere. A QIF read is the same when each line that closes a record is written
// twice: a "^" that closes nothing makes no record and refuses nothing.
TEST(Fuzz, TheStatementReaders)
{
    QList<QByteArray> corpus;
    const QDir fixtures(QStringLiteral(KELVORA_TEST_FIXTURES "/import"));
    for (const QString& name : fixtures.entryList({"*.ofx", "*.qif"}, QDir::Files, QDir::Name)) {
        QFile f(fixtures.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        corpus << f.readAll();
    }
    ASSERT_GE(corpus.size(), 10);
    static const char* pieces[] = {"!Type:Invst\n", "!Type:Bank\n", "!Account\n", "!Option:AutoSwitch\n", "^\n", "\r",
                                   "\n", "T1,000\n", "T,5\n", "D31/02/2024\n", "<STMTTRN>", "</STMTTRN>", "<TRNAMT>",
                                   "<DTPOSTED>", "</STMTRS>", "<![CDATA[", ",", ".", "\xc2\xa3", "\xa3"};
    ReadsSeen qifSeen;
    ReadsSeen ofxSeen;
    std::mt19937 rng = Generator();
    for (int i = 0; i < Iterations(); ++i) {
        QByteArray input = i < corpus.size() ? corpus[i] : Mutate(corpus[int(rng() % quint32(corpus.size()))], rng);
        for (int p = int(rng() % 3); i >= corpus.size() && p > 0; --p)
            input.insert(qsizetype(rng() % quint64(input.size() + 1)), pieces[rng() % std::size(pieces)]);
        QByteArray unmarked = input;
        StatementText::TakeByteOrderMark(unmarked);
        const qint64 lines = StatementText::LineOf(unmarked, unmarked.size());
        SCOPED_TRACE("case " + std::to_string(i));
        TQIFIn qif;
        qif.ReadText(input);
        ExpectAReadKeepsItsPromises(qif, qif.FinancialTrans, lines, qifSeen);
        TQIFIn twice;
        twice.ReadText(ClosingLinesTwice(input));
        EXPECT_EQ(ReadOf(twice), ReadOf(qif));
        TOFXIn ofx;
        ofx.ReadText(input);
        ExpectAReadKeepsItsPromises(ofx, ofx.FinancialTransactions, lines, ofxSeen);
    }
    // The run reaches both outcomes of each reader.
    EXPECT_GT(qifSeen.read, 0);
    EXPECT_GT(qifSeen.refusedAtALine, 0);
    EXPECT_GT(ofxSeen.read, 0);
    EXPECT_GT(ofxSeen.refusedAtALine, 0);
}

// The amount a reader takes from random text made of digits, marks, signs and blanks, against
// the forms each format allows written out one by one: the same amount, or the same refusal.
TEST(Fuzz, StatementAmountsAreReadInTheFormsTheirFormatAllows)
{
    using Kind = StatementText::Kind;
    using AmountRead = StatementText::AmountRead;
    // Each form: the pattern, the group mark it removes and the decimal mark it turns into ".".
    struct Form { QRegularExpression pattern; char group; char decimal; };
    const QString sign = QStringLiteral("^[+-]?");
    auto form = [&sign](const char* body, char group, char decimal) {
        return Form{QRegularExpression(sign + QLatin1StringView(body) + u'$'), group, decimal};
    };
    const std::vector<Form> both = {
        form(R"(\d+)", 0, 0),
        form(R"(\d*\.\d*)", 0, '.'),
        // A grouped number never starts with 0.
        form(R"([1-9]\d{0,2}(,\d{3})+\.\d*)", ',', '.'),
        form(R"([1-9]\d{0,2}(\.\d{3})+,\d*)", '.', ','),
    };
    std::vector<Form> qif = both;
    qif.push_back(form(R"(\d*,\d{1,2})", 0, ','));
    qif.push_back(form(R"([1-9]\d{0,2}(,\d{3})+)", ',', 0));
    std::vector<Form> ofx = both;
    ofx.push_back(form(R"(\d*,\d*)", 0, ','));

    static const char* pieces[] = {"0", "1", "9", "00", "000", "123", "4567", "9999999", ",", ",", ".", ".", "-", "+", " "};
    const QRegularExpression digit(QStringLiteral("\\d"));
    // How often each form was met, so that the run is known to reach every one.
    std::vector<int> metQIF(qif.size());
    std::vector<int> metOFX(ofx.size());
    std::mt19937 rng = Generator();
    for (int i = 0; i < Iterations() * 50; ++i) {
        QByteArray text;
        for (int n = int(rng() % 8); n > 0; --n)
            text += pieces[rng() % std::size(pieces)];
        for (const auto& [kind, forms, met] :
             {std::tuple{Kind::QIF, &qif, &metQIF}, std::tuple{Kind::OFX, &ofx, &metOFX}}) {
            const QString written = QString::fromLatin1(text).trimmed();
            AmountRead expected = written.isEmpty() ? AmountRead::Empty : AmountRead::Unreadable;
            Currency amount;
            for (size_t k = 0; k < forms->size(); ++k) {
                const Form& f = (*forms)[k];
                if (!f.pattern.match(written).hasMatch() || !written.contains(digit))
                    continue;
                ++(*met)[k];
                QString plain = written;
                if (f.group)
                    plain.remove(QLatin1Char(f.group));
                if (f.decimal)
                    plain.replace(QLatin1Char(f.decimal), QLatin1Char('.'));
                // Finer than four places, the amount is taken to cents from all its digits,
                // which the third decides.
                const qsizetype point = plain.indexOf(u'.');
                const bool finer = point >= 0 && plain.size() - point - 1 > 4;
                if (finer)
                    plain.truncate(point + 4);
                std::optional<Currency> value = Currency::FromText(plain);
                if (value && finer)
                    value = value->RoundedToCents();
                if (value && !value->InRange())
                    value.reset();
                expected = value ? AmountRead::Ok : AmountRead::TooLarge;
                amount = value.value_or(Currency());
                break;
            }
            Currency read;
            EXPECT_EQ(StatementText::ReadAmount(QByteArrayView(text), read, kind), expected)
                << "\"" << text.toStdString() << "\" as " << (kind == Kind::QIF ? "QIF" : "OFX");
            EXPECT_EQ(read, amount) << "\"" << text.toStdString() << "\"";
        }
    }
    for (size_t k = 0; k < metQIF.size(); ++k)
        EXPECT_GT(metQIF[k], 0) << "QIF form " << k;
    for (size_t k = 0; k < metOFX.size(); ++k)
        EXPECT_GT(metOFX[k], 0) << "OFX form " << k;
}

} // namespace
