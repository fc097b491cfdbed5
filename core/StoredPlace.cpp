#include "core/StoredPlace.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kIntLeast = std::numeric_limits<int>::min();
constexpr int kIntMost = std::numeric_limits<int>::max();

// Where a side that starts at `start` and is `length` long ends, the largest 64-bit number
// where it ends past it. The length is never negative.
qint64 End(qint64 start, qint64 length)
{
    return start > std::numeric_limits<qint64>::max() - length ? std::numeric_limits<qint64>::max() : start + length;
}

// How much of the area's side from `areaStart`, `areaLength` long, the place's side from `start`,
// `length` long, covers. Only once the two meet is anything subtracted, and then only numbers
// within the area's side.
qint64 Shared(qint64 start, qint64 length, qint64 areaStart, qint64 areaLength)
{
    const qint64 end = End(start, length);
    const qint64 areaEnd = areaStart + areaLength;
    if (end <= areaStart || start >= areaEnd)
        return 0;
    return std::min(end, areaEnd) - std::max(start, areaStart);
}

// One side of the place: its start and length brought within the area's `start` to
// `start + length`, with `before` and `after` of frame around it. The place's own numbers are
// only compared, never summed, until they lie within the area.
void Fit(qint64& placeStart, qint64& placeLength, qint64 least, qint64 start, qint64 length, qint64 before, qint64 after)
{
    placeLength = std::max(least, std::min(placeLength, length - before - after));
    placeStart = std::max(start + before, std::min(placeStart, start + length - placeLength - after));
}

} // namespace

int StoredPlace::Number(qint64 stored, int least, int most)
{
    return static_cast<int>(std::max<qint64>(least, std::min<qint64>(stored, most)));
}

StoredPlace::StoredPlace(const QRect& place, const QSize& least)
    : StoredPlace(place.left(), place.top(), place.width(), place.height(), least)
{
}

StoredPlace::StoredPlace(qint64 left, qint64 top, qint64 width, qint64 height, const QSize& least)
    : m_left(left)
    , m_top(top)
    , m_width(std::max<qint64>(width, std::max(least.width(), 0)))
    , m_height(std::max<qint64>(height, std::max(least.height(), 0)))
    , m_least(least.expandedTo(QSize(0, 0)))
{
}

StoredPlace StoredPlace::Over(qint64 left, qint64 top, qint64 width, qint64 height) const
{
    return StoredPlace(left ? left : m_left, top ? top : m_top, width ? width : m_width, height ? height : m_height, m_least);
}

qint64 StoredPlace::Overlap(const QRect& area) const
{
    // Each no longer than the area's own side, so their product stays well within 64 bits.
    return Shared(m_left, m_width, area.left(), std::max(area.width(), 0))
           * Shared(m_top, m_height, area.top(), std::max(area.height(), 0));
}

QRect StoredPlace::Within(const QRect& available, const QMargins& frame) const
{
    qint64 left = m_left;
    qint64 width = m_width;
    qint64 top = m_top;
    qint64 height = m_height;
    Fit(left, width, m_least.width(), available.left(), std::max(available.width(), 0), frame.left(), frame.right());
    Fit(top, height, m_least.height(), available.top(), std::max(available.height(), 0), frame.top(), frame.bottom());
    return QRect(Number(left, kIntLeast, kIntMost), Number(top, kIntLeast, kIntMost), Number(width, 0, kIntMost),
                 Number(height, 0, kIntMost));
}
