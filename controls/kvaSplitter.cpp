#include "controls/kvaSplitter.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"

#include <QEvent>
#include <QVBoxLayout>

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
    connect(this, &QSplitter::splitterMoved, this, [this](int position) {
        if (!mFitting)
            mKept = position;   // dragged by the user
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
    moveSplitter(position, 1);
    mKept = Position();
}

void kvaSplitter::FitPosition(int position)
{
    mFitting = true;
    moveSplitter(position, 1);
    mFitting = false;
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
    if (p > 0) SetPosition(int(p));
}

void kvaSplitter::Event_Close()
{
    // Only a place the user chose: one the program fitted comes back by itself.
    if (!NameForPrefs.isEmpty() && Common::Prefs && mKept > 0)
        Common::Prefs->SetIntegerValue(kHeader, NameForPrefs, mKept);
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
