#include "app/CommonStartup.h"

#include "core/Common.h"
#include "core/AldricPrefs.h"
#include "core/KVUtils.h"
#include "db/DBHandling.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDir>

namespace Common {

namespace {

// True once start-up has books at the current level open; nothing else may follow without them.
bool g_booksReady = false;

void QuitWhenRunning()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

// Opens the database that "DBHandling.json" names; on cubeSQL then switches to the
// database chosen last in the chooser, on the local server. Start-up goes on only
// with books at the current level: anything else is said once, naming the books and
// the reason, and the program quits before any window opens.
void OpenTheDatabase()
{
    g_booksReady = false;
    DBHandling reader;
    reader.InFile(QDir(folderJSON).filePath(QStringLiteral("DBHandling.json")));
    const DBHandling::struct_db login = reader.Handler();

    const imDB::HeldReports held;
    int engine = 0;
    if (login.dbType.compare(QStringLiteral("sqlite"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = false;
        engine = 1;
    } else if (login.dbType.compare(QStringLiteral("cubesql"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = true;
        engine = 3;
    } else if (login.dbType.compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0) {
        UseCubeSQL = false;
        engine = 2;
    }
    if (engine == 0) {
        // The reason the file gives, when it is the file and not the engine's name that fails.
        QString reason = reader.NoLoginReason();
        if (reason.isEmpty())
            reason = QStringLiteral("The settings in \"DBHandling.json\" name no engine that Kelvora knows "
                                    "(sqlite, postgres or cubesql).");
        KVUtils::MsgBox(QStringLiteral("No database could be opened. Kelvora will quit."), reason);
        QuitWhenRunning();
        return;
    }
    bool opened = engine == 1 ? imDB::OpenDatabase(1, login.dbName, QString(), 0, QString(), QString())
                              : imDB::OpenDatabase(engine, login.dbName, login.dbHost, login.dbPort,
                                                   login.dbUserName, login.dbPassword);
    QString where = imDB::FailureLocation();
    QString reason = imDB::FailureReason();

    if (UseCubeSQL) {
        const QString last = Prefs ? Prefs->StringValue(QStringLiteral("Database"), QStringLiteral("LastDB"),
                                                        QStringLiteral("Kelvora"))
                                   : QStringLiteral("Kelvora");
        QString current = imDB::DBName;
        current.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
        if (last.compare(current, Qt::CaseInsensitive) != 0) {
            const DBHandling::struct_db local = DBHandling::LocalCubeSQLLogin();
            if (!opened) {
                opened = imDB::OpenDatabase(3, last, local.dbHost, local.dbPort, local.dbUserName, local.dbPassword);
            } else if (!imDB::SwitchDatabase(3, last, local.dbHost, local.dbPort, local.dbUserName,
                                             local.dbPassword)) {
                // The configured books stay open; the choice of last time is kept for the next start.
                KVUtils::MsgBox(QStringLiteral("The books %1 could not be opened.").arg(imDB::FailureLocation()),
                                QStringLiteral("%1\nThe database %2 is used instead.")
                                    .arg(imDB::FailureReason(), current));
            }
        }
    }

    if (!opened) {
        KVUtils::MsgBox(QStringLiteral("The books %1 could not be opened.").arg(where),
                        QStringLiteral("%1\n\nKelvora will quit.").arg(reason));
        // Nothing more reaches books that did not open whole.
        if (imDB::db)
            imDB::db->Close();
        QuitWhenRunning();
        return;
    }
    g_booksReady = true;
}

bool DatabaseIsOpen()
{
    return g_booksReady && imDB::IsOpen();
}

} // namespace Common
