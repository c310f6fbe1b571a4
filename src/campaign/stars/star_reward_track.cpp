// Drawing a track: the header, the tiles, the bar and the markers.
#include "campaign/stars/star_reward_track.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/stage_select_safe_area.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "ui/common/locked_button.h"
#include "ui/common/reward_tile_shine.h"

namespace qv::CampaignStagePolish {
namespace {

using Shape = StarRewardTrack::Shape;

// Shown in the corner of a claimed tile, where one still out of reach has a lock.
constexpr const char* kCheckPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Check_01_m.png");
constexpr Color kReachedGold{1, 0.86f, 0.32f, 1};
constexpr Color kUnreachedGray{0.7f, 0.73f, 0.84f, 1};

// A horizontal track is kept this low so that it clears the lowest stage nodes on the widest screens.
constexpr float kStripBottom = 52;
constexpr float kStripHeight = 160;
// Used for the panel's own margins and again in PlacePanel, when it works out how much width the
// track needs.
constexpr float kStripSideMargin = 30;

// Where a track's pieces stand. Its rows run from the bar's empty end: rightwards, or on a vertical track downwards.
struct Geometry {
    // The defaults suit a horizontal track of four to six milestones; GeometryOf changes them for
    // the others.
    bool vertical = false;
    float tileSize = 104;
    // The distance between two milestones that are one step apart, from which the length of a
    // single star follows.
    float pitch = 176;
    float starLength = 1;
    float length = 1;
    // The middle of each row, across the track: above the panel's bottom, or right of its left edge.
    float tilesAt = 106;
    // The bar and the markers are placed across the track in the same way as the tiles.
    float barAt = 32;
    float markersAt = 4;

