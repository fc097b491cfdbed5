#include "controls/LockWaitNote.h"

#include <QApplication>
#include <QWidget>

const QString LockWaitNote::kWords = QStringLiteral("Waiting for another user's work on the book to end…");

namespace {

// Over the window the user works in; before the first window opens (an upgrade at start), a
// window of its own.
QWidget* Over()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

LockWaitNote::LockWaitNote()
    : m_progress(Over(), kWords, 0, true)
{
}

bool LockWaitNote::Waiting(qint64 waitedMs)
{
    m_progress.Tick(waitedMs);
    return !m_progress.Canceled();
}

void LockWaitNote::Install()
{
    LockWait::SetWatchers([] { return std::make_unique<LockWaitNote>(); });
}
