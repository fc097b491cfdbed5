/*
 * Opens a book for one test on SQLite or PostgreSQL and lets the test act on it from a second
 * connection. Open remembers the engine and the address the book was reached at, and
 * AnotherProgram connects with them later, so Open has to succeed first. The book itself is the
 * shared imDB::db.
 */
#include "EngineBook.h"

#include "support/DialogRecorder.h"

#include "db/imDB.h"
#include "db/imDB_PostgreSQLDatabase.h"
#include "db/imDB_SQLITE.h"

EngineBook::~EngineBook()
{
    Close();
}

void EngineBook::Open(int engine, const QString& name, const DialogRecorder* dialogs)
{
    QString database = name;
    PgSettings pg;
    if (engine == 2) {
        // This macro returns from Open when there is no server, so nothing below runs for a
        // skipped case.
        KELVORA_PG_SETTINGS_OR_SKIP(pg);
        m_scratch = std::make_unique<PgScratchDatabase>(pg);
        ASSERT_TRUE(m_scratch->IsValid()) << m_scratch->Error().toStdString();
        database = m_scratch->Name();
    }
    ASSERT_TRUE(imDB::OpenDatabase(engine, database, pg.host, pg.port, pg.user, pg.password))
        << (dialogs ? dialogs->messages.join("\n").toStdString() : std::string());
    m_engine = engine;
    m_server = {imDB::Host, imDB::Port};
}

std::unique_ptr<imDBInterface> EngineBook::AnotherProgram() const
{
    std::unique_ptr<imDBInterface> other;
    if (m_engine == 2)
        other = std::make_unique<imDB_PostgreSQLDatabase>();
    else
        other = std::make_unique<imDB_SQLITE>();
    // Connect takes no address, so the shared host and port are switched to the remembered ones
    // for this call and put back at once, whether it succeeded or not.
    const std::pair<QString, qint64> ours = {imDB::Host, imDB::Port};
    std::tie(imDB::Host, imDB::Port) = m_server;
    const bool connected = other->Connect();
    std::tie(imDB::Host, imDB::Port) = ours;
    EXPECT_TRUE(connected) << other->ErrorMessage().toStdString();
    return connected ? std::move(other) : nullptr;
}

void EngineBook::Elsewhere(const QList<std::pair<QString, QVariantList>>& statements) const
{
    const std::unique_ptr<imDBInterface> other = AnotherProgram();
    ASSERT_TRUE(other);
    for (const auto& [sql, values] : statements) {
        other->SQLExecute(sql, values);
        // A fatal assertion returns from here, so the statements after a failed one are not run.
        ASSERT_FALSE(other->Error()) << sql.toStdString() << ": " << other->ErrorMessage().toStdString();
    }
    other->Close();
}

void EngineBook::Close()
{
    if (imDB::db)
        imDB::db->Close();
    imDB::db.reset();
    // Dropped after the book's connection is closed. Close may run twice, as the destructor calls
    // it again; the second run finds nothing left.
    m_scratch.reset();
}

std::string EngineName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 2 ? "PostgreSQL" : "SQLite";
}
