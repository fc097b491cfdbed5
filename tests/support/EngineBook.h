#pragma once

#include "support/DBTestSupport.h"
#include "support/TestMoney.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class DialogRecorder;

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

private:
    std::unique_ptr<PgScratchDatabase> m_scratch;
};

// Names the cases of an engine-parameterised suite after their engine.
std::string EngineName(const ::testing::TestParamInfo<int>& info);
