#include "db/DBHandling.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/ListRefusals.h"
#include "core/ShownText.h"

#include <QFileInfo>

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

// A login as every message about it alone names it: "the postgres login (number 2 in "Logins")",
// "the login (number 3 in "Logins")" when it has no type. The type as written, shown on one line.
QString LoginNamed(const QString& type, qsizetype place)
{
    const QString name = type.isEmpty() ? QStringLiteral("the login")
                                        : QStringLiteral("the %1 login").arg(ShownText::Name(type));
    return JSONIn::ListMember(name, QStringLiteral("Logins"), place);
}

} // namespace

void DBHandling::Event_Process(const nlohmann::ordered_json* body)
{
    dbStruct.clear();
    damagedKeys.clear();
    typeDamage.clear();
    bodyRead = true;
    // A file without a body, or with a body that is not an object, holds no logins.
    if (!body || !body->is_object())
        return;
    // A value of the wrong type or range makes its own login unusable, never a connection made
    // from a guess at it; the other logins stand. Each damaged login is told by every wrong value
    // it holds, on its one line, all in one message; only the lines shown are built.
    ListRefusals told(InFile(), QStringLiteral("login"), QStringLiteral("logins"));
    QStringList damage;         // the wrong keys of what is being read
    QList<WrongValue> faults;   // and each as told, while its line is shown
    QString which;              // the login being read, as its messages name it
    nlohmann::ordered_json::json_pointer at("/Body");
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what) {
        damage << QLatin1String(key);
        // A password is a secret even when it is written wrongly: the message names its key alone.
        const bool secret = qstrcmp(key, "Password") == 0;
        if (told.ShowsNext())
            faults.append({QLatin1String(key), secret ? QStringLiteral("(not shown)") : FileValues().Written(at / key, value),
                           QLatin1String(what)});
    };
    const auto tell = [&] {
        if (!damage.isEmpty())
            told.Add(told.ShowsNext() ? WrongValuesMessage(InFile(), faults, which) : QString());
        damage.clear();
        faults.clear();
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
    typeDamage = damage.value(0);
    tell();
    const auto logins = body->find("Logins");
    if (logins != body->end() && !logins->is_array()) {
        damaged("Logins", *logins, "a list");
        tell();
    }
    if (logins != body->end() && logins->is_array()) {
        for (const auto& login : *logins) {
            struct_db entry;
            at = nlohmann::ordered_json::json_pointer("/Body/Logins") / std::size_t(dbStruct.size());
            // Named by its type as written; a "Type" that is no text names the login by its place alone.
            const auto type = login.is_object() ? login.find("Type") : login.end();
            which = LoginNamed(login.is_object() && type != login.end() && type->is_string()
                                   ? QString::fromStdString(type->get<std::string>())
                                   : QString(),
                               dbStruct.size());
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
            damagedKeys.append(damage);
            tell();
        }
    }
    // Said at every reading: each one is a login that does not connect.
    if (!told.IsEmpty())
        KVUtils::MsgBox(told.Message());
}

qsizetype DBHandling::Chosen() const
{
    for (qsizetype i = 0; i < dbStruct.size(); ++i)
        if (dbStruct[i].dbType.compare(DBType, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DBHandling::struct_db DBHandling::Handler() const
{
    const qsizetype chosen = Chosen();
    if (!typeDamage.isEmpty() || chosen < 0 || !damagedKeys[chosen].isEmpty())
        return struct_db();
    return dbStruct[chosen];
}

QString DBHandling::NoLoginReason() const
{
    const QString file = QLatin1Char('"') + ShownText::Name(QFileInfo(InFile()).fileName()) + QLatin1Char('"');
    // A type too long to be any engine's name is cut: the message stays short.
    const QString type = ShownText::Name(DBType);
    if (!bodyRead)
        return file + QStringLiteral(" could not be read, so no engine was chosen.");
    if (!typeDamage.isEmpty())
        return QStringLiteral("The \"DBType\" in %1 is not a text, so no engine was chosen.").arg(file);
    const qsizetype chosen = Chosen();
    if (chosen < 0) {
        if (DBType.isEmpty())
            return file + QStringLiteral(" names no engine in \"DBType\".");
        return QStringLiteral("%1 holds no login whose \"Type\" is \"%2\".").arg(file, type);
    }
    if (const QStringList& keys = damagedKeys[chosen]; !keys.isEmpty()) {
        QString wrong = QLatin1Char('"') + keys.last() + QLatin1Char('"');
        if (keys.size() > 1)
            wrong = QLatin1Char('"') + keys.first(keys.size() - 1).join(QStringLiteral("\", \"")) + QStringLiteral("\" and ")
                    + wrong;
        return ListMember(QStringLiteral("The %1 login in %2").arg(type, file), QStringLiteral("Logins"), chosen)
               + QStringLiteral(" holds a wrong %1; no other login is used in its place.").arg(wrong);
    }
    return QString();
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
