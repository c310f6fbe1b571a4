/*
 * Works out lengths, angles, rectangle overlaps and affine maps, returning new values and changing
 * no operand. Vec2::Rotated goes through Transform2D::From, which in turn takes its turned axis
 * from Vec2::FromAngle. Rectangles are rebuilt from their corners or centre, so width and height
 * follow from the edges.
 */
#include "base/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"

namespace qv {

Vec2 Vec2::FromAngle(float degrees) { return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)}; }
float Vec2::Length() const { return std::sqrt(x * x + y * y); }
float Vec2::Angle() const { return std::atan2(y, x) * kRadToDeg; }
Vec2 Vec2::Rotated(float degrees) const { return Transform2D::From({}, degrees).Apply(*this); }

Vec2 Vec2::Normalized() const {
    const float length = Length();
    // Avoids dividing by zero, so the result has length 1 or is zero.
    return length > 1e-5f ? *this / length : Vec2{};
}

Vec2 Lerp(Vec2 from, Vec2 to, float t) { return LerpUnclamped(from, to, Clamp01(t)); }
float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }

// The left and bottom edges belong to the rectangle, the right and top do not, so neighbours
// sharing an edge never both claim a point.
bool Rect::Contains(Vec2 point) const { return point.x >= x && point.x < Right() && point.y >= y && point.y < Top(); }

bool Rect::Overlaps(const Rect& other) const {
    return other.x < Right() && x < other.Right() && other.y < Top() && y < other.Top();
}

Rect Rect::Intersection(const Rect& other) const {
    const Vec2 min{std::max(x, other.x), std::max(y, other.y)};
    const Vec2 max{std::min(Right(), other.Right()), std::min(Top(), other.Top())};
    // Spans 0 to 2 and 5 to 8 give min 5 and max 2; raising max to 5 makes the width 0 instead of
    // -3.
    return FromMinMax(min, {std::max(min.x, max.x), std::max(min.y, max.y)});
}

Rect Rect::Union(const Rect& other) const {
    return FromMinMax({std::min(x, other.x), std::min(y, other.y)},
                      {std::max(Right(), other.Right()), std::max(Top(), other.Top())});
}

Rect Rect::Expanded(float margin) const { return {x - margin, y - margin, width + 2 * margin, height + 2 * margin}; }

Transform2D Transform2D::From(Vec2 position, float degrees, Vec2 scale) {
    if (degrees == 0) return {scale.x, 0, 0, scale.y, position.x, position.y};
    const Vec2 axis = Vec2::FromAngle(degrees);
    // The columns are the images of the x and y axes: 90 degrees with scale (2, 3) sends (1, 0) to
    // about (0, 2) and (0, 1) to about (-3, 0).
    return {axis.x * scale.x, axis.y * scale.x, -axis.y * scale.y, axis.x * scale.y, position.x, position.y};
}

Rect Transform2D::Bounds(const Rect& rect) const {
    // Absolute values keep the size positive under mirroring and turning.
    const Vec2 size{std::abs(a * rect.width) + std::abs(c * rect.height),
                    std::abs(b * rect.width) + std::abs(d * rect.height)};
    return Rect::FromCenter(Apply(rect.Center()), size);
}

// The determinant is the factor by which areas grow; scaling both axes by 1e-7 gives 1e-14, which
// counts as flat.
bool Transform2D::IsInvertible() const { return std::abs(a * d - b * c) > 1e-12f; }

Transform2D Transform2D::Inverse() const {
    if (!IsInvertible()) return {0, 0, 0, 0, 0, 0};
    const float scale = 1 / (a * d - b * c);
    return {d * scale, -b * scale, -c * scale, a * scale, (c * ty - d * tx) * scale, (b * tx - a * ty) * scale};
}

Transform2D Transform2D::operator*(const Transform2D& inner) const {
    // The outer linear part also acts on the inner move: an outer scale of 2 turns a move of 3
    // into 6.
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

}  // namespace qv
