#pragma once

#include "core/JSONIn.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Reader of "DBHandling.json": the engine to use ("DBType") and the logins ("Logins").
// The file may hold passwords: nothing here logs or shows a value it reads.
class DBHandling : public JSONIn
{
public:
    // One login; texts are held to their field widths in UTF-8 bytes.
    struct struct_db
    {
        QString dbType;       // 20 bytes
        QString dbName;       // 60 bytes
        QString dbHost;       // 60 bytes
        qint64 dbPort = 0;
        QString dbUserName;   // 60 bytes
        QString dbPassword;   // 60 bytes
    };

    DBHandling() = default;

    // The first login whose type equals "DBType" (letter case ignored, nothing trimmed);
    // an all-empty login when none does, or when that login holds a wrong value.
    struct_db Handler() const;
    // Why Handler gives no login of a known engine, for the message that start-up then shows:
    // the file was not read, "DBType" is wrong or names no engine, no login has its type, or
    // the chosen login holds wrong values (which login, which keys). Empty when the login is sound.
    QString NoLoginReason() const;

    // The login of the local cubeSQL server that start-up and the database chooser switch
    // with: preferences "Database"/"CubeSQLHost", "CubeSQLPort", "CubeSQLUserName",
    // "CubeSQLPassword", each defaulting to the program's built-in value.
    static struct_db LocalCubeSQLLogin();

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    // The place of the first login whose type equals "DBType"; -1 when none does.
    qsizetype Chosen() const;

    QString DBType;
    QVector<struct_db> dbStruct;
    // By login: the keys whose values are wrong, in file order, none for a sound login. A damaged
    // login keeps its place, so that a later login of the same type never stands in for it.
    QVector<QStringList> damagedKeys;
    bool bodyRead = false;          // the file passed the envelope
    QString typeDamage;             // "DBType" when it holds no text
};
