#include "EngineBook.h"

#include "support/DialogRecorder.h"

#include "db/imDB.h"

EngineBook::~EngineBook()
{
    Close();
}

void EngineBook::Open(int engine, const QString& name, const DialogRecorder* dialogs)
{
    QString database = name;
    PgSettings pg;
    if (engine == 2) {
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        m_scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(m_scratch->IsValid()) << m_scratch->Error().toStdString();
        database = m_scratch->Name();
    }
    ASSERT_TRUE(imDB::OpenDatabase(engine, database, pg.host, pg.port, pg.user, pg.password))
        << (dialogs ? dialogs->messages.join("\n").toStdString() : std::string());
}

void EngineBook::Close()
{
    if (imDB::db)
        imDB::db->Close();
    imDB::db.reset();
    m_scratch.reset();
}

std::string EngineName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 2 ? "PostgreSQL" : "SQLite";
}
