#include "core/JSONIn.h"

#include "core/JSONWalk.h"
#include "core/KVUtils.h"
#include "core/PlainFile.h"
#include "core/ShownText.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The product's maker, as every control file's "Copyright" must name it.
constexpr const char* kOriginWords[2] = {"Aldric", "Software"};

// The file named below a message: a name or path as written, on one line.
QString FileLine(const QString& name)
{
    return QStringLiteral("\n\nFile: ") + ShownText::Visible(name);
}

using Json = nlohmann::ordered_json;

// Finds how a text writes a number that reads as `value` in a member named `key`: a number
// is shown to the user as its digits stand in the file, not as the double they make
// ("1e308", not "1e+308"; "1e400", not null). Whole numbers are written as they read and are
// not looked for.
class WrittenNumber final : public JSONWalk
{
public:
    // skip: how many earlier numbers of the same value and member to pass by, for a list that
    // holds several (1e400 and a 400-digit number read alike).
    WrittenNumber(std::string key, double value, int skip = 0) : m_key(std::move(key)), m_value(value), m_skip(skip) {}

    std::optional<std::string> found;

protected:
    bool Reached(Kind kind, double number, const std::string& text) override
    {
        if (kind == Kind::Fraction && number == m_value && !Member().empty() && Member() == m_key && m_skip-- == 0)
            found = text;
        return !found;   // found: the rest need not be read
    }

private:
    std::string m_key;
    double m_value;
    int m_skip;
};

// Where each fraction (or, with beyondOnly, each number that no double holds) lies in a text,
// and how it is written there.
class WrittenPlaces final : public JSONWalk
{
public:
    explicit WrittenPlaces(bool beyondOnly) : m_beyondOnly(beyondOnly) {}

    std::map<std::string, std::string> written;   // by JSON pointer; a member written twice keeps the last

protected:
    bool Reached(Kind kind, double number, const std::string& text) override
    {
        if (kind == Kind::Fraction && (!m_beyondOnly || !std::isfinite(number)))
            written[Pointer()] = text;
        return true;
    }

private:
    bool m_beyondOnly;
};

// Follows a JSON text a character at a time: which characters stand outside its strings.
class OutsideStrings
{
public:
    // True when c stands outside every string and opens none.
    bool Take(char c)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            return false;
        }
        m_inString = c == '"';
        return !m_inString;
    }

private:
    bool m_inString = false;
    bool m_escaped = false;
};

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that the parser reads as part of a number.
bool NumberPart(char c)
{
    return Digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// A number written by the JSON grammar whose value no double holds: too large either way, which
// the parser refuses outright, or too small, a number with a digit that is not 0 that would read
// as 0 or as a subnormal, losing what was written. 0.0, 0e5 and -0 are no such numbers.
bool BeyondADouble(std::string_view token)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && token[i] == '-')
        ++i;
    if (i == n || !Digit(token[i]))
        return false;
    const std::size_t first = i;
    if (token[i] == '0')
        ++i;
    else
        while (i < n && Digit(token[i]))
            ++i;
    if (i < n && token[i] == '.') {
        ++i;
        std::size_t fraction = 0;
        while (i + fraction < n && Digit(token[i + fraction]))
            ++fraction;
        if (fraction == 0)
            return false;
        i += fraction;
    }
    const std::string_view mantissa = token.substr(first, i - first);
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '-' || token[i] == '+'))
            ++i;
        if (i == n || !Digit(token[i]))
            return false;
        while (i < n && Digit(token[i]))
            ++i;
    }
    if (i != n)
        return false;
    if (mantissa.find_first_of("123456789") == std::string_view::npos)
        return false;
    double value = 0;
    if (std::from_chars(token.data(), token.data() + n, value).ec == std::errc::result_out_of_range)
        return true;
    return std::fabs(value) < std::numeric_limits<double>::min();
}

// True when the document holds a fraction that reads as 0 or as a subnormal: it may have been
// written as a number too small for a double.
bool HoldsTiny(const Json& value)
{
    if (value.is_number_float())
        return std::fabs(value.get<double>()) < std::numeric_limits<double>::min();
    if (value.is_structured()) {
        for (const Json& child : value) {
            if (HoldsTiny(child))
                return true;
        }
    }
    return false;
}

