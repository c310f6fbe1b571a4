#include "tutorial/overlay/focus_ring.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

// Shrunk more, a picture is read from its mipmaps.
constexpr float kMostTexelsAPixel = 1.7f;

Rect UvBounds(const Quad& quad) {
    const auto [u0, u1] = std::minmax({quad[0].uv.x, quad[1].uv.x, quad[2].uv.x, quad[3].uv.x});
    const auto [v0, v1] = std::minmax({quad[0].uv.y, quad[1].uv.y, quad[2].uv.y, quad[3].uv.y});
    return Rect::FromMinMax({u0, v0}, {u1, v1});
}

}  // namespace

void FocusRing::Draw(const DrawContext& context) const {
    _trims = Type() == ImageType::Sliced && !_across.empty() && ReadWhole(context);
    Image::Draw(context);
    _trims = false;
}

bool FocusRing::ReadWhole(const DrawContext& context) const {
    const Vec2 texels = GetSprite().Pixels().Size();
    const Rect uv = GetSprite().Uv();
    const Transform2D& to = context.transform;
    if (to.b != 0 || to.c != 0) return false;
    Mesh slices;
    Image::BuildMesh(slices, context.rect);
    for (const Quad& quad : slices.quads) {
        const Rect part = UvBounds(quad);
        const Vec2 size = quad[2].position - quad[0].position;
        const float across = std::abs(to.a * size.x), up = std::abs(to.d * size.y);
        if (across <= 0 || up <= 0) continue;
        if (part.width / uv.width * texels.x / across > kMostTexelsAPixel ||
            part.height / uv.height * texels.y / up > kMostTexelsAPixel)
            return false;
    }
    return true;
}

void FocusRing::BuildMesh(Mesh& mesh, Rect rect) const {
    Image::BuildMesh(mesh, rect);
    if (!_trims) return;
    for (Quad& quad : mesh.quads) {
        if (SpansMiddle(quad, 0) != SpansMiddle(quad, 1)) Trim(quad);
    }
}

bool FocusRing::SpansMiddle(const Quad& quad, int axis) const {
    const Rect uv = GetSprite().Uv();
    const Rect part = UvBounds(quad);
    return axis == 0 ? part.x <= uv.x + uv.width / 2 && part.Right() >= uv.x + uv.width / 2
                     : part.y <= uv.y + uv.height / 2 && part.Top() >= uv.y + uv.height / 2;
}

// Its inner edge, the one nearer the picture's middle, moves out to where what it reads is no longer clear.
void FocusRing::Trim(Quad& side) const {
    const Rect uv = GetSprite().Uv();
    const int axis = SpansMiddle(side, 1) ? 0 : 1;  // across which the side fades: x for a left or right side
    const float texels = static_cast<float>(_across.size());
    const auto texelOf = [&](float coordinate) {
        return axis == 0 ? (coordinate - uv.x) / uv.width * texels : (coordinate - uv.y) / uv.height * texels;
    };
    // Corners 0 and 1 share the lower x, 0 and 3 the lower y (see Quad); each lies across the side from its pair's.
    const std::array<int, 2> lower = axis == 0 ? std::array{0, 1} : std::array{0, 3};
    const std::array<int, 2> upper = axis == 0 ? std::array{3, 2} : std::array{1, 2};
    const auto along = [axis](const Vec2& v) -> float { return axis == 0 ? v.x : v.y; };
    const float low = texelOf(along(side[lower[0]].uv)), high = texelOf(along(side[upper[0]].uv));
    const bool innerIsHigh = low < texels / 2 && high <= texels / 2;
    const std::array<int, 2> inner = innerIsHigh ? upper : lower;
    const std::array<int, 2> outer = innerIsHigh ? lower : upper;
    const float clear = ClearWithin(innerIsHigh ? high : low, innerIsHigh ? low : high);
    if (clear <= 0) return;
    const float part = clear / std::abs(high - low);
    for (std::size_t i = 0; i < 2; ++i) {
        Vertex& corner = side[inner[i]];
        const Vertex& far = side[outer[i]];
        corner.position = {LerpUnclamped(corner.position.x, far.position.x, part),
                           LerpUnclamped(corner.position.y, far.position.y, part)};
        corner.uv = {LerpUnclamped(corner.uv.x, far.uv.x, part), LerpUnclamped(corner.uv.y, far.uv.y, part)};
    }
}

// Linear filtering reads at a point the two texels whose centres lie round it, texel i's at i + 0.5: up to the centre
// of the last clear texel before the first that is not, it reads only clear ones.
float FocusRing::ClearWithin(float inner, float outer) const {
    const auto clear = [this](int i) {
        const Texel& texel = _across[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(_across.size()) - 1))];
        return texel[0] == 0 && texel[1] == 0 && texel[2] == 0 && texel[3] == 0;
    };
    const int step = outer > inner ? 1 : -1;
    int first = static_cast<int>(std::floor(inner - 0.5f * static_cast<float>(step)));  // read at the inner edge too
    if (!clear(first)) return 0;
    while (clear(first + step) && std::abs(static_cast<float>(first + step) + 0.5f - inner) < std::abs(outer - inner))
        first += step;
    const float reach = std::abs(static_cast<float>(first) + 0.5f - inner);
    return std::min(reach, std::abs(outer - inner));
}

}  // namespace qv
