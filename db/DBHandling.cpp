#include "db/DBHandling.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/FixedText.h"
#include "core/KVUtils.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kLargestPort = 65535;

// A port that a connection can use; none when the value is out of range, a fraction or
// no number at all, which makes the file damaged. Text and null are read as they always were.
std::optional<qint64> Port(const nlohmann::ordered_json& node)
{
    std::optional<double> value;
    if (node.is_number()) {
        value = node.get<double>();
    } else if (node.is_string()) {
        const QString text = QString::fromStdString(node.get<std::string>()).trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            value = double(n);
    } else if (node.is_null()) {
        return 0;
    }
    if (!value || !(*value >= 0 && *value <= double(kLargestPort)) || *value != std::floor(*value))
        return std::nullopt;
    return qint64(*value);
}

} // namespace

void DBHandling::Event_Process(const nlohmann::ordered_json* body)
{
    dbStruct.clear();
    // A file without a body, or with a body that is not an object, holds no logins.
    if (!body || !body->is_object())
        return;
    // A value of the wrong type or range leaves the file without logins: no connection is
    // made from a guess at it.
    QString damage;
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what) {
        if (damage.isEmpty())
            damage = WrongValueMessage(InFile(), QLatin1String(key), value, QLatin1String(what));
    };
    const auto text = [&](const nlohmann::ordered_json& object, const char* key, int width) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return QString();
        if (!it->is_string()) {
            damaged(key, *it, "a text");
            return QString();
        }
        const QString value = QString::fromStdString(it->get<std::string>());
        return width > 0 ? FixedText(value, width) : value;
    };
    DBType = text(*body, "DBType", 0);
    const auto logins = body->find("Logins");
    if (logins != body->end() && !logins->is_array())
        damaged("Logins", *logins, "a list");
    if (logins != body->end() && logins->is_array()) {
        for (const auto& login : *logins) {
            struct_db entry;
            if (login.is_object()) {
                entry.dbType = text(login, "Type", 20);
                entry.dbName = text(login, "DBName", 60);
                entry.dbHost = text(login, "Host", 60);
                if (const auto port = login.find("Port"); port != login.end()) {
                    if (const std::optional<qint64> number = Port(*port))
                        entry.dbPort = *number;
                    else
                        damaged("Port", *port, "a port number from 0 to 65535");
                }
                entry.dbUserName = text(login, "UserName", 60);
                entry.dbPassword = text(login, "Password", 60);
            }
            dbStruct.append(entry);
        }
    }
    if (!damage.isEmpty()) {
        dbStruct.clear();
        // Said at every reading: each one is a database that does not open.
        KVUtils::MsgBox(damage);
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
