#include "support/AppTestEnv.h"
#include "core/AldricPrefs.h"
#include "core/Currency.h"
#include "core/KVUtils.h"
#include "core/kvExtendsGraphics.h"
#include "controls/kvExtendsOther.h"
#include "support/DialogRecorder.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

TEST(KVUtils, IncAddsToTheCounter)
{
    qint64 row = 5;
    KVUtils::Inc(row, 1);
    KVUtils::Inc(row, -3);
    EXPECT_EQ(row, 3);
}

TEST(KVUtils, SetCurrencyRoundsToHundredthsHalfAwayFromZero)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"12.34", "12.3400"}, {"1.2349", "1.2300"}, {"-1.2351", "-1.2400"},
        {"0.005", "0.0100"}, {"-0.005", "-0.0100"}, {"2.675", "2.6800"}, {"0", "0.0000"},
    };
    for (const Case& c : cases) {
        Currency amount = *Currency::FromText(QString::fromLatin1(c.in));
        KVUtils::SetCurrency(amount);
        EXPECT_EQ(amount.ToText(4), c.out) << c.in;
    }
}

TEST(KVUtils, YesNoGoesThroughTheDialogSeam)
{
    DialogRecorder dialogs;
    dialogs.yesNoAnswers = {"Y", "N"};
    EXPECT_EQ(KVUtils::YesNoDialog("Delete this transaction?", "It will be reversed."), "Y");
    EXPECT_EQ(KVUtils::YesNoDialog("Again?", ""), "N");
    EXPECT_EQ(dialogs.messages, QStringList({"Delete this transaction?", "Again?"}));
}

TEST(kvExtendsOther, NumbersOnlyKeepsDigitsSignsAndPoint)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"\xC2\xA3" "1,234.50", "1234.50"}, {"12,50", "1250"}, {"12-3", "12-3"},
        {"1 234,56 \xE2\x82\xAC", "123456"}, {"+7", "+7"}, {"abc", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvExtendsOther::NumbersOnly(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(kvExtendsOther, CenterMeTruncatesTowardZero)
{
    QWidget window;
    auto* outer = new QWidget(&window);
    outer->setGeometry(10, 20, 301, 101);
    auto* control = new QWidget(&window);
    control->resize(100, 50);
    kvExtendsOther::CenterMe(control, outer);
    EXPECT_EQ(control->pos(), QPoint(110, 45));   // 110.5 and 45.5 truncated

    // A control inside another panel is placed by window coordinates.
    auto* panel = new QWidget(&window);
    panel->setGeometry(5, 7, 400, 300);
    auto* inner = new QWidget(panel);
    inner->resize(100, 50);
    kvExtendsOther::CenterMe(inner, outer);
    EXPECT_EQ(inner->mapTo(&window, QPoint(0, 0)), QPoint(110, 45));
}

TEST(kvExtendsGraphics, ColorOppositeInvertsAndIsOpaque)
{
    EXPECT_EQ(kvExtendsGraphics::ColorOpposite(Qt::white), QColor(Qt::black));
    const QColor inverted = kvExtendsGraphics::ColorOpposite(QColor(16, 32, 48, 10));
    EXPECT_EQ(inverted, QColor(239, 223, 207));
    EXPECT_EQ(inverted.alpha(), 255);
}

class WindowPositionTest : public AppTestEnv {};

TEST_F(WindowPositionTest, SavedUnderTheClassNameAndRestored)
{
    AldricPrefs prefs;
    QMainWindow saved;
    saved.setGeometry(40, 60, 700, 500);
    KVUtils::SavePrefsPosition(&saved, &prefs);
    EXPECT_FALSE(prefs.BooleanValue("QMainWindow", "Fullscreen", true));
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Left", 0), 40);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Top", 0), 60);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Width", 0), 700);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Height", 0), 500);
    EXPECT_FALSE(QFile::exists(prefs.FilePath()));   // nothing reaches the disk until SaveData

    QMainWindow restored;
    restored.setGeometry(1, 2, 300, 200);
    KVUtils::GetPrefsPosition(&restored, &prefs);
    EXPECT_EQ(restored.geometry(), QRect(40, 60, 700, 500));

    // A stored 0 keeps what the layout has.
    prefs.SetIntegerValue("QMainWindow", "Left", 0);
    QMainWindow zeroLeft;
    zeroLeft.setGeometry(15, 2, 300, 200);
    KVUtils::GetPrefsPosition(&zeroLeft, &prefs);
    EXPECT_EQ(zeroLeft.geometry(), QRect(15, 60, 700, 500));

    prefs.SetBooleanValue("QMainWindow", "Fullscreen", true);
    QMainWindow full;
    KVUtils::GetPrefsPosition(&full, &prefs);
    EXPECT_TRUE(full.windowState() & Qt::WindowFullScreen);
}

TEST_F(WindowPositionTest, NothingStoredLeavesTheWindowAsLaidOut)
{
    AldricPrefs prefs;
    QMainWindow window;
    window.setGeometry(11, 22, 333, 244);
    KVUtils::GetPrefsPosition(&window, &prefs);
    EXPECT_EQ(window.geometry(), QRect(11, 22, 333, 244));
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

TEST(KVUtils, SetWindowOnTopKeepsTheChildAboveItsParent)
{
    QMainWindow main;
    QDialog update;
    main.show();
    KVUtils::SetWindowOnTop(&main, &update);
    ASSERT_NE(update.windowHandle(), nullptr);
    EXPECT_EQ(update.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(update.parent(), nullptr);   // ownership unchanged
}
