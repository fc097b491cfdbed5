#include "controls/WorkProgress.h"

#include <QProgressDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand.
struct ManualClock
{
    qint64 now = 0;
    ManualClock() { WorkProgress::SetClockForTests([this] { return now; }); }
    ~ManualClock() { WorkProgress::SetClockForTests({}); }
};

} // namespace

TEST(WorkProgress, ShortWorkShowsNothing)
{
    ManualClock clock;
    QWidget window;
    window.show();
    WorkProgress progress(&window, QStringLiteral("Loading"), 1000);
    for (int i = 0; i < 1000; ++i) {
        clock.now = i * WorkProgress::kShowAfterMs / 1000;   // all within the first half second
        progress.Tick();
    }
    EXPECT_EQ(progress.Dialog(), nullptr);
    EXPECT_EQ(progress.Done(), 1000);
}

TEST(WorkProgress, LongWorkShowsAWindowModalDialogUpdatedAtMostEvery50ms)
{
    ManualClock clock;
    QWidget window;
    window.show();
    QWidget* inner = new QWidget(&window);
    {
        WorkProgress progress(inner, QStringLiteral("Loading movements"), 200);
        clock.now = 499;
        progress.Tick();
        EXPECT_EQ(progress.Dialog(), nullptr);
        clock.now = 500;
        progress.Tick();
        QProgressDialog* dialog = progress.Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);   // over the window, not the inner panel
        EXPECT_EQ(dialog->labelText(), "Loading movements");
        EXPECT_EQ(dialog->maximum(), 200);
        EXPECT_EQ(dialog->value(), 2);

        // Steps within 50 ms of the last update leave the dialog alone.
        clock.now = 549;
        for (int i = 0; i < 10; ++i)
            progress.Tick();
        EXPECT_EQ(dialog->value(), 2);
        clock.now = 550;
        progress.Tick();
        EXPECT_EQ(dialog->value(), 13);
        // A count given whole replaces the running one.
        clock.now = 700;
        progress.Tick(150);
        EXPECT_EQ(dialog->value(), 150);
        EXPECT_FALSE(progress.Canceled());
    }
    // The dialog goes with the work.
    EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
}

TEST(WorkProgress, CancellableWorkHearsTheCancel)
{
    ManualClock clock;
    QWidget window;
    window.show();
    WorkProgress progress(&window, QStringLiteral("Importing"), 10, true);
    clock.now = 600;
    progress.Tick();
    ASSERT_NE(progress.Dialog(), nullptr);
    progress.Dialog()->cancel();
    EXPECT_TRUE(progress.Canceled());
}
