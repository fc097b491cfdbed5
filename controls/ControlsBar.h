#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QSpacerItem;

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

    // A gap between two controls of the left group, at least `least` wide; spread, it takes its
    // share of the room.
    void AddGap(int least);
    // Spread: the room the controls leave is shared out alike before each group and in each gap,
    // not left in one stretch between the groups, so that no part of a wide band stands blank.
    // Off, the left group keeps to the bar's left and its gaps to their least.
    void SetSpread(bool spread);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    // Gives each share of the left group, and the stretch before the right group, the room they
    // take: alike when spread on one row, else none but the right group's.
    void ShareRoom();
    // The room the shares take now.
    int SharesWidth() const;
    // The width both groups take on one row, at their preferred widths, without the shares.
    int OneRowWidth() const;

    QGridLayout* m_rows = nullptr;
    QHBoxLayout* m_left = nullptr;
    QHBoxLayout* m_right = nullptr;
    bool m_oneRow = true;
    bool m_spread = false;
    QList<QSpacerItem*> m_shares;   // of the left group: before it and in its gaps
    int m_share = 0;                // the width each share has
};
