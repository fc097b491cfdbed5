#include "support/AppTestEnv.h"
#include "core/AldricPrefs.h"
#include "core/Currency.h"
#include "core/KVUtils.h"
#include "core/kvExtendsGraphics.h"
#include "controls/KVUtilsWindows.h"
#include "controls/kvExtendsOther.h"
#include "support/DialogRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QMargins>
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

// Contrast ratios from relative luminance, as the accessibility guidelines reckon them: the
// pairs the lists showed before they were made readable.
TEST(kvExtendsGraphics, ContrastOfKnownPairs)
{
    struct Case { QRgb a, b; double ratio; };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 21.0},   // the most there is
        {0x336699, 0x336699, 1.0},    // a colour on itself
        {0xFFFFFF, 0xFFCC66, 1.49},   // white on the import lists' highlight
        {0xFF0000, 0xFFFFFF, 4.00},   // negative red on white
        {0x008000, 0xB9FBA8, 4.26},   // ledger green on its alternate rows
        {0xFFFFFF, 0x308CC6, 3.69},   // the platform's selection with white text
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(kvExtendsGraphics::Contrast(QColor(c.a), QColor(c.b)), c.ratio, 0.005) << std::hex << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(kvExtendsGraphics::Contrast(QColor(c.a), QColor(c.b)), kvExtendsGraphics::Contrast(QColor(c.b), QColor(c.a)));
    }
}

// A colour keeps its hue and moves in lightness as little as it must; where no lightness reaches
// the contrast asked for, the one that comes nearest: a dark blue on the daybook definitions'
// purple highlight turns white (6.25:1), not black (3.36:1).
TEST(kvExtendsGraphics, ReadableKeepsTheHueOrComesNearest)
{
    struct Case { QRgb colour, background; double ratio; QRgb expected; };
    const Case cases[] = {
        {0x0000FF, 0xFFFFFF, 4.5, 0x0000FF},   // reads already
        {0xFFFFFF, 0x8000FF, 7.0, 0xFFFFFF},   // nearest: white, already the lightest
        {0x000080, 0x8000FF, 7.0, 0xFFFFFF},   // nearest: the lightest of its hue
    };
    for (const Case& c : cases) {
        const QColor shown = kvExtendsGraphics::Readable(QColor(c.colour), {QColor(c.background)}, c.ratio);
        EXPECT_EQ(shown, QColor(c.expected)) << std::hex << c.colour << " on " << c.background;
    }
    const QColor red = kvExtendsGraphics::Readable(QColor(0xFF0000), {QColor(0xFFCC66)}, 7.0);
    EXPECT_EQ(red.toHsl().hslHue(), 0);
    EXPECT_GE(kvExtendsGraphics::Contrast(red, QColor(0xFFCC66)), 7.0);
}

// A plain list's selection keeps its hue and reads under its selected text at the selection's
// contrast, so that the text reads at 4.5:1 as painted.
TEST(kvExtendsGraphics, ReadableSelectionDarkensThePlatformsHighlight)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x308CC6));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x308CC6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    const QPalette readable = kvExtendsGraphics::ReadableSelection(palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = readable.color(group, QPalette::Highlight);
        EXPECT_GE(kvExtendsGraphics::Contrast(highlight, Qt::white), kvExtendsGraphics::kSelectionContrast);
        EXPECT_EQ(highlight.toHsl().hslHue(), QColor(0x308CC6).toHsl().hslHue());
        EXPECT_LT(highlight.lightness(), QColor(0x308CC6).lightness());
    }
    // A selection that reads already is left as it is.
    palette.setColor(QPalette::Highlight, QColor(0x000080));
    EXPECT_EQ(kvExtendsGraphics::ReadableSelection(palette).color(QPalette::Active, QPalette::Highlight), QColor(0x000080));
}

class WindowPositionTest : public AppTestEnv {};

