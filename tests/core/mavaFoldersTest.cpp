/*
 * Checks how the program name is derived from a display name and where the data and resource
 * folders are found. Asking for a folder can create it, so the tests look at the disk as well as
 * at the returned path. The resources folder can be fixed through a static setter, which affects
 * objects made afterwards until it is cleared.
 */
#include "support/AppTestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>

TEST(mavaFoldersName, EveryDebugIsRemoved)
{
    struct Case { const char* display; const char* name; };
    // The suffix goes in any letter case and from the middle too: "Kel.debugvora" gives "Kelvora".
    // Other endings such as ".app" stay.
    const Case cases[] = {
        {"Kelvora", "Kelvora"}, {"Kelvora.debug", "Kelvora"}, {"Kelvora.DEBUG", "Kelvora"},
        {"Kel.debugvora", "Kelvora"}, {"Kelvora.app", "Kelvora.app"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mavaFolders::ProgNameFrom(QString::fromLatin1(c.display)), QString::fromLatin1(c.name)) << c.display;
}

class mavaFoldersTest : public AppTestEnv {};

TEST_F(mavaFoldersTest, DataFolderIsCreatedUnderTheUsersDataHome)
{
    mavaFolders folders;
    EXPECT_EQ(folders.ProgName(), "Kelvora");
    const QString expected = QDir(UserFolder()).filePath("Data");
    // Must come before folderData, which creates the folder; asking for the name alone creates
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(UserFolder()));
    EXPECT_EQ(folders.folderData(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(mavaFolders().folderData(), expected);   // same folder on every call
}

TEST_F(mavaFoldersTest, ResourcesAreFoundAgainWhenTheCachedFolderGoes)
{
    const QString first = QDir(home.path()).filePath("first");
    QDir().mkpath(first);
    mavaFolders::SetResourcesFolder(first);
    mavaFolders folders;
    EXPECT_EQ(folders.folderResources(), first);
    EXPECT_EQ(folders.folderSQL(), QDir(first).filePath("SQL"));
    EXPECT_TRUE(QFileInfo(QDir(first).filePath("SQL")).isDir());

    // Without a fixed folder the search looks beside the executable.
    mavaFolders::SetResourcesFolder(QString());
    const QString found = mavaFolders().folderResources();
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Either layout passes: resources beside the executable, or the shared folder of an installed
    // tree.
    EXPECT_TRUE(found == QDir(exeDir).filePath("resources") || found == QDir::cleanPath(exeDir + "/../share/kelvora"))
        << found.toStdString();
}
