#pragma once

#include "core/JSONIn.h"

#include <QString>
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
    // an all-empty login when none does.
    struct_db Handler() const;

    // The login of the local cubeSQL server that start-up and the database chooser switch
    // with: preferences "Database"/"CubeSQLHost", "CubeSQLPort", "CubeSQLUserName",
    // "CubeSQLPassword", each defaulting to the program's built-in value.
    static struct_db LocalCubeSQLLogin();

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    QString DBType;
    QVector<struct_db> dbStruct;
};
