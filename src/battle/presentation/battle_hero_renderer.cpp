#include "battle/presentation/battle_hero_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/battle_log.h"
#include "engine/render/draw_list.h"
#include "engine/render/pictures_ahead.h"
#include "engine/rig/rig.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

enum class CharKind { Hero, Monster };

constexpr Rect kWholeTexture{0, 0, 1, 1};
constexpr float kStandSpeed = 0.3f;
constexpr float kDeathSpeed = 1.5f;  // so that the figure is down before it fades
constexpr float kBossAltAttackChance = 0.35f;

// The part of a rig's space that its texture shows.
Rect Frame(float halfHeight, float centerHeight) {
    return Rect::FromCenter({0, centerHeight}, Vec2{BattleHeroRenderer::RT_ASPECT, 1} * (2 * halfHeight));
}

Rect FrameHero() { return Frame(3.4f, 1.55f); }

Rect FrameMonster(Rect bounds, bool isBoss) {
    if (bounds.height <= 0.01f) return Frame(1.6f, 1);
    const float h = bounds.height / 2;
    const float w = bounds.width / 2 / BattleHeroRenderer::RT_ASPECT;
    const float halfHeight = isBoss ? Clamp(std::max(1.35f * h + 1.0f, 1.45f * w + 0.95f), 2.75f, 7.4f)
                                    : Clamp(std::max(1.45f * h + 1.1f, 1.55f * w + 0.9f), 2.2f, 5.6f);
    return Frame(halfHeight, bounds.Center().y + 0.25f * h);
}

// From a rig's space to a picture of that size which shows `frame`.
Transform2D ToPicture(Rect frame, Vec2 size) {
    const Vec2 scale{size.x / frame.width, size.y / frame.height};
    return Transform2D::From(-frame.Min() * scale, 0, scale);
}

// In its idle, at a moment of its own so that a squad does not breathe in step.
std::optional<Rig> LoadIdling(const std::string& figure, const char* idle) {
    std::optional<Rig> rig = Rig::Load(figure);
    if (!rig) {
        BattleLog::Log("[BattleHeroRenderer] No figure is named '" + figure + "'.");
        return rig;
    }
    rig->Play(idle, Random::Value());
    rig->Advance(0);
    return rig;
}

int ScreenHeight() { return RoundToInt(Screen::Size().y); }

// At the start of its idle, which takes no chance from the fight's: the same pictures at the same scale as any moment
// of it.
std::optional<Rig> AtStart(std::optional<Rig> rig, const char* idle) {
    if (!rig) return rig;
    rig->Play(idle);
    rig->Advance(0);
    return rig;
}

// As its texture of `multiplier` times the usual size that shows `frame` of it will draw it.
void ReadAhead(const Rig& rig, Rect frame, int multiplier) {
    const int width = BattleHeroRenderer::RT_WIDTH * multiplier, height = BattleHeroRenderer::RT_HEIGHT * multiplier;
    DrawList picture;
    rig.Draw(picture, ToPicture(frame, {width, height}));
    ReadPicturesAhead(std::move(picture), width, height, AsDrawn::Yes);
}

// Whether some corner of a part lies a visible step apart in the pose drawn and the rig's, or a part comes or goes.
bool MovesVisibly(const DrawList& before, const Rig& to, const Transform2D& toPixels) {
    DrawList after;
    to.Draw(after, toPixels);
    if (before.Vertices().size() != after.Vertices().size() || before.Runs().size() != after.Runs().size()) return true;
    for (std::size_t i = 0; i < before.Vertices().size(); ++i) {
        const DrawList::PackedVertex& a = before.Vertices()[i];
        const DrawList::PackedVertex& b = after.Vertices()[i];
        if (std::abs(a.x - b.x) >= BattleHeroRenderer::RESTING_VISIBLE_STEP ||
            std::abs(a.y - b.y) >= BattleHeroRenderer::RESTING_VISIBLE_STEP || a.color != b.color) {
            return true;
        }
    }
    return false;
}

// A pose is drawn in bands of this many rows of texels, each only across what the pose paints in it: finer bands hug
// the figure closer, for more quads.
constexpr int kBandRows = 16;
// Texels that filtering may read beyond a triangle's edge.
constexpr float kFilterReach = 2;

using Span = std::pair<float, float>;  // from left to right

