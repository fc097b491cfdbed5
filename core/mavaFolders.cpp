/*
 * Works out the program's folders from Qt's standard locations, the executable's folder and the
 * application name. Per-user folders are built afresh on each call and made when missing, while
 * the resources, frameworks and bundle paths are cached in variables that all instances share. A
 * resources folder fixed by the caller goes before the search. The application object must exist
 * first, since the executable's path is read from it.
 */
#include "core/mavaFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Shared by every instance for the whole run.
QString g_resourcesFolder;
// Empty means that nothing is fixed and FindResources searches.
QString g_fixedResources;
QString g_frameworksFolder;
QString g_bundlePath;
QString g_bundleIdentifier;

// A cached folder is looked up again as soon as it no longer exists.
QString Cached(QString& cache, const QString& folder)
{
    // The new folder is stored without a check, so a path that does not exist is simply replaced
    // again on the next call.
    if (cache.isEmpty() || !QFileInfo(cache).isDir())
        cache = folder;
    return cache;
}

QString Created(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

// The per-user folders hold the books and the preferences, which may hold a database
// password: a folder made here is for its owner only.
QString CreatedPrivate(const QString& folder)
{
    // Permissions are set only on a folder made by this call; one that already exists keeps those
    // it has. Only the last folder of the path is restricted, not parents that mkpath makes on the
    // way.
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString FindResources()
{
    // A fixed folder is taken without checking that it exists; a relative one is resolved against
    // the current directory.
    if (!g_fixedResources.isEmpty())
        return QDir(g_fixedResources).absolutePath();
    const QDir exe(QCoreApplication::applicationDirPath());
    const QString beside = exe.absoluteFilePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
    // The last resort, also returned unchecked. cleanPath folds the "..": from /opt/app/bin it
    // gives /opt/app/share/kelvora.
    return QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/kelvora")));
}

} // namespace

// The name is read once, here: an application name set later does not reach this instance.
mavaFolders::mavaFolders()
    : mProgName(ProgNameFrom(QCoreApplication::applicationName()))
{
}

QString mavaFolders::ProgNameFrom(const QString& displayName)
{
    QString name = displayName;
    name.remove(QStringLiteral(".debug"), Qt::CaseInsensitive);
    return name;
}

void mavaFolders::SetResourcesFolder(const QString& folder)
{
    g_fixedResources = folder;
    // Without this, a cached folder that still exists would go on being returned and the new
    // setting would have no effect.
    g_resourcesFolder.clear();
}

QString mavaFolders::folderApplicationData() const
{
    // The generic location carries no application name of its own, so the program name is joined
    // to it here.
    const QDir home(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return CreatedPrivate(home.absoluteFilePath(mProgName));
}

QString mavaFolders::folderData() const
{
    // Going through folderApplicationData makes the parent first, so that it too is private when
    // new, rather than being made by mkpath with default permissions.
    return CreatedPrivate(QDir(folderApplicationData()).absoluteFilePath(QStringLiteral("Data")));
}

QString mavaFolders::folderDocuments() const
{
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return Created(documents.absoluteFilePath(mProgName));
}

QString mavaFolders::folderResources() const
{
    // Looked up again as soon as the cached folder no longer exists.
    if (g_resourcesFolder.isEmpty() || !QFileInfo(g_resourcesFolder).isDir())
        g_resourcesFolder = FindResources();
    return g_resourcesFolder;
}

QString mavaFolders::ResourcesChild(const QString& name) const
{
    // All five subfolders start from folderResources, so SetResourcesFolder moves them together.
    return Created(QDir(folderResources()).absoluteFilePath(name));
}

QString mavaFolders::folderSQL() const { return ResourcesChild(QStringLiteral("SQL")); }
QString mavaFolders::folderSkeleton() const { return ResourcesChild(QStringLiteral("Skeleton")); }
QString mavaFolders::folderXML() const { return ResourcesChild(QStringLiteral("XML")); }
QString mavaFolders::folderHelp() const { return ResourcesChild(QStringLiteral("Help")); }
QString mavaFolders::folderJSON() const { return ResourcesChild(QStringLiteral("JSON")); }

QString mavaFolders::folderParent() const
{
    return QCoreApplication::applicationDirPath();
}

QString mavaFolders::folderApplication() const
{
    // The path names a folder without a trailing slash, so absolutePath gives its parent:
    // /opt/app/bin gives /opt/app.
    return QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
}

QString mavaFolders::folderContents() const
{
    return QCoreApplication::applicationDirPath();
}

QString mavaFolders::folderMacOS() const
{
    return QCoreApplication::applicationDirPath();
}

QString mavaFolders::folderFrameworks() const
{
    return Cached(g_frameworksFolder, QCoreApplication::applicationDirPath());
}

QString mavaFolders::folderSupport() const
{
    const QDir home(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // The identifier keeps the full application name, so a ".debug" in it stays here, though
    // ProgNameFrom drops it for the other per-user folders.
    return Created(home.absoluteFilePath(BundleIdentifier()));
}

QString mavaFolders::BundleIdentifier() const
{
    if (g_bundleIdentifier.isEmpty()) {
        QStringList domain = QCoreApplication::organizationDomain().split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (domain.isEmpty())
            domain = {QStringLiteral("kelvora"), QStringLiteral("org")};
        // The parts "a", "b", "c" of a domain become "c.b.a", and the application name follows
        // after a further dot.
        std::reverse(domain.begin(), domain.end());
        // Nothing is stored while the application name is empty, so a later call tries again; once
        // stored, changes to the domain or the name are not seen.
        if (!QCoreApplication::applicationName().isEmpty())
            g_bundleIdentifier = domain.join(QLatin1Char('.')) + QLatin1Char('.') + QCoreApplication::applicationName();
    }
    return g_bundleIdentifier;
}

QString mavaFolders::BundleParent() const
{
    return Cached(g_bundlePath, QCoreApplication::applicationDirPath());
}
