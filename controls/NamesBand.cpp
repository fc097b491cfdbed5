#include "controls/NamesBand.h"

#include "controls/ControlsBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {
constexpr int kGap = 12;   // between the names and the controls beside them
}

NamesBand::NamesBand(QWidget* names, ControlsBar* controls, QWidget* parent)
    : QWidget(parent), m_names(names), m_controls(controls)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kGap);
    m_layout->addWidget(names);
    if (QWidget* panel = controls ? controls->parentWidget() : nullptr) {
        auto* box = qobject_cast<QBoxLayout*>(panel->layout());
        if (box && box->indexOf(controls) >= 0) {
            m_home = box;
            m_homeIndex = box->indexOf(controls);
        }
    }
}

bool NamesBand::HoldsControls() const
{
    return m_controls && m_controls->parentWidget() == this;
}

void NamesBand::StandBeside()
{
    if (m_moving)
        return;
    AlignNames(Qt::Alignment());
    GiveBack();
}

void NamesBand::StandAbove(int namesWidth, int room)
{
    if (m_moving)
        return;
    // The controls' least is their own, wherever they stand, so that where they stand never
    // changes whether they fit.
    const int least = m_controls ? std::max(m_controls->minimumWidth(), m_controls->minimumSizeHint().width()) : 0;
    const bool fits = m_controls && m_home && namesWidth + m_layout->spacing() + least <= room;
    // Beside the controls the names keep their width; alone, they keep to the band's left.
    AlignNames(fits ? Qt::Alignment() : Qt::AlignLeft);
    if (!fits) {
        GiveBack();
        return;
    }
    if (HoldsControls())
        return;
    // The rest of the band, at its top. The band asks no room for them: the page narrows as
    // freely as with the names alone, and fitted again, gives them back once it cannot hold them.
    m_homePolicy = m_controls->sizePolicy();
    QSizePolicy lent = m_homePolicy;
    lent.setHorizontalPolicy(QSizePolicy::Ignored);
    m_controls->setSizePolicy(lent);
    Move(m_home, m_layout, m_layout->count(), 1, Qt::AlignTop);
    // The room beside them shared out between them, not left in one blank stretch.
    m_controls->SetSpread(true);
}

void NamesBand::AlignNames(Qt::Alignment alignment)
{
    const QLayoutItem* item = m_layout->itemAt(m_layout->indexOf(m_names));
    if (!item || item->alignment() == alignment)
        return;
    m_layout->setAlignment(m_names, alignment);
    // The layout keeps the room the names claimed under their alignment before (no more than
    // their width, unaligned), and centres them in the rest, until their geometry is updated.
    m_names->updateGeometry();
}

void NamesBand::GiveBack()
{
    if (!HoldsControls() || !m_home)
        return;
    m_controls->setSizePolicy(m_homePolicy);
    m_controls->SetSpread(false);
    Move(m_layout, m_home, m_homeIndex, 0, Qt::Alignment());
}

void NamesBand::Move(QBoxLayout* from, QBoxLayout* to, int index, int stretch, Qt::Alignment alignment)
{
    // A move hides the controls for a moment: the one that had the keys loses them, and a
    // handler of that may fit the page again meanwhile, which waits for the move to end; the
    // move made, the control has the keys again.
    m_moving = true;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_controls->isAncestorOf(focused);
    from->removeWidget(m_controls);
    to->insertWidget(index, m_controls, stretch, alignment);
    m_controls->show();
    m_moving = false;
    if (hadFocus && focused)
        focused->setFocus();
}
