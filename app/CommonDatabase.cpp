#include "app/Common.h"

#include "app/AldricPrefs.h"
#include "app/KVUtils.h"
#include "db/DBHandling.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDir>

namespace Common {

// Opens the database that "DBHandling.json" names; on cubeSQL then switches to the
// database chosen last in the chooser, on the local server.
void OpenTheDatabase()
{
    DBHandling reader;
    reader.InFile(QDir(folderJSON).filePath(QStringLiteral("DBHandling.json")));
    const DBHandling::struct_db login = reader.Handler();

    if (login.dbType.compare(QStringLiteral("sqlite"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = false;
        imDB::OpenDatabase(1, login.dbName, QString(), 0, QString(), QString());
    } else if (login.dbType.compare(QStringLiteral("cubesql"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = true;
        imDB::OpenDatabase(3, login.dbName, login.dbHost, login.dbPort, login.dbUserName, login.dbPassword);
    } else if (login.dbType.compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = false;
        imDB::OpenDatabase(2, login.dbName, login.dbHost, login.dbPort, login.dbUserName, login.dbPassword);
    }

    if (UseCubeSQL) {
        const QString last = Prefs ? Prefs->StringValue(QStringLiteral("Database"), QStringLiteral("LastDB"),
                                                        QStringLiteral("Kelvora"))
                                   : QStringLiteral("Kelvora");
        QString current = imDB::DBName;
        current.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
        if (last.compare(current, Qt::CaseInsensitive) != 0) {
            const DBHandling::struct_db local = DBHandling::LocalCubeSQLLogin();
            imDB::OpenDatabase(3, last, local.dbHost, local.dbPort, local.dbUserName, local.dbPassword);
        }
    }

    // Nothing can be shown or kept without books: say so, and leave once the event loop runs.
    if (!imDB::IsOpen()) {
        KVUtils::MsgBox(QStringLiteral("No database could be opened. Kelvora will quit."),
                        QStringLiteral("Check the database settings in \"DBHandling.json\"."));
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

bool DatabaseIsOpen()
{
    return imDB::IsOpen();
}

} // namespace Common