// How far across the triangle reaches between two heights, or nothing when it lies wholly above or below them.
std::optional<Span> AcrossBetween(const std::array<DrawList::PackedVertex, 3>& corners, float low, float high) {
    Span across{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    const auto take = [&](float x) { across = {std::min(across.first, x), std::max(across.second, x)}; };
    for (std::size_t i = 0; i < 3; ++i) {
        const DrawList::PackedVertex& a = corners[i];
        const DrawList::PackedVertex& b = corners[(i + 1) % 3];
        if (a.y >= low && a.y <= high) take(a.x);
        for (const float y : {low, high}) {
            if ((a.y < y) != (b.y < y)) take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
        }
    }
    if (across.first > across.second) return std::nullopt;
    return across;
}

// What a band's triangles reach: across it, and the rows within it from the lowest to the highest.
struct Band {
    std::vector<Span> across;
    Span rows{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
};

// For each band, what its triangles reach, filtering's reach round them included.
std::vector<Band> ReachedBands(const DrawList& list, int bands) {
    std::vector<Band> reached(static_cast<std::size_t>(bands));
    const auto& corners = list.Vertices();
    const auto& indices = list.Indices();
    for (const DrawList::Run& run : list.Runs()) {
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const std::array triangle{corners[indices[i]], corners[indices[i + 1]], corners[indices[i + 2]]};
            const float low = std::min({triangle[0].y, triangle[1].y, triangle[2].y}) - kFilterReach;
            const float high = std::max({triangle[0].y, triangle[1].y, triangle[2].y}) + kFilterReach;
            const int first = std::max(static_cast<int>(std::floor(low / kBandRows)), 0);
            const int last = std::min(static_cast<int>(std::floor(high / kBandRows)), bands - 1);
            for (int index = first; index <= last; ++index) {
                const auto bottom = static_cast<float>(index * kBandRows);
                const auto top = static_cast<float>((index + 1) * kBandRows);
                const auto across = AcrossBetween(triangle, bottom - kFilterReach, top + kFilterReach);
                if (!across) continue;
                Band& band = reached[static_cast<std::size_t>(index)];
                band.across.push_back({across->first - kFilterReach, across->second + kFilterReach});
                band.rows = {std::min(band.rows.first, std::max(low, bottom)),
                             std::max(band.rows.second, std::min(high, top))};
            }
        }
    }
    return reached;
}

// The spans joined where they meet or overlap, out to whole texels within the width.
std::vector<Span> Joined(std::vector<Span> spans, float width) {
    std::ranges::sort(spans);
    std::vector<Span> joined;
    for (const Span& span : spans) {
        const Span texels{std::max(std::floor(span.first), 0.0f), std::min(std::ceil(span.second), width)};
        if (texels.first >= texels.second) continue;
        if (!joined.empty() && texels.first <= joined.back().second) {
            joined.back().second = std::max(joined.back().second, texels.second);
        } else {
            joined.push_back(texels);
        }
    }
    return joined;
}

// In texels: each band's spans over the rows that it reaches, each grown into the band above where that spans the very
// same texels.
std::vector<Rect> PartsOfBands(const std::vector<Band>& reached, Vec2 size) {
    std::vector<Rect> parts;
    std::vector<std::size_t> open, reaching;  // the parts that end on the band under this one, and on this one
    for (const Band& band : reached) {
        reaching.clear();
        const float bottom = std::max(std::floor(band.rows.first), 0.0f);
        const float top = std::min(std::ceil(band.rows.second), size.y);
        for (const auto& [left, right] : top > bottom ? Joined(band.across, size.x) : std::vector<Span>()) {
            const auto under = std::ranges::find_if(open, [&](std::size_t part) {
                return parts[part].x == left && parts[part].Right() == right && parts[part].Top() == bottom;
            });
            if (under != open.end()) {
                parts[*under].height = top - parts[*under].y;
                reaching.push_back(*under);
            } else {
                reaching.push_back(parts.size());
                parts.push_back({left, bottom, right - left, top - bottom});
            }
        }
        std::swap(open, reaching);
    }
    return parts;
}

// In texels, the parts of the texture that the pose's triangles may paint, filtering's reach round them included.
std::vector<Rect> PaintedParts(const DrawList& list, Vec2 size) {
    if (list.IsEmpty()) return {};
    for (const DrawList::PackedVertex& corner : list.Vertices()) {
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return {{0, 0, size.x, size.y}};
    }
    return PartsOfBands(ReachedBands(list, static_cast<int>(std::ceil(size.y / kBandRows))), size);
}

}  // namespace