    // All rows share one length and one starting end, which keeps tiles, bar and markers in line.
    // A vertical row hangs from the top, 64 lower to leave room for the header, and its thickness
    // becomes its width.
    Widget PlaceRow(const Widget& row, float across, float thickness) const {
        if (vertical) return row.Place({0, 1}, {thickness, length}, {across, -64}, {0.5f, 1});
        return row.Place({0.5f, 0}, {length, thickness}, {0, across});
    }
    // The distance grows with the stars, so an item stands just where the bar's fill arrives at
    // that count. Downwards is negative on a vertical track.
    Widget PlaceAtStar(const Widget& item, int stars, Vec2 size) const {
        const float along = starLength * stars;
        return vertical ? item.Place({0.5f, 1}, size, {0, -along}) : item.Place({0, 0.5f}, size, {along, 0});
    }
};

Geometry GeometryOf(const StarRewardTrack& track) {
    const std::vector<StarMilestone>& milestones = track.milestones;
    Geometry geometry;
    if (track.shape == Shape::Vertical) {
        // This replaces the whole geometry; the star length and the total length are worked out
        // below for each shape.
        geometry = {.vertical = true, .tileSize = 124, .pitch = 178, .tilesAt = 126, .barAt = 34, .markersAt = 234};
    } else if (milestones.size() > 6) {
        geometry.pitch = 126;
    } else if (milestones.size() <= 3) {
        geometry.pitch = 280;
    }
    // The first two milestones set the scale. Six of them up to 30 stars have a pitch of 176 and a
    // step of 5, so 35.2 per star and a length of 1056. For 10, 20, 30 the pitch is 280, so 28 per
    // star and 840. A lone milestone takes the maximum as its step.
    const int step = milestones.size() > 1 ? milestones[1].threshold - milestones[0].threshold : track.maxStars;
    // The lower limit of 1 prevents a division by zero when the step is zero.
    geometry.starLength = geometry.pitch / std::max(step, 1);
    geometry.length = std::max(geometry.starLength * track.maxStars, 1.f);
    return geometry;
}

void PlacePanel(const Widget& panel, Shape shape, const Geometry& geometry) {
    if (shape == Shape::Vertical) {
        panel.TopLeft({300, 690}).With<StageSelectRewardRailSafeArea>().Configure({24, -256});
        return;
    }
    // A length of 1056 with tiles of 104 needs 1056 + 2 * 134 = 1324. A parent 1000 wide then
    // scales the panel to about 0.76. A wider one leaves it at 1, since it is not enlarged, and it
    // does not shrink below half.
    const float needed = geometry.length + 2 * (geometry.tileSize + kStripSideMargin);
    const float room = panel.Parent()->Size().x;
    panel.AlongBottom(kStripHeight, kStripBottom, kStripSideMargin).Scale(Clamp(room / needed, 0.5f, 1.f));
}

void BuildHeader(const Widget& content, const StarRewardTrack& track, const Geometry& geometry) {
    const Widget header = EnsureShown(content, "Header").Sliced("ui/chip");
    if (geometry.vertical) {
        header.TopLeft({190, 52}, {8, 0});
    } else {
        // The offset is from the panel's middle, so the header follows the bar's empty end: at a
        // length of 1056 the bar starts at -528 and the header is placed at -552.
        header.Place({0.5f, 0}, {170, 52}, {-geometry.length / 2 - 24, 82});
    }
    header.Ensure("HStar").Left({42, 42}, {10, 1}).Icon(RewardStarPath);
    // The count turns green once every star is earned.
    const Color color = track.earnedStars < track.maxStars ? TextWhite : Color{0.68f, 1, 0.76f, 1};
    header.Ensure("HCount")
        .Stretch({52, 0, 14, 0})
        .Text(fmt::format("{}/{}", track.earnedStars, track.maxStars), StyleText(32, color, Align::Center, 22));
}

void BuildBar(const Widget& content, const StarRewardTrack& track, const Geometry& geometry) {
    // The cast avoids integer division: 12 of 30 stars give 0.4, not 0. More stars than the
    // maximum still fill the bar just once, and a maximum of zero leaves it empty.
    const float fill = track.maxStars > 0 ? Clamp01(float(track.earnedStars) / track.maxStars) : 0;
    const bool complete = track.earnedStars >= track.maxStars;
    const Widget row = geometry.PlaceRow(EnsureShown(content, "BarRow"), geometry.barAt, 16);
    const Widget background = row.Ensure("BarBackground").Stretch(-3).Sliced("ui/pill", {0.27f, 0.24f, 0.4f, 0.95f});
    // Where the fill stops, as a share of the background. A vertical bar fills from the top, so
    // 0.4 ends at a height of 0.6; a horizontal one ends 0.4 of the way to the right.
    const Vec2 end = geometry.vertical ? Vec2{0.5f, 1 - fill} : Vec2{fill, 0.5f};
    // The anchors stretch the fill from the empty end to the stopping point, so it needs no size
    // in pixels. With no stars, both it and the handle are hidden.
    background.Ensure("BarFill")
        .Anchors({0, geometry.vertical ? end.y : 0}, {geometry.vertical ? 1 : end.x, 1}, 3)
        .Sliced("ui/bar_white", complete ? Color{0.4f, 1, 0.55f, 1} : Color{1, 0.74f, 0.2f, 1})
        .Active(fill > 0.001f);
    background.Ensure("BarHandle")
        .Place(end, {28, 28})
        .Icon(complete ? CircleGreenPath : ButtonCircleYellowPath)
        .Active(fill > 0.001f);
}

void BuildMarker(const Widget& marker, int threshold, bool reached) {
    marker.Ensure("MStar").Centered({26, 26}, {-15, 0}).Icon(reached ? RewardStarPath : RewardStarEmptyPath);
    // The label is held by its left edge, so longer numbers grow away from the star.
    marker.Ensure("MLabel")
        .Place({0.5f, 0.5f}, {46, 28}, {2, 0}, {0, 0.5f})
        .Text(std::to_string(threshold), Rimmed(StyleText(22, reached ? kReachedGold : kUnreachedGray, Align::Left)));
}

void BuildTileFrame(const Widget& tile, const StarMilestone& milestone, bool claimable) {
    Color ground{0.17f, 0.19f, 0.27f, 0.96f}, border{0.55f, 0.6f, 0.74f, 0.8f};
    // Three looks: gray by default, green when claimed, gold when claimable. The gold is set last
    // and would win over green, but the caller does not pass a claimed milestone as claimable.
    if (milestone.claimed) ground = {0.14f, 0.32f, 0.18f, 0.96f}, border = {0.42f, 0.86f, 0.46f, 0.95f};
    if (claimable) ground = {0.4f, 0.3f, 0.07f, 0.97f}, border = {1, 0.85f, 0.3f, 1};
    tile.Sliced(CardBgPath, ground);
    // The glow reaches 12 beyond the tile and is sent behind its other children.
    tile.Ensure("Glow").Stretch(-12).Image(GlowCirclePath, {1, 0.82f, 0.22f, 0.3f}).ToBack().Active(claimable);
    tile.Ensure("TBorder").Stretch().Sliced(CardBorderPath, border).SliceScale(1.7f);
}

void BuildTileContents(const Widget& tile, const StarMilestone& milestone, bool reached, float size) {
    // An empty reward list counts as a chest, and that is what keeps front() below from being read
    // on an empty list.
    const bool chest = milestone.usesChest || milestone.rewards.empty();
    // The rewards beyond the one drawn: three rewards show its icon and "+2". An empty list gives
    // -1, which stays hidden.
    const int extra = Count(milestone.rewards) - 1;
    const float iconSize = size * (chest ? 0.82f : 0.72f);
    tile.Ensure("Icon")
        .Centered({iconSize, iconSize}, {0, 3})
        .Icon(StageRewardIcon(milestone.rewards, chest), kWhite.WithAlpha(reached ? 1 : 0.55f));
    tile.Ensure("Amount")
        .BottomRight({size - 16, 28}, {-11, 7})
        .Text(chest ? "" : Grouped(milestone.rewards.front().amount),
              Rimmed(StyleText(23, reached ? TextWhite : TextMuted, Align::BottomRight)))
        .Active(!chest);
    tile.Ensure("Extra")
        .TopLeft({66, 30}, {9, -7})
        .Text(fmt::format("+{}", extra), Rimmed(StyleText(22, reached ? kReachedGold : kUnreachedGray, Align::TopLeft)))
        .Active(!chest && extra > 0);
    // A claimed tile has the check and an unreached one the lock. One that is reached but not yet
    // claimed has no badge.
    tile.Ensure("Badge")
        .Place({1, 1}, {38, 38}, {-8, -8})
        .Icon(milestone.claimed ? kCheckPath : IconLockMPath)
        .Active(milestone.claimed || !reached);
}

std::string StarsLackingReason(int lacking) {
    return lacking == 1 ? "Earn 1 more star for this reward."
                        : fmt::format("Earn {} more stars for this reward.", lacking);
}

void BuildStarRewardTile(const Widget& tile, const StarRewardTrack& track, const StarMilestone& milestone, float size) {
    const bool claimable = milestone.claimable && !milestone.claimed;
    // A tile is reused between redraws, so the overlay of a finished claim has to be hidden here.
    DisableChild(tile, "ClaimPending");
    BuildTileFrame(tile, milestone, claimable);
    BuildTileContents(tile, milestone, track.earnedStars >= milestone.threshold, size);
    // The handler keeps its own copies, because a tap can come long after the track passed in is
    // gone. The white tint keeps a disabled tile from being dimmed, as its look already tells its
    // state.
    tile.Button(tile.AsOwner(), [onClaim = track.onClaim, threshold = milestone.threshold] { onClaim(threshold); })
        .Tints({.disabled = kWhite});
    // A tile still out of reach says how many stars it lacks; a claimed or claiming one only is what it is.
    const int lacking = milestone.threshold - track.earnedStars;
    LockedButton::Explain(tile, !claimable, lacking > 0 ? StarsLackingReason(lacking) : "");
    // The shine is added only once a tile becomes claimable. A tile that already has one is
    // switched on or off, so it stops after the claim.
    if (claimable || Ref<RewardTileShine>(tile)) tile.With<RewardTileShine>().SetEnabled(claimable);
}

// A whole figure is hard to recognise on a tile.
std::string TilePortraitOf(const HeroData& hero) {
    const std::string bust = "bust/" + hero.heroName;
    return Assets::Has(bust) ? bust : hero.portrait;
}

// The last chapter shown may have had other milestones.
Widget EmptyRow(const Widget& content, std::string_view name) {
    const Widget row = EnsureShown(content, name);
    // Children are hidden and not destroyed; the build then shows those it needs again by their
    // names.
    for (Node* child : row->Children()) child->SetActive(false);
    return row;
}

}  // namespace

// Draws or redraws a track in place: pieces are found by name and reused, so it can be called
// again after every claim. The geometry is worked out first because all the rows depend on it.
// Without a parent or milestones it returns an empty widget and leaves whatever is on screen as it
// was.
Widget BuildStarRewardTrack(const Widget& parent, const StarRewardTrack& track) {
    if (!parent || track.milestones.empty()) return {};
    const Geometry geometry = GeometryOf(track);
    const Widget panel = EnsureShown(parent, track.panelName);
    PlacePanel(panel, track.shape, geometry);
    // A faction rail keeps its rows one level deeper, in a child that fills the panel.
    // FindStarRewardTile has to look there as well.
    const Widget content = track.shape == Shape::FactionRail ? panel.Ensure(kFactionRailContent).Stretch() : panel;

    BuildHeader(content, track, geometry);
    BuildBar(content, track, geometry);
    const Widget tiles = geometry.PlaceRow(EmptyRow(content, "TilesRow"), geometry.tilesAt, geometry.tileSize);
    const Widget markers = geometry.PlaceRow(EmptyRow(content, "MilestoneRow"), geometry.markersAt, 30);
    for (const StarMilestone& milestone : track.milestones) {
        const int stars = milestone.threshold;
        // FindStarRewardTile builds the same row and tile names, so a change here has to be made
        // there too. The threshold in the name tells the tiles apart.
        const Widget tile = EnsureShown(tiles, fmt::format("RewardTile_{}", stars));
        geometry.PlaceAtStar(tile, stars, {geometry.tileSize, geometry.tileSize});
        BuildStarRewardTile(tile, track, milestone, geometry.tileSize);
        const Widget marker = EnsureShown(markers, fmt::format("Milestone_{}", stars));
        BuildMarker(geometry.PlaceAtStar(marker, stars, {92, 30}), stars, track.earnedStars >= stars);
    }
    return panel;
}

Widget FindStarRewardTile(const Widget& root, std::string_view panelName, int threshold) {
    const Widget panel = root.Find(panelName);
    // Only a faction rail has this child; for the other shapes the rows are directly in the panel.
    const Widget rail = panel.Find(kFactionRailContent);
    return (rail ? rail : panel).Find(fmt::format("TilesRow/RewardTile_{}", threshold));
}

// Only the first reward decides the icon; BuildTileContents counts the rest in its "+" label.
Sprite StageRewardIcon(const std::vector<ChapterStarReward>& rewards, bool chestMilestone) {
    if (chestMilestone || rewards.empty()) return Assets::LoadSprite(RewardChestPath);
    const ChapterStarReward& first = rewards.front();
    std::string key;
    switch (first.type) {
        case ChapterStarRewardType::Gold: key = RewardIcons::ICON_GOLD; break;
        case ChapterStarRewardType::Gems: key = RewardIcons::ICON_GEM; break;
        case ChapterStarRewardType::Energy: key = RewardIcons::ICON_ENERGY; break;
        case ChapterStarRewardType::Item:
            // An unknown item or hero leaves the key empty, and the tile then falls back to the
            // shard icon below.
            if (const ItemData* item = ItemDatabase::GetByName(first.id)) key = item->icon;
            break;
        case ChapterStarRewardType::HeroShards:
            if (const HeroData* hero = FindHeroByName(first.id)) key = TilePortraitOf(*hero);
            break;
    }
    return Assets::LoadSprite(key.empty() ? RewardIcons::ICON_SHARD : key);
}

}  // namespace qv::CampaignStagePolish