TEST_F(WindowPositionTest, SavedUnderTheClassNameAndRestored)
{
    AldricPrefs prefs;
    QMainWindow saved;
    saved.setGeometry(40, 60, 700, 500);
    KVUtilsWindows::SavePrefsPosition(&saved, &prefs);
    EXPECT_FALSE(prefs.BooleanValue("QMainWindow", "Fullscreen", true));
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Left", 0), 40);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Top", 0), 60);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Width", 0), 700);
    EXPECT_EQ(prefs.IntegerValue("QMainWindow", "Height", 0), 500);
    EXPECT_FALSE(QFile::exists(prefs.FilePath()));   // nothing reaches the disk until SaveData

    QMainWindow restored;
    restored.setGeometry(1, 2, 300, 200);
    KVUtilsWindows::GetPrefsPosition(&restored, &prefs);
    EXPECT_EQ(restored.geometry(), QRect(40, 60, 700, 500));

    // A stored 0 keeps what the layout has.
    prefs.SetIntegerValue("QMainWindow", "Left", 0);
    QMainWindow zeroLeft;
    zeroLeft.setGeometry(15, 2, 300, 200);
    KVUtilsWindows::GetPrefsPosition(&zeroLeft, &prefs);
    EXPECT_EQ(zeroLeft.geometry(), QRect(15, 60, 700, 500));

    prefs.SetBooleanValue("QMainWindow", "Fullscreen", true);
    QMainWindow full;
    KVUtilsWindows::GetPrefsPosition(&full, &prefs);
    EXPECT_TRUE(full.windowState() & Qt::WindowFullScreen);
}

// The first start, and a place left on a screen no longer there: the whole frame, title bar
// included, comes to the middle of the main screen's free area.
TEST_F(WindowPositionTest, NothingStoredOrAPlaceOffEveryScreenCentresTheWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(area.width() / 2, area.height() / 2);
    struct Case { const char* name; int left; int top; };
    for (const Case& c : {Case{"nothing stored", 0, 0}, Case{"off every screen", -30000, 40000},
                          Case{"above the screen", area.left() + 10, area.top() - 5000}}) {
        SCOPED_TRACE(c.name);
        AldricPrefs prefs;
        if (c.left != 0) {
            prefs.SetIntegerValue("QMainWindow", "Left", c.left);
            prefs.SetIntegerValue("QMainWindow", "Top", c.top);
            prefs.SetIntegerValue("QMainWindow", "Width", size.width());
            prefs.SetIntegerValue("QMainWindow", "Height", size.height());
        }
        QMainWindow window;
        window.setGeometry(0, 0, size.width(), size.height());
        KVUtilsWindows::GetPrefsPosition(&window, &prefs);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        // Placed before the frame is known, the window is off centre by at most half its frame.
        const QSize margins = frame.size() - window.geometry().size();
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), margins.width() / 2 + 1);
        EXPECT_LE(std::abs(frame.center().y() - area.center().y()), margins.height() / 2 + 1);
        EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    }

    // A window larger than the screen keeps its title bar and left edge on it.
    AldricPrefs prefs;
    QMainWindow big;
    big.resize(area.width() + 400, area.height() + 300);
    KVUtilsWindows::GetPrefsPosition(&big, &prefs);
    EXPECT_EQ(big.frameGeometry().topLeft(), area.topLeft());
}