struct BattleHeroRenderer::Slot {
    Rig rig;
    CharKind kind;
    bool isBoss;
    Rect frame;
    Rect charUvRect = kWholeTexture;
    Texture renderTexture = {};
    bool suspended = false;
    float unposedSeconds = 0;   // of rest, since its pose last stepped
    Transform2D toPixels = {};  // from the rig's space to its texture's
    std::optional<Rig> shown;   // at rest, the pose last drawn, until the rig has moved visibly from it
    // Counts the changes of the pose drawn: a figure at rest, or between its steps, draws the same list and paints the
    // same parts as before, which are kept rather than worked out again in every frame that asks.
    std::uint64_t pose = 0;
    DrawList drawn;
    std::uint64_t drawnPose = ~std::uint64_t{0};
    std::vector<Rect> painted;
    std::uint64_t paintedPose = ~std::uint64_t{0};

    const Rig& Drawn() const { return shown ? *shown : rig; }
    // The pose drawn into the figure's texture.
    const DrawList& DrawnList() {
        if (drawnPose != pose) {
            drawn.Clear();
            Drawn().Draw(drawn, toPixels);
            drawnPose = pose;
        }
        return drawn;
    }
};

int BattleHeroRenderer::ResolveHeroRenderMultiplier(int screenHeight) {
    return screenHeight < HIGH_DPI_MIN_SCREEN_HEIGHT ? 1 : 2;
}

int BattleHeroRenderer::ResolveEnemyRenderMultiplier(int screenHeight, bool isBoss) {
    return ResolveHeroRenderMultiplier(screenHeight) + (isBoss ? 1 : 0);
}

void BattleHeroRenderer::OnCreate() { ClaimInstance(Lasts::ThisScene); }

Texture BattleHeroRenderer::RegisterHero(const std::string& figure) {
    std::optional<Rig> rig = LoadIdling(figure, "Stand");
    if (!rig) return {};
    return Register({std::move(*rig), CharKind::Hero, false, FrameHero()}, ResolveHeroRenderMultiplier(ScreenHeight()));
}

Texture BattleHeroRenderer::RegisterEnemy(const std::string& figure, bool isBoss) {
    std::optional<Rig> rig = LoadIdling(figure, "Idle");
    if (!rig) return {};
    const Rect frame = FrameMonster(rig->Bounds(), isBoss);
    return Register({std::move(*rig), CharKind::Monster, isBoss, frame},
                    ResolveEnemyRenderMultiplier(ScreenHeight(), isBoss));
}

Texture BattleHeroRenderer::Register(Slot filled, int multiplier) {
    const auto slot = std::make_shared<Slot>(std::move(filled));
    const Rect visible = ToPicture(slot->frame, {1, 1}).Bounds(slot->rig.Bounds()).Intersection(kWholeTexture);
    if (visible.width > 0.02f && visible.height > 0.02f) slot->charUvRect = visible;

    const int width = RT_WIDTH * multiplier;
    const int height = RT_HEIGHT * multiplier;
    slot->toPixels = ToPicture(slot->frame, {width, height});
    const auto paint = [weak = std::weak_ptr(slot)](DrawList& list) {
        if (const auto drawn = weak.lock()) list = drawn->DrawnList();
    };
    if (!_atlas) {
        const int heroWidth = RT_WIDTH * ResolveHeroRenderMultiplier(ScreenHeight());
        _atlas.emplace(ATLAS_HEROES_ACROSS * (heroWidth + 2), "figures");
    }
    slot->renderTexture = _atlas->Target(width, height, paint, "HeroRT_" + std::to_string(_slots.size()));
    _slots.push_back(slot);
    return slot->renderTexture;
}

BattleHeroRenderer::Slot* BattleHeroRenderer::Find(const Texture& texture) const {
    const auto found = std::ranges::find(_slots, texture, &Slot::renderTexture);
    return found == _slots.end() ? nullptr : found->get();
}

void BattleHeroRenderer::ReadHeroAhead(const std::string& figure) {
    if (const std::optional<Rig> rig = AtStart(Rig::Load(figure), "Stand"))
        ReadAhead(*rig, FrameHero(), ResolveHeroRenderMultiplier(ScreenHeight()));
}