// A text with every number that no double holds written as 0, so that the parser reads past
// it, and those numbers as written, by their place among all the numbers of the text.
struct BeyondNumbers
{
    QByteArray text;
    std::map<std::size_t, std::string> written;

    explicit BeyondNumbers(const QByteArray& original)
    {
        text.reserve(original.size());
        std::size_t numbers = 0;
        OutsideStrings strings;
        for (qsizetype i = 0; i < original.size();) {
            const char c = original[i];
            // A number's characters are all outside strings and open none.
            if (strings.Take(c) && (c == '-' || Digit(c))) {
                qsizetype end = i;
                while (end < original.size() && NumberPart(original[end]))
                    ++end;
                const std::string_view token(original.constData() + i, std::size_t(end - i));
                if (BeyondADouble(token)) {
                    written[numbers] = std::string(token);
                    text += '0';
                } else {
                    text.append(token.data(), qsizetype(token.size()));
                }
                ++numbers;
                i = end;
                continue;
            }
            text += c;
            ++i;
        }
    }

    // The number at this place among the text's numbers, when no double holds it.
    const std::string* Beyond(std::size_t number) const
    {
        const auto it = written.find(number);
        return it == written.end() ? nullptr : &it->second;
    }
    static double Infinity(const std::string& token)
    {
        return token.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
};

// Hands a reader every event of the text in which BeyondNumbers wrote 0 for a number no double
// holds, and that number as an infinity of its sign with its digits as written.
class BeyondAsInfinity final : public nlohmann::json_sax<Json>
{
public:
    BeyondAsInfinity(const BeyondNumbers& numbers, nlohmann::json_sax<Json>* reader)
        : m_numbers(numbers), m_reader(reader)
    {
    }

    bool null() override { return m_reader->null(); }
    bool boolean(bool value) override { return m_reader->boolean(value); }
    bool number_integer(number_integer_t value) override
    {
        const std::string* beyond = m_numbers.Beyond(m_count++);
        return beyond ? Beyond(*beyond) : m_reader->number_integer(value);
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        const std::string* beyond = m_numbers.Beyond(m_count++);
        return beyond ? Beyond(*beyond) : m_reader->number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t& text) override
    {
        const std::string* beyond = m_numbers.Beyond(m_count++);
        return beyond ? Beyond(*beyond) : m_reader->number_float(value, text);
    }
    bool string(string_t& value) override { return m_reader->string(value); }
    bool binary(binary_t& value) override { return m_reader->binary(value); }
    bool start_object(std::size_t elements) override { return m_reader->start_object(elements); }
    bool key(string_t& name) override { return m_reader->key(name); }
    bool end_object() override { return m_reader->end_object(); }
    bool start_array(std::size_t elements) override { return m_reader->start_array(elements); }
    bool end_array() override { return m_reader->end_array(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override
    {
        return m_reader->parse_error(position, token, error);
    }

private:
    bool Beyond(const std::string& written) { return m_reader->number_float(BeyondNumbers::Infinity(written), written); }

    const BeyondNumbers& m_numbers;
    nlohmann::json_sax<Json>* m_reader;
    std::size_t m_count = 0;
};

bool HoldsInfinity(const Json& value)
{
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const Json& child : value) {
            if (HoldsInfinity(child))
                return true;
        }
    }
    return false;
}

std::string Dumped(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Adds a member or element to a list or group begun with its opening bracket.
void AppendMember(std::string& shown, const std::string& member)
{
    if (shown.size() > 1)
        shown += ',';
    shown += member;
}

// A value as JSON text, with its fractions and the numbers no double holds as the text writes
// them under the member named `member`.
std::string Shown(const QByteArray& text, const std::string& member, const Json& value, int occurrence = 0)
{
    if (value.is_number_float()) {
        WrittenNumber written(member, value.get<double>(), occurrence);
        JSONIn::SaxParse(text, &written);
        return written.found ? *written.found : Dumped(value);
    }
    // A list or group is shown whole, in the compact form of the parser's own text.
    if (!value.is_structured() || !HoldsInfinity(value))
        return Dumped(value);
    std::string shown(1, value.is_object() ? '{' : '[');
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            AppendMember(shown, Dumped(Json(key)) + ':' + Shown(text, key, child));
        return shown + '}';
    }
    // The elements stand in the text in their order: the n-th of a value is its n-th there.
    std::map<double, int> occurrences;
    for (const Json& child : value) {
        const int occurrence = child.is_number_float() ? occurrences[child.get<double>()]++ : 0;
        AppendMember(shown, Shown(text, member, child, occurrence));
    }
    return shown + ']';
}

// A value as JSON text, each fraction and number no double holds as the text writes it at its
// place: `written` holds them by JSON pointer.
std::string ShownAt(const std::map<std::string, std::string>& written, const Json::json_pointer& at, const Json& value)
{
    if (value.is_number_float()) {
        const auto it = written.find(at.to_string());
        return it == written.end() ? Dumped(value) : it->second;
    }
    if (!value.is_structured() || !HoldsInfinity(value))
        return Dumped(value);
    std::string shown(1, value.is_object() ? '{' : '[');
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            AppendMember(shown, Dumped(Json(key)) + ':' + ShownAt(written, at / key, child));
        return shown + '}';
    }
    std::size_t place = 0;
    for (const Json& child : value)
        AppendMember(shown, ShownAt(written, at / place++, child));
    return shown + ']';
}

} // namespace

