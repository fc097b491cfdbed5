// Widget-free: needs no window and no database.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QtGlobal>

// A place or a size as the preferences keep it: 64-bit numbers, which a damaged or hand-written
// file can hold at either end of their range. Each is brought within the room it is for, as a
// 64-bit number, before any sum is made or any int taken of it: no arithmetic overflows, and
// nothing restored stands off the screen. A window's present place is brought onto its screen
// by the same rule.
class StoredPlace
{
public:
    // The one rule for a single stored number, a divider's place say: `stored` brought within
    // `least` to `most` (`least` where the two cross), then made an int.
    static int Number(qint64 stored, int least, int most);

    // A window's client area `place`, no smaller than `least`.
    explicit StoredPlace(const QRect& place, const QSize& least = QSize());
    // This place with each stored value that is not 0 put over it, at whatever end of the range.
    StoredPlace Over(qint64 left, qint64 top, qint64 width, qint64 height) const;

    // How much of `area` the place covers, in square pixels; 0 where it covers none of it.
    qint64 Overlap(const QRect& area) const;
    // The client area, its frame `frame` around it, brought wholly within `available`: made
    // smaller where it is larger (never below its least size), then moved as little as it can;
    // a frame that cannot fit even then starts at the area's top left corner.
    QRect Within(const QRect& available, const QMargins& frame) const;

private:
    StoredPlace(qint64 left, qint64 top, qint64 width, qint64 height, const QSize& least);

    qint64 m_left;
    qint64 m_top;
    qint64 m_width;
    qint64 m_height;
    QSize m_least;
};
