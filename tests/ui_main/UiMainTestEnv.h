#pragma once

#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "app/AldricPrefs.h"
#include "app/Common.h"
#include "app/kvExtendsDate.h"
#include "db/imDB.h"
#include "ui/main/Main.h"
#include "updater/Kvup.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTimer>
#include <functional>
#include <memory>

// A fresh home and the built resources, today fixed at 13 December 2026 with the
// financial year starting on 1 April, and every message recorded.
class UiMainTest : public AppTestEnv
{
protected:
    void SetUp() override
    {
        AppTestEnv::SetUp();
        Common::folderSQL = QDir(BuiltResources()).filePath("SQL");
        kvExtendsDate::SetToday(QDate(2026, 12, 13));
        Common::YearStart = QDate(2026, 4, 1);
        Common::AppVersion = QStringLiteral("Version 1.2.3");
        Common::UseCubeSQL = false;
        prefs = std::make_unique<AldricPrefs>();
        Common::Prefs = prefs.get();
        recorder = std::make_unique<DialogRecorder>();
        imDB::DBName = QStringLiteral("TestBooks.db");
    }

    void TearDown() override
    {
        delete Main::Existing();
        QApplication::processEvents();
        imDB::DBName.clear();
        recorder.reset();
        Common::Prefs = nullptr;
        prefs.reset();
        Kvup::CheckObserver = nullptr;
        kvExtendsDate::SetToday(QDate());
        AppTestEnv::TearDown();
    }

    // Runs inSheet once the opener's modal sheet is showing.
    static void WhileModal(const std::function<void()>& inSheet, const std::function<void()>& opener)
    {
        QTimer::singleShot(0, inSheet);
        opener();
    }

    std::unique_ptr<AldricPrefs> prefs;
    std::unique_ptr<DialogRecorder> recorder;
};
