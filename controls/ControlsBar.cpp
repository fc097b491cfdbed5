#include "controls/ControlsBar.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {
constexpr int kSpacing = 6;   // between the controls, and between the rows
}

ControlsBar::ControlsBar(const QMargins& margins, QWidget* parent)
    : QWidget(parent)
{
    m_left = new QHBoxLayout;
    m_left->setSpacing(kSpacing);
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
    const QMargins margins = m_rows->contentsMargins();
    const int width = std::max(m_left->minimumSize().width(), m_right->minimumSize().width());
    return {width + margins.left() + margins.right(), QWidget::minimumSizeHint().height()};
}

void ControlsBar::resizeEvent(QResizeEvent* event)
{
    Arrange();   // before the layout places the controls in the new size
    QWidget::resizeEvent(event);
}

void ControlsBar::Arrange()
{
    const QMargins margins = m_rows->contentsMargins();
    const int oneRow = m_left->sizeHint().width() + m_rows->horizontalSpacing() + m_right->sizeHint().width()
                       + margins.left() + margins.right();
    const bool fits = width() >= oneRow;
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
