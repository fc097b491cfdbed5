#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>

class QWidget;

// Progress of long work in the user's sight (a fill, a load, a rebuild). Nothing shows
// while the work is short; once it has run for half a second a window-modal progress
// dialog appears over `parent`'s window and is brought up to date at most every 50 ms.
// Each update lets the window repaint and take input, so a loop that ticks must expect
// a newer request to have started meanwhile (compare a serial after `Tick`). Work inside
// a database transaction must not tick.
//
//     WorkProgress progress(this, tr("Loading movements…"), rows.size());
//     for (...) { ...; progress.Tick(); if (serial != m_fillSerial) return; }
class WorkProgress
{
public:
    static constexpr qint64 kShowAfterMs = 500;
    static constexpr qint64 kUpdateEveryMs = 50;

    // `total` steps, or 0 when the length is not known (a busy indicator).
    WorkProgress(QWidget* parent, const QString& label, qint64 total = 0, bool cancellable = false);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void SetTotal(qint64 total);
    void SetLabel(const QString& label);
    // One more step done, or `done` steps in all. Cheap enough for every row.
    void Tick(qint64 done = -1);
    // From now on an update that would let the window run throws std::bad_alloc instead when
    // the room kept for the window is not left (MemoryRoom::KeepWindowRoom): for work that
    // tells room refused along it.
    void KeepWindowRoom() { m_keepWindowRoom = true; }
    // The user pressed Cancel (only offered when made cancellable).
    bool Canceled() const;
    qint64 Done() const { return m_done; }
    // The dialog, once shown; for tests.
    QProgressDialog* Dialog() const { return m_dialog; }

    // The clock in milliseconds, replaceable by tests; an empty function restores the real one.
    static void SetClockForTests(std::function<qint64()> clock);

private:
    qint64 Now() const;
    void Update();

    QPointer<QWidget> m_parent;
    QString m_label;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_cancellable = false;
    bool m_keepWindowRoom = false;
    qint64 m_start = 0;
    qint64 m_lastUpdate = 0;
    QElapsedTimer m_timer;
    QPointer<QProgressDialog> m_dialog;
};