void BattleHeroRenderer::ReadEnemyAhead(const std::string& figure, bool isBoss) {
    if (const std::optional<Rig> rig = AtStart(Rig::Load(figure), "Idle"))
        ReadAhead(*rig, FrameMonster(rig->Bounds(), isBoss), ResolveEnemyRenderMultiplier(ScreenHeight(), isBoss));
}

void BattleHeroRenderer::UnregisterHero(const Texture& texture) {
    std::erase_if(_slots, [&texture](const auto& slot) { return slot->renderTexture == texture; });
}

void BattleHeroRenderer::SuspendRendering(const Texture& texture) {
    Slot* slot = Find(texture);
    if (!slot) return;
    slot->suspended = true;
    texture.SetPainter({});
}

Rect BattleHeroRenderer::GetCharacterUvRect(const Texture& texture) const {
    const Slot* slot = Find(texture);
    return slot ? slot->charUvRect : kWholeTexture;
}

// Asked for while the frame is drawn, after every animation has moved, as its texture's painter is.
std::span<const Rect> BattleHeroRenderer::GetPaintedParts(const Texture& texture) const {
    Slot* slot = Find(texture);
    if (!slot) return {};
    if (slot->paintedPose != slot->pose) {
        slot->painted = PaintedParts(slot->DrawnList(), texture.Size());
        slot->paintedPose = slot->pose;
    }
    return slot->painted;
}

Vec2 BattleHeroRenderer::GetGroundUv(const Texture& texture) const {
    const Slot* slot = Find(texture);
    return slot ? ToPicture(slot->frame, {1, 1}).Apply({}) : Vec2{0.5f, 0};
}

const Rig* BattleHeroRenderer::GetHeroInstance(const Texture& texture) const {
    const Slot* slot = Find(texture);
    return slot ? &slot->rig : nullptr;
}

void BattleHeroRenderer::PlayAttack(const Texture& texture, const std::string& animationOverride, float speed) {
    Slot* slot = Find(texture);
    if (!slot || slot->rig.Animation() == "Death") return;
    Rig& rig = slot->rig;
    rig.SetSpeed(speed);
    if (slot->kind == CharKind::Hero) {
        if (!rig.Play(animationOverride) && !rig.Play("Slash")) rig.Play("Attack");
    } else {
        const bool alternative = slot->isBoss && Random::Value() < kBossAltAttackChance;
        if (!alternative || !rig.Play("AttackAlt")) rig.Play("Attack");
    }
    ++slot->pose;
}

void BattleHeroRenderer::PlayHit(const Texture& texture) {
    Slot* slot = Find(texture);
    if (!slot) return;
    const std::string& playing = slot->rig.Animation();
    if (playing != "Stand" && playing != "Idle" && playing != "Hit") return;
    slot->rig.SetSpeed(1);
    slot->rig.Play("Hit");
    ++slot->pose;
}

void BattleHeroRenderer::PlayDeath(const Texture& texture) {
    Slot* slot = Find(texture);
    if (!slot) return;
    slot->rig.SetSpeed(kDeathSpeed);
    slot->rig.Play("Death");
    ++slot->pose;
}

// The frames between a resting figure's steps repaint nothing of it.
void BattleHeroRenderer::Update() {
    const bool posing = Time::Ticks(RESTING_POSE_RATE);
    for (const auto& slot : _slots) {
        if (slot->suspended) continue;
        const bool resting = slot->rig.Animation() == "Stand" || slot->rig.Animation() == "Idle";
        if (slot->rig.Animation() == "Stand") slot->rig.SetSpeed(kStandSpeed);
        if (slot->rig.Animation() == "Idle") slot->rig.SetSpeed(1);
        if (resting && !posing) {
            slot->unposedSeconds += Time::Delta();
            continue;
        }
        slot->rig.Advance(Time::Delta() + (resting ? slot->unposedSeconds : 0));
        slot->unposedSeconds = 0;
        if (!resting) {
            slot->shown.reset();
            ++slot->pose;
        } else if (!slot->shown || MovesVisibly(slot->DrawnList(), slot->rig, slot->toPixels)) {
            slot->shown = slot->rig;
            ++slot->pose;
        }
    }
}

}  // namespace qv
