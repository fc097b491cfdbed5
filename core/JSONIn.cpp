#include "core/JSONIn.h"

#include "core/KVUtils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <string>
#include <vector>

namespace {

// The product's maker, as every control file's "Copyright" must name it.
constexpr const char* kOriginWords[2] = {"Aldric", "Software"};

QString TextValue(const nlohmann::ordered_json& node)
{
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>());
    if (node.is_null())
        return QString();
    return QString::fromStdString(node.dump());
}

QString FileLine(const QString& name)
{
    return QStringLiteral("\n\nFile: ") + name;
}

// Finds how a text writes a number that reads as `value` in a member named `key`: a number
// is shown to the user as its digits stand in the file, not as the double they make
// ("1e308", not "1e+308"). Whole numbers are written as they read and are not looked for.
class WrittenNumber final : public nlohmann::json_sax<nlohmann::ordered_json>
{
public:
    WrittenNumber(std::string key, double value) : m_key(std::move(key)), m_value(value) {}

    std::optional<std::string> found;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t value, const string_t& text) override
    {
        if (!found && !m_members.empty() && m_members.back() == m_key && value == m_value)
            found = text;
        return !found;   // found: the rest need not be read
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        m_members.emplace_back();
        return true;
    }
    bool key(string_t& name) override
    {
        m_members.back() = name;
        return true;
    }
    bool end_object() override { return Leave(); }
    // The elements of a list stand in the member that holds it.
    bool start_array(std::size_t) override
    {
        m_members.push_back(m_members.empty() ? std::string() : m_members.back());
        return true;
    }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Leave()
    {
        m_members.pop_back();
        return true;
    }

    std::string m_key;
    double m_value;
    std::vector<std::string> m_members;   // the member each open object or list is reading
};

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
    const QString shownPath = QFileInfo(path).absoluteFilePath();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KVUtils::MsgBox(CannotOpenMessage(path));
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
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

    if (!processFileInfo()) {
        KVUtils::MsgBox(QStringLiteral("Invalid FileDate in JSON File.") + FileLine(shownPath));
        return;
    }
    if (InvalidCopyright) {
        KVUtils::MsgBox(kInvalidCopyrightMessage + FileLine(FileName));
        return;
    }
    Event_Process(body ? &*body : nullptr);
}

QString JSONIn::CannotOpenMessage(const QString& path)
{
    return QStringLiteral("Unable to open JSON File.") + FileLine(QFileInfo(path).absoluteFilePath());
}

QString JSONIn::CannotReadMessage(const QString& path)
{
    return QStringLiteral("Unable to read JSON File.") + FileLine(QFileInfo(path).absoluteFilePath());
}

bool JSONIn::NestsTooDeep(const QByteArray& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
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
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
}

QString JSONIn::WrongValueMessage(const QString& path, const QString& key, const nlohmann::ordered_json& value,
                                  const QString& what)
{
    // Shown as JSON, so that "5" and 5, "" and null, "true" and true read apart; a fraction or a
    // number too large for a whole one as the file writes it. A key "group.item" names the item.
    if (value.is_number_float()) {
        QFile file(path);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        WrittenNumber written(key.section(u'.', -1).toStdString(), value.get<double>());
        if (!text.isEmpty() && !NestsTooDeep(text)) {
            nlohmann::ordered_json::sax_parse(text.constBegin(), text.constEnd(), &written);
            if (written.found)
                return WrongValueMessage(path, key, QString::fromStdString(*written.found), what);
        }
    }
    return WrongValueMessage(
        path, key, QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)),
        what);
}

QString JSONIn::WrongValueMessage(const QString& path, const QString& key, const QString& written, const QString& what)
{
    QString shown = written;
    constexpr int kLongest = 60;
    if (shown.size() > kLongest)
        shown = shown.left(kLongest - 1) + QChar(0x2026);
    return QFileInfo(path).fileName() + QStringLiteral(": ") + key + QLatin1Char(' ') + shown + QStringLiteral(" is not ")
           + what + QLatin1Char('.');
}

void JSONIn::ReportOnce(const QString& path, const QString& message)
{
    static QSet<QByteArray> reported;
    QFile file(path);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    auto text = [&info](const char* key) -> std::optional<QString> {
        auto it = info.find(key);
        if (it == info.end())
            return std::nullopt;
        return TextValue(*it);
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
