// Points and sizes in pixels, as the layouts and controls pass them. Both
// are the system's own POINT and SIZE with constructors and comparison, so
// they go straight into the calls that take those.
#pragma once

#include <windows.h>

struct CPoint : POINT {
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(LONG x_, LONG y_) : POINT{x_, y_} {}
    constexpr CPoint(const POINT& p) : POINT{p.x, p.y} {}
    constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CSize : SIZE {
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(LONG cx_, LONG cy_) : SIZE{cx_, cy_} {}
    constexpr CSize(const SIZE& s) : SIZE{s.cx, s.cy} {}
    constexpr bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
    constexpr bool operator!=(const CSize& other) const { return !(*this == other); }
};
