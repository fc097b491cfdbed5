#pragma once

#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/TestMoney.h"
#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/Currency.h"
#include "core/kvExtendsDate.h"
#include "db/imDB.h"
#include "ui/main/Main.h"
#include "ui/main/ccMain.h"
#include "updater/Kvup.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// A fresh home and the built resources, an open SQLite book "TestBooks", today fixed at
// 13 December 2026 with the financial year starting on 1 April, and every message recorded.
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
        OpenBooks(QStringLiteral("TestBooks"));
    }

    void TearDown() override
    {
        delete Main::Existing();
        QApplication::processEvents();
        if (imDB::db)
            imDB::db->Close();
        imDB::db.reset();
        imDB::DBName.clear();
        recorder.reset();
        Common::Prefs = nullptr;
        prefs.reset();
        Kvup::CheckObserver = nullptr;
        kvExtendsDate::SetToday(QDate());
        AppTestEnv::TearDown();
    }

    static void OpenBooks(const QString& name)
    {
        if (imDB::db)
            imDB::db->Close();
        ASSERT_TRUE(imDB::OpenDatabase(1, name, QString(), 0, QString(), QString()));
    }

    static void AddAccount(const QString& id, const QString& name, const QString& type, const Currency& opening,
                           const Currency& creditLimit = Currency())
    {
        imDB::db->SQLExecute(QStringLiteral("INSERT INTO Accounts (acName, acDesc, acctID, acType, opBal, "
                                            "CreditLimit, Notes) VALUES (?, ?, ?, ?, ?, ?, '')"),
                             {name, name + QStringLiteral(" account"), id, type, QVariant::fromValue(opening),
                              QVariant::fromValue(creditLimit)});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    static void AddMovement(const QString& id, const QDate& date, const Currency& amount)
    {
        imDB::db->SQLExecute(QStringLiteral("INSERT INTO AcMov (Originator, JSONRef, TranID, AcctID, DtPosted, FITID, "
                                            "TrnType, RefNum, Payee, TrnAmt) VALUES ('BNK', '', 0, ?, ?, '', "
                                            "'BANK', '', 'Payee', ?)"),
                             {id, date, QVariant::fromValue(amount)});
        ASSERT_FALSE(imDB::db->Error()) << imDB::db->ErrorMessage().toStdString();
    }

    // The main window shown and its work page started, as the user starts it: the page laid out
    // and painted by the event loop, as after a real click.
    static ccMain* StartWorkPage(Main*& window)
    {
        window = Main::Instance();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QApplication::processEvents();
        return window->AppMain;
    }

    // Runs inSheet once the opener's modal sheet is showing.
    static void WhileModal(const std::function<void()>& inSheet, const std::function<void()>& opener)
    {
        QTimer::singleShot(0, inSheet);
        opener();
    }

    // Closes the main window as the user does, which writes the preferences file, and reads the
    // file afresh, as the next start does.
    void CloseAndReadPreferences()
    {
        if (Main* window = Main::Existing()) {
            ASSERT_TRUE(window->close());
        }
        QApplication::processEvents();
        delete Main::Existing();
        QApplication::processEvents();
        ReadPreferences();
    }

    // Writes the preferences file as an earlier version did for a main window whose client area
    // stood at `place`: "Fullscreen" false and the place, nothing more.
    static void WriteEarlierPlace(const QRect& place)
    {
        AldricPrefs earlier;
        earlier.SetBooleanValue("Main", "Fullscreen", false);
        earlier.SetIntegerValue("Main", "Top", place.top());
        earlier.SetIntegerValue("Main", "Left", place.left());
        earlier.SetIntegerValue("Main", "Width", place.width());
        earlier.SetIntegerValue("Main", "Height", place.height());
        earlier.SaveData();
    }

    // What a preferences file, damaged or written by hand, may hold for the main window: its
    // state, the screen it was left on and a place of any 64-bit numbers.
    struct PlaceWritten
    {
        bool fullScreen;
        bool maximised;
        QString screen;
        qint64 left;
        qint64 top;
        qint64 width;
        qint64 height;
    };

    static void WritePlace(const PlaceWritten& place)
    {
        AldricPrefs written;
        written.SetBooleanValue("Main", "Fullscreen", place.fullScreen);
        written.SetIntegerValue("Main", "Top", place.top);
        written.SetIntegerValue("Main", "Left", place.left);
        written.SetIntegerValue("Main", "Width", place.width);
        written.SetIntegerValue("Main", "Height", place.height);
        written.SetBooleanValue("Main", "Maximised", place.maximised);
        written.SetStringValue("Main", "Screen", place.screen);
        written.SaveData();
    }

    void ReadPreferences()
    {
        prefs = std::make_unique<AldricPrefs>();
        Common::Prefs = prefs.get();
    }

    std::unique_ptr<AldricPrefs> prefs;
    std::unique_ptr<DialogRecorder> recorder;
};
