#pragma once

#include <QtGlobal>

#include <limits>

// The numbers a damaged preferences file may hold for a window's place: at the ends of an int,
// past them, and where adding a size to a place runs over.
namespace PlaceEnds {

constexpr qint64 kNearEnd = 2147483600;
constexpr qint64 kIntMax = std::numeric_limits<int>::max();
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kTwoTo31 = qint64(1) << 31;
constexpr qint64 kTwoTo32AndOne = (qint64(1) << 32) + 1;

// How the window was left.
enum State { Normal, Maximised, FullScreen };

}   // namespace PlaceEnds
