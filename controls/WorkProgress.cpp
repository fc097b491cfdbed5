/*
 * Counts the steps of long work and shows them in a dialog once the work has lasted long enough.
 * Tick decides by the clock whether an update is due, and Update creates the dialog on first use
 * and then moves its bar. The dialog is held by a guarded pointer, so each use checks whether it
 * still exists.
 */
#include "controls/WorkProgress.h"

#include "core/MemoryRoom.h"

#include <QProgressDialog>
#include <QWidget>

#include <limits>

namespace {

std::function<qint64()>& TestClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// The dialog's range is an int; long counts are scaled into it.
int Scaled(qint64 value, qint64 total)
{
    // Value and maximum must be scaled by the same total: 3,000,000,000 of 6,000,000,000 becomes
    // 1,073,741,823 of 2,147,483,647.
    if (total <= std::numeric_limits<int>::max())
        return int(value);
    return int(double(value) / double(total) * std::numeric_limits<int>::max());
}

} // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& label, qint64 total, bool cancellable)
    : m_parent(parent)
    , m_label(label)
    , m_total(std::max<qint64>(total, 0))
    , m_cancellable(cancellable)
{
    // Started before the first Now(), which reads this timer unless a test clock is set.
    m_timer.start();
    m_start = Now();
    m_lastUpdate = m_start;
}

WorkProgress::~WorkProgress()
{
    // If the parent window has already deleted the dialog, the pointer is null and this does
    // nothing.
    delete m_dialog.data();
}

void WorkProgress::SetClockForTests(std::function<qint64()> clock)
{
    TestClock() = std::move(clock);
}

qint64 WorkProgress::Now() const
{
    if (TestClock())
        return TestClock()();
    return m_timer.elapsed();
}

bool WorkProgress::Canceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void WorkProgress::SetTotal(qint64 total)
{
    m_total = std::max<qint64>(total, 0);
    if (m_dialog)
        m_dialog->setMaximum(Scaled(m_total, m_total));
}

void WorkProgress::SetLabel(const QString& label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(label);
}

void WorkProgress::Tick(qint64 done)
{
    // The default of -1 adds one step; zero or more replaces the count.
    m_done = done >= 0 ? done : m_done + 1;
    const qint64 now = Now();
    if (!m_dialog) {
        if (now - m_start < kShowAfterMs)
            return;
    } else if (now - m_lastUpdate < kUpdateEveryMs) {
        return;
    }
    m_lastUpdate = now;
    Update();
}

void WorkProgress::Update()
{
    if (m_keepWindowRoom)
        MemoryRoom::KeepWindowRoom();
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_label, m_cancellable ? QProgressDialog::tr("Cancel") : QString(), 0,
                                       Scaled(m_total, m_total), m_parent ? m_parent->window() : nullptr);
        if (!m_cancellable)
            m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::WindowModal);
        // Tick has already done the waiting. Auto-close and auto-reset are off so that reaching
        // the maximum does not hide the dialog while work goes on.
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    // A window-modal dialog lets the event loop run in setValue: the one yield of the work.
    if (m_total > 0)
        m_dialog->setValue(Scaled(std::min(m_done, m_total), m_total));
    else
        m_dialog->setValue(int(m_done % 100));
}
