#pragma once

#include "support/DBTestSupport.h"
#include "support/TestMoney.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

class DialogRecorder;
class imDBInterface;

// The book of one parameterised case on the engine it names: 1 a SQLite file in the
// per-user folders, 2 a database of its own on the test server, dropped with the book.
class EngineBook
{
public:
    EngineBook() = default;
    ~EngineBook();
    EngineBook(const EngineBook&) = delete;
    EngineBook& operator=(const EngineBook&) = delete;

    // Opens the book as the program does. Without a test server, engine 2 skips the case
    // (fails it when the test script started one); a book that does not open fails it,
    // with the messages the dialogs recorded. The caller returns when either happened.
    void Open(int engine, const QString& name, const DialogRecorder* dialogs = nullptr);

    // Closes the book and drops its scratch database.
    void Close();

    // A connection of another program to the open book, of its own and straight to where the
    // book was opened (past any relay the test put between); none, and the case fails, where it
    // cannot connect.
    std::unique_ptr<imDBInterface> AnotherProgram() const;
    // Runs the statements as another program would, on a connection of its own; the case fails
    // where one does not run.
    void Elsewhere(const QList<std::pair<QString, QVariantList>>& statements) const;

private:
    std::unique_ptr<PgScratchDatabase> m_scratch;
    int m_engine = 0;
    std::pair<QString, qint64> m_server;   // where the book was opened
};

// Names the cases of an engine-parameterised suite after their engine.
std::string EngineName(const ::testing::TestParamInfo<int>& info);
