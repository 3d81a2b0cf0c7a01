// Plain geometry and colour values shared by every part of the toolkit.
//
// Rectangles are half-open: a point lies inside when left <= x < right and
// top <= y < bottom. Colours are 0xAARRGGBB, as the skins write them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Shrinks by the four insets (l, t, r, b of `by`), never below an empty rectangle.
    Rect Deflate(const Rect &by) const {
        Rect r{left + by.left, top + by.top, right - by.right, bottom - by.bottom};
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        return r;
    }
    Rect Intersect(const Rect &o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        if (r.IsEmpty())
            return {};
        return r;
    }
    bool Intersects(const Rect &o) const { return !Intersect(o).IsEmpty(); }
    friend bool operator==(const Rect &, const Rect &) = default;
};

using Color = std::uint32_t;

inline constexpr double ColorAlpha(Color c) {
    return ((c >> 24) & 0xff) / 255.0;
}
inline constexpr double ColorRed(Color c) {
    return ((c >> 16) & 0xff) / 255.0;
}
inline constexpr double ColorGreen(Color c) {
    return ((c >> 8) & 0xff) / 255.0;
}
inline constexpr double ColorBlue(Color c) {
    return (c & 0xff) / 255.0;
}

// The skins write plain colours as #00RRGGBB (text colours such as
// "#00666666", white as "#00FFFFFF"): an alpha of zero means opaque. Only the
// value 0 itself means "no colour" for backgrounds and borders.
inline constexpr Color Opaque(Color c) {
    return (c & 0xff000000u) ? c : (c | 0xff000000u);
}

} // namespace ui
