#include "controls/kvaSplitter.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/StoredPlace.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kHeader = QStringLiteral("Splitters");
constexpr int kMinArea = 35;

QVBoxLayout* StackLayout(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An area keeps at least 35 pixels, and the room its controls need to lie side by side.
    layout->addStrut(kMinArea);
    return layout;
}
}

kvaSplitter::kvaSplitter(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), mBefore(new QWidget), mAfter(new QWidget),
      mBeforeLayout(StackLayout(mBefore)), mAfterLayout(StackLayout(mAfter))
{
    addWidget(mBefore);
    addWidget(mAfter);
    setChildrenCollapsible(false);   // no docking: each area keeps at least 35 pixels
    setOpaqueResize(true);           // the areas follow the divider while it moves
    // The handle moves the divider through moveSplitter, which tells of every move; the
    // program's own moves are fittings, never the user's place.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (!mFitting)
            UserMoved();
    });
}

void kvaSplitter::AddControl(QWidget* control, bool before)
{
    (before ? mBeforeLayout : mAfterLayout)->addWidget(control);
}

int kvaSplitter::Position() const
{
    return sizes().value(0);
}

void kvaSplitter::SetPosition(int position)
{
    FitPosition(position);
    UserMoved();
}

void kvaSplitter::FitPosition(int position)
{
    mFitting = true;
    moveSplitter(position, 1);
    mFitting = false;
}

void kvaSplitter::Place(int fitted, int least, int most)
{
    const int kept = KeptPosition();
    const int wanted = std::min(std::max(kept > 0 ? kept : fitted, least), most);
    if (wanted != Position())
        FitPosition(wanted);
}

int kvaSplitter::KeptPosition(Qt::Orientation arrangement) const
{
    return arrangement == Qt::Horizontal ? mBeside : mAbove;
}

void kvaSplitter::Keep(Qt::Orientation arrangement)
{
    const int position = Position();
    if (position <= 0)
        return;
    if (arrangement == Qt::Horizontal) {
        mBeside = position;
        mGivenNow = true;
    } else {
        mAbove = position;
    }
}

void kvaSplitter::UserMoved()
{
    // Where the user leaves it is where it stands once the container has fitted it within its
    // room: a place the room never let it reach is no place of the user's.
    const Qt::Orientation arrangement = orientation();
    Keep(arrangement);
    emit Dragged();
    if (orientation() == arrangement)
        Keep(arrangement);
}

void kvaSplitter::Event_Open()
{
    if (mOpened) return;
    mOpened = true;
    // Stored before the window's own close handler writes the preferences file.
    if (QWidget* w = window(); w && w != this) {
        mWatchedWindow = w;
        w->installEventFilter(this);
    }

    emit Open();   // the container registers its controls first, so they move with the divider
    if (NameForPrefs.isEmpty() || !Common::Prefs) return;
    const qint64 p = Common::Prefs->IntegerValue(kHeader, NameForPrefs, 0);
    if (p <= 0) return;
    // The stored place is the side-by-side one, kept whole whatever room the window has now.
    mBeside = StoredPlace::Number(p, 1, QWIDGETSIZE_MAX);
    if (orientation() == Qt::Horizontal)
        FitPosition(mBeside);
}

void kvaSplitter::Event_Close()
{
    // Only a side-by-side place the user gave in this run: one the program fitted comes back by
    // itself, a place one above the other is no width, and a place only restored is stored
    // already (a splitter of the same name that the user moved keeps its own).
    if (!NameForPrefs.isEmpty() && Common::Prefs && mGivenNow && mBeside > 0)
        Common::Prefs->SetIntegerValue(kHeader, NameForPrefs, mBeside);
    emit Close();
}

void kvaSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    Event_Open();
}

void kvaSplitter::closeEvent(QCloseEvent* event)
{
    Event_Close();   // a splitter shown as a window of its own
    QSplitter::closeEvent(event);
}

bool kvaSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWatchedWindow && event->type() == QEvent::Close) Event_Close();
    return QSplitter::eventFilter(watched, event);
}
