#pragma once

#include <QPointer>
#include <QWidget>

class ControlsBar;
class QBoxLayout;
class QHBoxLayout;

// The band a list of names stands in above the panel it chooses for: the names at the band's
// left and, where the room holds them, the panel's own controls beside them, so that no band
// is left blank and the panel gains the row its controls took. Beside the panel the names
// fill the band alone and the controls stand in their panel.
//
// The controls are one widget moved whole, never rebuilt: their state, their connections and
// their place in the window's focus order go with them, and they go back to the place they
// came from in their panel's box layout.
class NamesBand : public QWidget
{
    Q_OBJECT
public:
    // `controls` lies in its panel's box layout, without a stretch or an alignment: it goes back there.
    NamesBand(QWidget* names, ControlsBar* controls, QWidget* parent);

    // The names fill the band; the controls stand in their panel.
    void StandBeside();
    // The names keep to `namesWidth` at the band's left, already given to them; the controls
    // stand beside them while `room` holds both, else in their panel.
    void StandAbove(int namesWidth, int room);

    // Whether the controls stand in the band.
    bool HoldsControls() const;

private:
    // Aligns the names in the band, and has the band's layout measure them again.
    void AlignNames(Qt::Alignment alignment);
    void GiveBack();
    void Move(QBoxLayout* from, QBoxLayout* to, int index, int stretch, Qt::Alignment alignment);

    QHBoxLayout* m_layout = nullptr;
    QWidget* m_names = nullptr;
    QPointer<ControlsBar> m_controls;
    QPointer<QBoxLayout> m_home;   // the panel's layout the controls came from
    int m_homeIndex = 0;
    QSizePolicy m_homePolicy;
    bool m_moving = false;
};
