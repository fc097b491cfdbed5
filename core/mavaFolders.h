// Widget-free: needs no window and no database.
#pragma once

#include <QString>

// Where the program's folders are. Per-user folders lie in the user's data folder
// (XDG data home) joined with the program name; the bundle's resources are the
// "resources" folder beside the executable, or "../share/kelvora" when installed.
// Every folder is an absolute path.
class mavaFolders
{
public:
    mavaFolders();

    QString ProgName() const { return mProgName; }
    void ProgName(const QString& name) { mProgName = name; }

    QString folderData() const;        // <data home>/<ProgName>/Data, created when missing
    QString folderDocuments() const;   // <documents>/<ProgName>, created when missing
    QString folderResources() const;   // the bundle's resources, cached; never created
    QString folderSQL() const;         // resources/SQL, created when missing
    QString folderSkeleton() const;    // resources/Skeleton, created when missing
    QString folderXML() const;         // resources/XML, created when missing
    QString folderHelp() const;        // resources/Help, created when missing
    QString folderJSON() const;        // resources/JSON, created when missing
    QString folderParent() const;      // the folder of the executable

    // The bundle accessors on the installed layout: the program's own folder (the
    // executable's) stands for the bundle, its "Contents" and "MacOS" folders alike.
    QString folderApplication() const; // the folder that holds the program's folder
    QString folderContents() const;    // the program's folder
    QString folderMacOS() const;       // the program's folder
    QString folderFrameworks() const;  // the program's folder (its private libraries), cached
    QString folderSupport() const;     // <data home>/<BundleIdentifier>, created when missing
    QString BundleIdentifier() const;  // reverse domain + program name, cached once not empty
    QString BundleParent() const;      // the program's folder, cached

    // The per-user application folder: <data home>/<ProgName>, created when missing.
    QString folderApplicationData() const;

    // The display name with every ".debug" removed, in any letter case.
    static QString ProgNameFrom(const QString& displayName);
    // Fixes the resources folder (tests, or a build run from elsewhere); empty returns to the search.
    static void SetResourcesFolder(const QString& folder);

private:
    QString ResourcesChild(const QString& name) const;

    QString mProgName = QStringLiteral("Untitled");
};
