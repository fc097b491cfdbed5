#pragma once

#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/FakeCubeSQLServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// A case run on each real engine, the book open as the program opens it: 1 a SQLite file in the
// per-user folders, 2 a database of its own on the test server, 3 a cubeSQL server of its own.
class EveryEngineTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestFolders folders;
    DialogRecorder dialogs;
    PgSettings pg;
    std::unique_ptr<PgScratchDatabase> scratch;
    std::unique_ptr<FakeCubeSQLServer> cube;
};

// Names the cases of an EveryEngineTest suite after their engine.
std::string EveryEngineName(const ::testing::TestParamInfo<int>& info);
