#include "controls/kvaSplitter.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "support/WidgetPlacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A preferences store of its own in a temporary home, installed as Common::Prefs.
class kvaSplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        prefs = std::make_unique<AldricPrefs>();
        previous = Common::Prefs;
        Common::Prefs = prefs.get();
    }
    void TearDown() override { Common::Prefs = previous; }

    // A ledger container: the splitter fills it and gets its two sides in Open.
    kvaSplitter* MakeLedger(QWidget& container, const QString& name)
    {
        container.resize(600, 400);
        auto* layout = new QHBoxLayout(&container);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new kvaSplitter(&container);
        splitter->NameForPrefs = name;
        layout->addWidget(splitter);
        QObject::connect(splitter, &kvaSplitter::Open, splitter, [this, splitter] {
            list = new QLabel(QStringLiteral("accounts"));
            details = new QLabel(QStringLiteral("details"));
            splitter->AddControl(list, true);
            splitter->AddControl(details, false);
            positionAtOpen = splitter->Position();
        });
        return splitter;
    }

    QTemporaryDir home;
    std::unique_ptr<AldricPrefs> prefs;
    AldricPrefs* previous = nullptr;
    QLabel* list = nullptr;
    QLabel* details = nullptr;
    int positionAtOpen = -1;
};

int DesignedPosition()
{
    QWidget container;
    container.resize(600, 400);
    auto* layout = new QHBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new kvaSplitter(&container);
    layout->addWidget(splitter);
    container.show();
    return splitter->Position();
}

} // namespace

TEST_F(kvaSplitterTest, RestoresAStoredPositionAfterTheSidesAreRegistered)
{
    prefs->SetIntegerValue("Splitters", "Sales", 250);
    QWidget container;
    kvaSplitter* splitter = MakeLedger(container, "Sales");
    QSignalSpy opened(splitter, &kvaSplitter::Open);
    container.show();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_NE(positionAtOpen, 250);   // Open comes first
    EXPECT_EQ(splitter->Position(), 250);
    QCoreApplication::processEvents();   // the registered controls are shown by the event loop
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), 250);   // the registered controls moved with the divider
}

TEST_F(kvaSplitterTest, MissingZeroOrNegativeValueKeepsTheDesignedPosition)
{
    const int designed = DesignedPosition();
    struct Case { const char* header; const char* item; qint64 value; };
    const Case cases[] = {{nullptr, nullptr, 0}, {"Splitters", "Banking", 250}, {"Splitters", "Sales", 0},
                          {"Splitters", "Sales", -40}};
    for (const Case& c : cases) {
        prefs = std::make_unique<AldricPrefs>();
        Common::Prefs = prefs.get();
        if (c.header) prefs->SetIntegerValue(c.header, c.item, c.value);
        QWidget container;
        kvaSplitter* splitter = MakeLedger(container, "Sales");
        container.show();
        EXPECT_EQ(splitter->Position(), designed) << (c.item ? c.item : "none") << " " << c.value;
    }
}

TEST_F(kvaSplitterTest, StoresAMovedPositionUnderItsOwnNameWhenTheWindowCloses)
{
    prefs->SetIntegerValue("Splitters", "Ledger", 123);
    QWidget container;
    kvaSplitter* splitter = MakeLedger(container, "Sales");
    container.show();
    QSignalSpy closed(splitter, &kvaSplitter::Close);

    // Drag the divider 40 pixels to the right.
    QSplitterHandle* handle = splitter->handle(1);
    const int before = splitter->Position();
    const QPoint grip(handle->width() / 2, 100);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(40, 0));
    ASSERT_EQ(splitter->Position(), before + 40);
    // A place the program fits the divider to for now is not the user's to keep.
    splitter->FitPosition(before - 20);
    ASSERT_EQ(splitter->Position(), before - 20);

    container.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(prefs->IntegerValue("Splitters", "Sales", 0), before + 40);
    EXPECT_EQ(prefs->IntegerValue("Splitters", "Ledger", 0), 123);
}

TEST_F(kvaSplitterTest, DividerKeeps35PixelsOnEitherSide)
{
    prefs->SetIntegerValue("Splitters", "Sales", 5000);
    QWidget container;
    kvaSplitter* splitter = MakeLedger(container, "Sales");
    container.show();
    EXPECT_EQ(splitter->Position(), 600 - splitter->handleWidth() - 35);
    splitter->SetPosition(2);
    EXPECT_EQ(splitter->Position(), 35);
}

