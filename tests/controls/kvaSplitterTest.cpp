#include "controls/kvaSplitter.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"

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
