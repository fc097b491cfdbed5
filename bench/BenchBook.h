#pragma once

#include "SourcePaths.h"
#include "app/Common.h"
#include "app/mavaFolders.h"
#include "db/imDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

// What every benchmark sets up alike: a private home with the source tree's resources,
// and a SQLite book of its own in it.
namespace BenchBook {

// Made after the application object, before any book is opened.
class Home
{
public:
    Home()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        mavaFolders::SetResourcesFolder(QStringLiteral(KELVORA_SOURCE_RESOURCES));
        Common::folderSQL = mavaFolders().folderSQL();
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Opens, creating it, the SQLite book of that name; its file, or empty once said why.
inline QString OpenBook(const QString& name)
{
    if (!imDB::OpenDatabase(1, name, QString(), 0, QString(), QString())) {
        std::fprintf(stderr, "the benchmark book could not be opened\n");
        return {};
    }
    return QDir(imDB::fData()).filePath(imDB::DBName);
}

} // namespace BenchBook