TEST_F(kvaSplitterTest, EmptyNameReadsAndWritesNothingButRaisesBothEvents)
{
    prefs->SetIntegerValue("Splitters", "", 250);
    const int designed = DesignedPosition();
    QWidget container;
    kvaSplitter* splitter = MakeLedger(container, "");
    QSignalSpy opened(splitter, &kvaSplitter::Open);
    QSignalSpy closed(splitter, &kvaSplitter::Close);
    container.show();
    EXPECT_EQ(splitter->Position(), designed);
    splitter->SetPosition(200);
    container.close();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(prefs->IntegerValue("Splitters", "", 0), 250);
}

// The rule every container fits its divider by: the user's place in the present arrangement,
// else the container's own, within the room, which wins; a place that gives way comes back
// with the room. A place one above the other is a height: it lasts the run, and is neither the
// place side by side nor what the preferences keep.
TEST_F(kvaSplitterTest, KeepsTheUserPlaceOfEachArrangementApartWithinTheRoom)
{
    QWidget container;
    kvaSplitter* splitter = MakeLedger(container, "Sales");
    container.show();
    struct Step { const char* what; int fitted, least, most; int expected; };
    auto place = [splitter](const Step& step) {
        splitter->Place(step.fitted, step.least, step.most);
        EXPECT_EQ(splitter->Position(), step.expected) << step.what;
    };
    place({"nothing given: the container's place", 180, 100, 400, 180});
    place({"nothing given: no narrower than the least", 80, 100, 400, 100});
    WidgetPlacing::DragDivider(splitter, 60);
    const int beside = splitter->Position();
    ASSERT_EQ(beside, 160);
    EXPECT_EQ(splitter->KeptPosition(Qt::Horizontal), beside);
    for (const Step& step : {Step{"the user's place", 180, 100, 400, beside}, Step{"too little room: it gives way", 180, 100, 120, 120},
                             Step{"the room back", 180, 100, 400, beside}, Step{"the room wins over the least", 180, 200, 150, 150},
                             Step{"a least past the user's place", 180, 200, 400, 200}, Step{"and back", 180, 100, 400, beside}})
        place(step);
    EXPECT_EQ(splitter->KeptPosition(Qt::Horizontal), beside);

    splitter->setOrientation(Qt::Vertical);
    EXPECT_EQ(splitter->KeptPosition(), 0);
    place({"one above the other, nothing given there", 120, 50, 300, 120});
    WidgetPlacing::DragDivider(splitter, 50);
    const int below = splitter->Position();
    ASSERT_EQ(below, 170);
    EXPECT_EQ(splitter->KeptPosition(), below);
    EXPECT_EQ(splitter->KeptPosition(Qt::Horizontal), beside);
    place({"one above the other, the user's place", 120, 50, 300, below});

    splitter->setOrientation(Qt::Horizontal);
    place({"side by side again", 180, 100, 400, beside});
    splitter->setOrientation(Qt::Vertical);
    place({"one above the other again", 120, 50, 300, below});
    container.close();
    EXPECT_EQ(prefs->IntegerValue("Splitters", "Sales", 0), beside);
}

// Nothing given side by side stores nothing, a drag one above the other included; and of two
// dividers that share their item, one that only restored its place leaves the other's drag.
TEST_F(kvaSplitterTest, StoresOnlyAPlaceGivenSideBySide)
{
    {
        QWidget container;
        kvaSplitter* splitter = MakeLedger(container, "Sales");
        container.show();
        splitter->setOrientation(Qt::Vertical);
        WidgetPlacing::DragDivider(splitter, 50);
        ASSERT_GT(splitter->KeptPosition(), 0);
        container.close();
        EXPECT_EQ(prefs->IntegerValue("Splitters", "Sales", 0), 0);
    }
    prefs->SetIntegerValue("Splitters", "Ledger", 150);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QWidget* pages[2] = {new QWidget, new QWidget};
    kvaSplitter* splitters[2] = {};
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(pages[i]);
        splitters[i] = MakeLedger(*pages[i], "Ledger");
    }
    window.resize(1200, 400);
    window.show();
    ASSERT_EQ(splitters[1]->Position(), 150);
    WidgetPlacing::DragDivider(splitters[0], 70);
    ASSERT_EQ(splitters[0]->Position(), 220);
    // The divider the user moved closes first, the other last.
    splitters[0]->Event_Close();
    splitters[1]->Event_Close();
    EXPECT_EQ(prefs->IntegerValue("Splitters", "Ledger", 0), 220);
}
