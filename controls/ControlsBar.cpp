#include "controls/ControlsBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>

#include <algorithm>

namespace {
constexpr int kSpacing = 6;   // between the controls, and between the rows
}

ControlsBar::ControlsBar(const QMargins& margins, QWidget* parent)
    : QWidget(parent)
{
    m_left = new QHBoxLayout;
    m_left->setSpacing(kSpacing);
    m_shares << new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_left->addSpacerItem(m_shares.last());
    m_right = new QHBoxLayout;
    m_right->setSpacing(kSpacing);
    m_right->addStretch(1);
    m_rows = new QGridLayout(this);
    m_rows->setHorizontalSpacing(kSpacing);
    m_rows->setVerticalSpacing(kSpacing);
    m_rows->setContentsMargins(margins);
    m_rows->addLayout(m_left, 0, 0);
    m_rows->addLayout(m_right, 0, 1);
    m_rows->setColumnStretch(1, 1);
}

QSize ControlsBar::minimumSizeHint() const
{
    // The controls' own least, wherever the bar stands: the shares of the room are none of it.
    const QMargins margins = m_rows->contentsMargins();
    const int width = std::max(m_left->minimumSize().width() - SharesWidth(), m_right->minimumSize().width());
    return {width + margins.left() + margins.right(), QWidget::minimumSizeHint().height()};
}

void ControlsBar::AddGap(int least)
{
    m_left->addSpacing(least);
    m_shares << new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_left->addSpacerItem(m_shares.last());
    ShareRoom();
}

void ControlsBar::SetSpread(bool spread)
{
    if (spread == m_spread)
        return;
    m_spread = spread;
    ShareRoom();
}

int ControlsBar::SharesWidth() const
{
    return int(m_shares.size()) * m_share;
}

int ControlsBar::OneRowWidth() const
{
    const QMargins margins = m_rows->contentsMargins();
    return m_left->sizeHint().width() - SharesWidth() + m_rows->horizontalSpacing() + m_right->sizeHint().width()
           + margins.left() + margins.right();
}

void ControlsBar::ShareRoom()
{
    // Stretch factors share out the whole width, not what the controls leave of it: each share
    // is given its width, and the stretch before the right group takes what rounding leaves.
    // On two rows each row holds its own, the left group at the left.
    int share = 0;
    if (m_spread && m_oneRow)
        share = std::max(0, (width() - OneRowWidth()) / int(m_shares.size() + 1));
    if (share == m_share)
        return;
    m_share = share;
    for (QSpacerItem* item : std::as_const(m_shares))
        item->changeSize(share, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_rows->invalidate();
    m_rows->activate();
}

void ControlsBar::resizeEvent(QResizeEvent* event)
{
    Arrange();   // before the layout places the controls in the new size
    ShareRoom();
    QWidget::resizeEvent(event);
}

void ControlsBar::Arrange()
{
    const bool fits = width() >= OneRowWidth();
    if (fits == m_oneRow)
        return;
    m_oneRow = fits;
    m_rows->removeItem(m_right);
    if (fits)
        m_rows->addLayout(m_right, 0, 1);
    else
        m_rows->addLayout(m_right, 1, 0, 1, 2);
    m_rows->activate();   // the rows placed now; the bar's new height reaches its panel next
}
