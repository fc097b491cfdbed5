#pragma once

#include <QMargins>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;

// A panel's own controls above its list: a group at the left and a group at the right, on one
// row where the width allows, else the right group on a row of its own below the left one. Its
// least width is the wider group's, wherever the bar stands.
class ControlsBar : public QWidget
{
    Q_OBJECT
public:
    ControlsBar(const QMargins& margins, QWidget* parent);

    // The groups' layouts, filled by the panel; the right group keeps to the bar's right.
    QHBoxLayout* Left() const { return m_left; }
    QHBoxLayout* Right() const { return m_right; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QGridLayout* m_rows = nullptr;
    QHBoxLayout* m_left = nullptr;
    QHBoxLayout* m_right = nullptr;
    bool m_oneRow = true;
};
