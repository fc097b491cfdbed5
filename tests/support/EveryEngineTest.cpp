/*
 * Opens one book for each parameterised case on the engine its parameter names, and takes it down
 * afterwards. SetUp first prepares what the engine needs, a scratch database or a running fake
 * server, and only then opens the book.
 */
#include "support/EveryEngineTest.h"

#include "db/imDB.h"

#include <QDir>

void EveryEngineTest::SetUp()
{
    ASSERT_TRUE(folders.IsValid());
    QString name = QStringLiteral("Books");
    if (GetParam() == 2) {
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(scratch->IsValid()) << scratch->Error().toStdString();
        name = scratch->Name();
    }
    if (GetParam() == 3) {
        cube = FakeCubeSQLServer::StartedIn(QDir(folders.Path()).filePath(QStringLiteral("cube")));
        ASSERT_TRUE(cube);
        // The port is known only once the fake server listens, so the login is filled in after its
        // start.
        pg = PgSettings{QStringLiteral("127.0.0.1"), cube->Port(), QStringLiteral("admin"), QStringLiteral("admin")};
    }
    ASSERT_TRUE(imDB::OpenDatabase(GetParam(), name, pg.host, pg.port, pg.user, pg.password))
        << dialogs.messages.join("\n").toStdString();
}

void EveryEngineTest::TearDown()
{
    // GoogleTest runs TearDown also after a failed or skipped SetUp, so there may be no book. The
    // book closes before the database or server beneath it goes away.
    if (imDB::db)
        imDB::db->Close();
    imDB::db.reset();
    scratch.reset();
    cube.reset();
}

std::string EveryEngineName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 1 ? "SQLite" : info.param == 2 ? "PostgreSQL" : "cubeSQL";
}
