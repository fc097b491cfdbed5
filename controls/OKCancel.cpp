/*
 * Lays out two picture buttons in a fixed strip and passes their clicks on as the widget's own
 * signals. The constructor places OK first; the first show, or an earlier call of Event_Open,
 * exchanges the two places.
 */
#include "controls/OKCancel.h"

#include "controls/ControlPictures.h"

#include <QPushButton>

namespace {
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QString& picture, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setIcon(ControlPictures::Icon(picture));
    button->setIconSize(QSize(16, 16));
    button->setGeometry(left, 5, 100, 22);
    // The sheets decide what Return and Escape do; the buttons take no part.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
}

OKCancel::OKCancel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The right button spans 119 to 219, which leaves 5 pixels at either end.
    setFixedSize(224, 32);
    mOK = MakeButton(this, QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("OK"), 5);
    mCancel = MakeButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("Cancel"), 119);
    connect(mOK, &QPushButton::clicked, this, &OKCancel::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &OKCancel::btnCancel_Action);
}

void OKCancel::Event_Open()
{
    if (mOpened) return;
    mOpened = true;
    // Both positions are read before either button moves: 5 and 119 change places. A second run
    // would change them back, hence mOpened.
    const int okLeft = mOK->x();
    const int cancelLeft = mCancel->x();
    mCancel->move(okLeft, mCancel->y());
    mOK->move(cancelLeft, mOK->y());
    setFixedSize(224, 32);
}

void OKCancel::showEvent(QShowEvent* event)
{
    Event_Open();
    QWidget::showEvent(event);
}

void OKCancel::btnOK_Action() { emit OKClick(); }

void OKCancel::btnCancel_Action() { emit CancelClick(); }