const QString JSONIn::kInvalidCopyrightMessage = QStringLiteral("Invalid Copyright notice for JSON File.");

JSONIn::JSONIn() = default;
JSONIn::~JSONIn() = default;

void JSONIn::Event_Process(const nlohmann::ordered_json*) {}

bool JSONIn::PassesOriginTest(const QString& notice)
{
    for (const char* word : kOriginWords) {
        if (!notice.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString JSONIn::CopyrightNotice(int year)
{
    return QStringLiteral("Copyright © %1 %2 %3")
        .arg(QLatin1String(kOriginWords[0]), QLatin1String(kOriginWords[1]))
        .arg(year, 4, 10, QLatin1Char('0'));
}

void JSONIn::InFile(const QString& path)
{
    mInfile = path;
    mText.clear();
    mWritten.reset();
    const QString shownPath = QFileInfo(path).absoluteFilePath();

    PlainFile::Kind kind = PlainFile::Kind::Absent;
    const std::optional<QByteArray> read = PlainFile::Read(path, &kind);
    if (!read) {
        KVUtils::MsgBox(CannotOpenMessage(path, kind));
        return;
    }
    const QByteArray text = *read;
    mText = text;

    const auto root = Parse(text);
    if (root.is_discarded() || !root.is_object()) {
        KVUtils::MsgBox(CannotReadMessage(path));
        return;
    }
    fInfo.reset();
    body.reset();
    if (auto it = root.find("FileInfo"); it != root.end())
        fInfo = *it;
    if (auto it = root.find("Body"); it != root.end())
        body = *it;
    // The document is let go of once read: letting go of one takes room of its own (its
    // members are set aside one by one), which a reader kept for long may no longer find.
    const auto release = qScopeGuard([this] {
        fInfo.reset();
        body.reset();
    });

    if (!processFileInfo()) {
        KVUtils::MsgBox(QStringLiteral("Invalid FileDate in JSON File.") + FileLine(shownPath));
        return;
    }
    if (InvalidCopyright) {
        KVUtils::MsgBox(kInvalidCopyrightMessage + FileLine(ShownText::Visible(FileName, ShownText::kLongest)));
        return;
    }
    Event_Process(body ? &*body : nullptr);
}

QString JSONIn::CannotOpenMessage(const QString& path, PlainFile::Kind found)
{
    return QStringLiteral("Unable to open JSON File.") + PlainFile::NotAFileSentence(found)
           + FileLine(QFileInfo(path).absoluteFilePath());
}

QString JSONIn::CannotReadMessage(const QString& path)
{
    return QStringLiteral("Unable to read JSON File.") + FileLine(QFileInfo(path).absoluteFilePath());
}

bool JSONIn::NestsTooDeep(const QByteArray& text, int limit)
{
    int depth = 0;
    OutsideStrings strings;
    for (const char c : text) {
        if (!strings.Take(c))
            continue;
        if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

nlohmann::ordered_json JSONIn::Parse(const QByteArray& text)
{
    if (NestsTooDeep(text))
        return Json(Json::value_t::discarded);
    Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (!parsed.is_discarded() && !HoldsTiny(parsed))
        return parsed;
    // The parser stops at a number too large for a double and reads one too small as 0; read
    // past each, that number is an infinity of its sign.
    const BeyondNumbers numbers(text);
    if (numbers.written.empty())
        return parsed;
    std::size_t count = 0;
    return Json::parse(
        numbers.text.constBegin(), numbers.text.constEnd(),
        [&numbers, &count](int, Json::parse_event_t event, Json& value) {
            if (event == Json::parse_event_t::value && value.is_number()) {
                if (const std::string* beyond = numbers.Beyond(count))
                    value = BeyondNumbers::Infinity(*beyond);
                ++count;
            }
            return true;
        },
        false);
}

std::optional<double> JSONIn::NumberText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Qt refuses a number too large or one that reads as 0 from digits that are not all 0;
    // a subnormal it takes, and it has lost all but a few of the digits written.
    if (!ok || !std::isfinite(value) || (value != 0 && std::fabs(value) < std::numeric_limits<double>::min()))
        return std::nullopt;
    return value;
}

bool JSONIn::SaxParse(const QByteArray& text, nlohmann::json_sax<nlohmann::ordered_json>* reader)
{
    if (text.isEmpty() || NestsTooDeep(text))
        return false;
    const BeyondNumbers numbers(text);
    BeyondAsInfinity forward(numbers, reader);
    return Json::sax_parse(numbers.text.constBegin(), numbers.text.constEnd(), &forward);
}

std::string JSONIn::Dump(const nlohmann::ordered_json& document, const QByteArray& readText, int indent)
{
    const auto dump = [indent](const Json& value) {
        return value.dump(indent, ' ', false, Json::error_handler_t::replace);
    };
    if (!HoldsInfinity(document))
        return dump(document);
    WrittenPlaces places(true);
    SaxParse(readText, &places);
    // Each such number stands in the text as a mark, then its digits replace the mark.
    const std::string text = dump(document);
    // The mark as the dump writes it: a control character is escaped.
    const std::string mark = "\\u0001beyond a double ";
    if (text.find(mark) != std::string::npos)
        return text;
    Json marked = document;
    std::vector<std::string> digits;
    for (const auto& [pointer, written] : places.written) {
        const Json::json_pointer at(pointer);
        if (!marked.contains(at))
            continue;
        Json& value = marked[at];
        if (value.is_number_float() && !std::isfinite(value.get<double>())) {
            value = std::string("\x01") + "beyond a double " + std::to_string(digits.size());
            digits.push_back(written);
        }
    }
    std::string out = dump(marked);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::string quoted = '"' + mark + std::to_string(i) + '"';
        if (const std::size_t at = out.find(quoted); at != std::string::npos)
            out.replace(at, quoted.size(), digits[i]);
    }
    return out;
}

QString JSONIn::WrongValueMessage(const QString& path, const QString& key, const nlohmann::ordered_json& value,
                                  const QString& what, const QString& which)
{
    // Shown as JSON, so that "5" and 5, "" and null, "true" and true read apart; a fraction, a
    // number too large for a whole one and one no double holds as the file writes it. A key
    // "group.item" names the item.
    QByteArray text;
    if (value.is_number_float() || HoldsInfinity(value)) {
        text = PlainFile::Read(path).value_or(QByteArray());
    }
    return WrongValueMessage(path, key, QString::fromStdString(Shown(text, key.section(u'.', -1).toStdString(), value)),
                             what, which);
}

QString JSONIn::WrongValueMessage(const QString& path, const QString& key, const QString& written, const QString& what,
                                  const QString& which)
{
    return WrongValuesMessage(path, {{key, written, what}}, which);
}

QString JSONIn::WrongValuesMessage(const QString& path, const QList<WrongValue>& values, const QString& which)
{
    QString message = ShownText::Name(QFileInfo(path).fileName()) + QStringLiteral(": ");
    if (!which.isEmpty())
        message += which + QStringLiteral(": ");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const WrongValue& value = values[i];
        if (i > 0)
            message += QStringLiteral("; ");
        if (!value.key.isEmpty())
            message += ShownText::Name(value.key) + QLatin1Char(' ');
        message += ShownText::Visible(value.written, ShownText::kLongest) + QStringLiteral(" is not ") + value.what;
    }
    return message + QLatin1Char('.');
}

const JSONIn::WrittenValues& JSONIn::FileValues() const
{
    if (!mWritten)
        mWritten.emplace(mInfile, mText);
    return *mWritten;
}

QString JSONIn::WrongValueMessage(const nlohmann::ordered_json::json_pointer& at, const QString& key,
                                  const nlohmann::ordered_json& value, const QString& what, const QString& which) const
{
    return FileValues().WrongValueMessage(at, key, value, what, which);
}

JSONIn::WrittenValues::WrittenValues(const QString& path, const QByteArray& text)
    : m_path(path), m_text(text)
{
}

QString JSONIn::WrittenValues::Written(const nlohmann::ordered_json::json_pointer& at,
                                       const nlohmann::ordered_json& value) const
{
    if (!m_places && (value.is_number_float() || HoldsInfinity(value))) {
        WrittenPlaces places(false);
        SaxParse(m_text, &places);
        m_places = std::move(places.written);
    }
    static const std::map<std::string, std::string> none;
    return QString::fromStdString(ShownAt(m_places ? *m_places : none, at, value));
}

QString JSONIn::WrittenValues::WrongValueMessage(const nlohmann::ordered_json::json_pointer& at, const QString& key,
                                                 const nlohmann::ordered_json& value, const QString& what,
                                                 const QString& which) const
{
    return JSONIn::WrongValueMessage(m_path, key, Written(at, value), what, which);
}

QString JSONIn::ListMember(const QString& name, const QString& list, qsizetype place)
{
    // One arg call: a name that holds "%2" stays as written.
    return QStringLiteral("%1 (number %2 in \"%3\")").arg(name, QString::number(place + 1), list);
}

void JSONIn::ReportOnce(const QString& path, const QString& message)
{
    static QSet<QByteArray> reported;
    const QByteArray text = PlainFile::Read(path).value_or(QByteArray());
    const QByteArray key = QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8() + '\0' + text + '\0'
                                                        + message.toUtf8(),
                                                    QCryptographicHash::Sha256);
    if (reported.contains(key))
        return;
    reported.insert(key);
    KVUtils::MsgBox(message);
}

void JSONIn::ReportDamaged() const
{
    KVUtils::MsgBox(CannotReadMessage(mInfile));
}

// False when "FileDate" cannot be read as an SQL date or date and time.
bool JSONIn::processFileInfo()
{
    if (!fInfo || !fInfo->is_object())
        return true;
    const nlohmann::ordered_json& info = *fInfo;
    auto text = [this, &info](const char* key) -> std::optional<QString> {
        auto it = info.find(key);
        if (it == info.end())
            return std::nullopt;
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>());
        if (it->is_null())
            return QString();
        // Any other value gives its JSON text, a number as the file writes it.
        return QString::fromStdString(Shown(mText, key, *it));
    };
    if (auto v = text("FileName"))
        FileName = *v;
    if (auto v = text("FileType"))
        FileType = *v;
    if (auto v = text("FileAuthor"))
        FileAuthor = *v;
    if (auto v = text("FileDate")) {
        const QString sql = v->trimmed();
        const QDate day = QDate::fromString(sql.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = sql.size() < 11 ? QTime(0, 0) : QTime::fromString(sql.mid(10), QStringLiteral(" HH:mm:ss"));
        if (!day.isValid() || !time.isValid())
            return false;
        FileDate = QDateTime(day, time);
        // A time that the local clock skips (summer time starting at midnight in some zones)
        // is a good date all the same: it is moved on past the gap, as a day step does.
        if (!FileDate.isValid())
            FileDate = QDateTime(day.addDays(-1), time).addDays(1);
    }
    if (auto v = text("Copyright"))
        Copyright = *v;
    if (PassesOriginTest(Copyright))
        InvalidCopyright = false;
    return true;
}