// First placement on a laptop screen of 1366 x 768 under the frames window managers draw: the
// whole frame, title bar included, lies in the screen's free area, centred; a window too large
// for it is made smaller, never below its least size.
TEST(KVUtilsWindows, FirstPlacementPutsTheWholeFrameInTheFreeArea)
{
    struct Case
    {
        const char* name;
        QRect available;
        QSize size;
        QMargins frame;
        QSize client;   // the size the window is given
    };
    const QSize least(788, 564);
    const QRect screen(0, 0, 1366, 768);
    const Case cases[] = {
        {"thin frame, 20-pixel title bar", screen, QSize(1120, 739), QMargins(1, 20, 1, 5), QSize(1120, 739)},
        {"37-pixel title bar", screen, QSize(1120, 739), QMargins(0, 37, 0, 0), QSize(1120, 731)},
        {"panel along the top", QRect(0, 28, 1366, 740), QSize(1120, 739), QMargins(1, 20, 1, 5), QSize(1120, 715)},
        {"panel along the left", QRect(48, 0, 1318, 768), QSize(1120, 739), QMargins(4, 30, 4, 4), QSize(1120, 734)},
        {"wider than the screen", screen, QSize(1500, 700), QMargins(4, 30, 4, 4), QSize(1358, 700)},
        {"no frame", screen, QSize(1120, 739), QMargins(), QSize(1120, 739)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect client = KVUtilsWindows::FirstPlacement(c.available, c.size, least, c.frame);
        EXPECT_EQ(client.size(), c.client);
        const QRect frame = client.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                 << frame.height();
        EXPECT_LE(std::abs((frame.left() - c.available.left()) - (c.available.right() - frame.right())), 1);
        EXPECT_LE(std::abs((frame.top() - c.available.top()) - (c.available.bottom() - frame.bottom())), 1);
    }
    // A free area smaller than the least size: the window keeps its least size and its frame's
    // top left corner, with the title bar, stands in the area's.
    const QRect small(10, 20, 700, 500);
    const QRect client = KVUtilsWindows::FirstPlacement(small, QSize(1120, 739), least, QMargins(1, 20, 1, 5));
    EXPECT_EQ(client, QRect(11, 40, 788, 564));
}

// A sheet over its window on a 1366 x 768 screen: no larger than the screen, inside the
// window's edges while it is no wider than the window, else centred over it, always on the screen.
TEST(KVUtilsWindows, SheetPlacementKeepsASheetOverItsWindowAndOnTheScreen)
{
    struct Case
    {
        const char* name;
        QRect sheet;
        QRect over;
        QRect placed;
    };
    const QRect screen(0, 0, 1366, 768);
    const QSize least(300, 200);
    const Case cases[] = {
        {"inside the window", QRect(300, 200, 742, 408), QRect(100, 10, 1120, 743), QRect(300, 200, 742, 408)},
        {"grown past the window's right edge", QRect(300, 200, 980, 408), QRect(100, 10, 1120, 743),
         QRect(240, 200, 980, 408)},
        {"past its left edge", QRect(50, 200, 600, 408), QRect(100, 10, 1120, 743), QRect(100, 200, 600, 408)},
        {"wider than the window", QRect(400, 100, 980, 408), QRect(289, 102, 788, 564), QRect(193, 100, 980, 408)},
        {"wider than the window at the screen's edge", QRect(700, 100, 980, 408), QRect(578, 102, 788, 564),
         QRect(386, 100, 980, 408)},
        {"past the screen's foot", QRect(300, 500, 600, 408), QRect(0, 0, 1366, 768), QRect(300, 360, 600, 408)},
        {"larger than the screen", QRect(100, 100, 1500, 900), QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVUtilsWindows::SheetPlacement(c.sheet, c.over, screen, least), c.placed);
    }
    // Never below its least size, its top left corner on the area's.
    EXPECT_EQ(KVUtilsWindows::SheetPlacement(QRect(100, 100, 900, 700), screen, QRect(0, 0, 640, 480), QSize(800, 600)),
              QRect(0, 0, 800, 600));
}

// A sheet that grows, as the split wizard does at its second step, stays on the screen and
// over its window, the window standing at the screen's right edge.
TEST(KVUtilsWindows, ASheetThatGrowsStaysOnTheScreenAndOverItsWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow window;
    window.resize(788, 564);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(area.right() + 1 - window.frameGeometry().width(), area.top() + 100);
    QDialog sheet(&window, Qt::Sheet | Qt::Dialog);
    sheet.resize(600, 400);
    KVUtilsWindows::KeepSheetPlaced(&sheet);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (const int width : {700, 980}) {
        SCOPED_TRACE(width);
        sheet.resize(width, 400);
        QApplication::processEvents();
        const QRect frame = sheet.frameGeometry();
        const QRect over = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.left() << " to " << frame.right();
        if (frame.width() <= over.width()) {
            EXPECT_GE(frame.left(), over.left());
            EXPECT_LE(frame.right(), over.right());
        }
    }
}

TEST(KVUtils, SaveDialogsOpenInTheDocumentsThenInTheFolderLastUsed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    KVUtils::SetLastSaveFolder(QString());
    DialogRecorder recorder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_TRUE(KVUtils::GetSaveTextDialog("xlsx", "Save Excel File", "Excel", "Ledger.xlsx").isEmpty());
    // A cancelled dialog leaves the next one where it was.
    recorder.saveAnswers.push_back(QDir(elsewhere.path()).filePath("Ledger.xlsx"));
    EXPECT_EQ(KVUtils::GetSaveTextDialog("xlsx", "Save Excel File", "Excel", "Ledger.xlsx"),
              QDir(elsewhere.path()).filePath("Ledger.xlsx"));
    EXPECT_TRUE(KVUtils::GetSaveTextDialog("pdf", "Save", "PDF", "Daybook.pdf").isEmpty());
    // A caller that names its folder keeps it.
    KVUtils::GetSaveTextDialog("pdf", "Save", "PDF", "Daybook.pdf", QStringLiteral("/var/tmp"));
    EXPECT_EQ(recorder.saveFolders,
              QStringList({documents, documents, QFileInfo(elsewhere.path()).absoluteFilePath(), "/var/tmp"}));
    KVUtils::SetLastSaveFolder(QString());
}

TEST(KVUtilsWindows, SetWindowOnTopKeepsTheChildAboveItsParent)
{
    QMainWindow main;
    QDialog update;
    main.show();
    KVUtilsWindows::SetWindowOnTop(&main, &update);
    ASSERT_NE(update.windowHandle(), nullptr);
    EXPECT_EQ(update.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(update.parent(), nullptr);   // ownership unchanged
}
