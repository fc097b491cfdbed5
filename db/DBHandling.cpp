#include "db/DBHandling.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/FixedText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

QString Text(const nlohmann::ordered_json& node)
{
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>());
    if (node.is_null())
        return QString();
    return QString::fromStdString(node.dump());
}

// A whole number that fits the field; none when the value is out of range, a
// fraction or no number at all, which makes the file damaged.
std::optional<qint64> Integer(const nlohmann::ordered_json& node)
{
    if (node.is_number_unsigned()) {
        const auto u = node.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (node.is_number_integer())
        return node.get<qint64>();
    if (node.is_number_float()) {
        const double d = node.get<double>();
        // 2^63 itself is out of range; the comparison is exact in double.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::floor(d))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (node.is_string()) {
        const QString text = QString::fromStdString(node.get<std::string>()).trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (node.is_null())
        return 0;
    return std::nullopt;
}

// Text member of a login, cut to its field width; "" when absent.
QString Member(const nlohmann::ordered_json& login, const char* key, int width)
{
    const auto it = login.find(key);
    return it == login.end() ? QString() : FixedText(Text(*it), width);
}

} // namespace

void DBHandling::Event_Process(const nlohmann::ordered_json* body)
{
    dbStruct.clear();
    // A file without a body, or with a body that is not an object, holds no logins.
    if (!body || !body->is_object())
        return;
    if (const auto type = body->find("DBType"); type != body->end())
        DBType = Text(*type);
    const auto logins = body->find("Logins");
    if (logins == body->end() || !logins->is_array())
        return;
    for (const auto& login : *logins) {
        struct_db entry;
        if (login.is_object()) {
            entry.dbType = Member(login, "Type", 20);
            entry.dbName = Member(login, "DBName", 60);
            entry.dbHost = Member(login, "Host", 60);
            if (const auto port = login.find("Port"); port != login.end()) {
                const std::optional<qint64> number = Integer(*port);
                if (!number) {
                    dbStruct.clear();
                    ReportDamaged();
                    return;
                }
                entry.dbPort = *number;
            }
            entry.dbUserName = Member(login, "UserName", 60);
            entry.dbPassword = Member(login, "Password", 60);
        }
        dbStruct.append(entry);
    }
}

DBHandling::struct_db DBHandling::Handler() const
{
    for (const struct_db& entry : dbStruct)
        if (entry.dbType.compare(DBType, Qt::CaseInsensitive) == 0)
            return entry;
    return struct_db();
}

DBHandling::struct_db DBHandling::LocalCubeSQLLogin()
{
    struct_db login;
    login.dbType = QStringLiteral("cubesql");
    login.dbHost = QStringLiteral("localhost");
    login.dbPort = 4430;
    login.dbUserName = QStringLiteral("qerto");
    login.dbPassword = QStringLiteral("qerto");
    if (const AldricPrefs* prefs = Common::Prefs) {
        const QString header = QStringLiteral("Database");
        login.dbHost = prefs->StringValue(header, QStringLiteral("CubeSQLHost"), login.dbHost);
        login.dbPort = prefs->IntegerValue(header, QStringLiteral("CubeSQLPort"), login.dbPort);
        login.dbUserName = prefs->StringValue(header, QStringLiteral("CubeSQLUserName"), login.dbUserName);
        login.dbPassword = prefs->StringValue(header, QStringLiteral("CubeSQLPassword"), login.dbPassword);
    }
    return login;
}
