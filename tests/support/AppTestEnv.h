#pragma once

#include "core/mavaFolders.h"
#include "support/DBTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the per-user folders at a fresh temporary home and the bundle's resources
// at the built resources (or the source tree's), never at the real home.
class AppTestEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
        mavaFolders::SetResourcesFolder(BuiltResources());
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        mavaFolders::SetResourcesFolder(QString());
    }

    static QString BuiltResources() { return SourceResources(); }

    QString DataHome() const { return QDir(home.path()).filePath("data"); }
    QString UserFolder() const { return QDir(DataHome()).filePath("Kelvora"); }

    QTemporaryDir home;

private:
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};
