/*
 * A rectangle type for the drawing code, with exclusive right and bottom edges. It has constexpr
 * offset, inflate, intersect and containment helpers, converts to and from QRect, and prints to
 * std::ostream and QDebug.
 */
#pragma once

#include <QDebug>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <ostream>

// A rectangle as the drawing code counts it: right and bottom are exclusive,
// so Width() is Right - Left. QRect's right() is inclusive, hence this type.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int left, int top, int right, int bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom)
    {
    }

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // A rectangle with zero or negative width or height counts as empty, for example (5, 5, 5, 9).
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const
    {
        // The right and bottom edges lie outside: (0, 0, 10, 10) contains (9, 9) but not (10, 0).
        return x >= Left && x < Right && y >= Top && y < Bottom;
    }
    constexpr TRect Offset(int dx, int dy) const
    {
        return {Left + dx, Top + dy, Right + dx, Bottom + dy};
    }
    constexpr TRect Inflate(int dx, int dy) const
    {
        // Negative amounts shrink the rectangle. Nothing clamps, so it can become inverted.
        return {Left - dx, Top - dy, Right + dx, Bottom + dy};
    }
    constexpr TRect Intersected(const TRect &o) const
    {
        // Takes the larger left and top and the smaller right and bottom. When the rectangles do
        // not overlap, the inverted result is replaced by the all-zero default, so every empty
        // intersection compares equal.
        TRect r{Left > o.Left ? Left : o.Left, Top > o.Top ? Top : o.Top,
                Right < o.Right ? Right : o.Right, Bottom < o.Bottom ? Bottom : o.Bottom};
        if (r.IsEmpty())
            return {};
        return r;
    }
    // QRect(x, y, w, h) has right() equal to left + width - 1, so TRect (0, 0, 10, 5) becomes a
    // QRect whose right() is 9.
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect FromQRect(const QRect &r)
    {
        // Uses width rather than the inclusive right() so that the exclusive edge comes back:
        // right() 9 with width 10 gives Right 10.
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }

    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

inline std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

inline QDebug operator<<(QDebug d, const TRect &r)
{
    QDebugStateSaver saver(d);
    d.nospace() << "TRect(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom
                << ")";
    return d;
}
