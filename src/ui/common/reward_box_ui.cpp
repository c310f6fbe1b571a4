/*
 * Builds reward tiles and picks the icon, colour and frame for each reward key. The key form of
 * BuildBox resolves these looks first and hands them to the last overload, which creates the
 * widgets. A fixed look in kKeyLooks goes before the rarity of a hero shard or item, and a key
 * that matches nothing still gets a fallback colour and the common frame. The functions keep no
 * state of their own, so the lookups can also be called alone, in any order.
 */
#include "ui/common/reward_box_ui.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/item_database.h"
#include "core/loot/chest_loot_roller.h"
#include "engine/assets/assets.h"
#include "ui/common/reward_icons.h"

namespace qv::RewardBoxUI {
namespace {

using namespace RewardIcons;

// The name colour for a key with neither a fixed look nor a known rarity, and for a rarity missing
// from kRarityLooks.
constexpr Color kFallbackColor{0.82f, 0.80f, 0.92f, 1};
constexpr Color kInk = Color::Hex(0x1a1026);
constexpr const char* kGemIcon = QV_PACK_SPRITE("Component/UI_Etc/Resource_Icon_Gem.png");

struct RarityLook {
    Rarity rarity;
    Color color;
    const char* frame;
};
// Searched by the rarity field, not by index, so the order of rows is free. A rarity without a row
// gets the fallback colour and the brown frame.
constexpr RarityLook kRarityLooks[] = {
    {Rarity::Common, {0.78f, 0.78f, 0.80f}, FRAME_BROWN},  {Rarity::Uncommon, {0.30f, 0.85f, 0.40f}, FRAME_GREEN},
    {Rarity::Rare, {0.30f, 0.55f, 1.00f}, FRAME_BLUE},     {Rarity::Epic, {0.80f, 0.35f, 1.00f}, FRAME_PURPLE},
    {Rarity::Legendary, {1.00f, 0.65f, 0.10f}, FRAME_RED},
};

// A look tied to one exact key. It overrides the colour and frame that the rarity would give.
struct KeyLook {
    std::string_view key;
    Color color;
    const char* frame;
    const char* icon;  // null: the item's own
};
constexpr KeyLook kKeyLooks[] = {
    {"Gold", {0.78f, 0.55f, 0.10f}, FRAME_BROWN, QV_PACK_SPRITE("Component/UI_Etc/Resource_Icon_Coins.png")},
    {"Gems", {0.20f, 0.45f, 0.75f}, FRAME_BLUE, kGemIcon},
    {"Energy", {0.55f, 0.32f, 0.80f}, FRAME_PURPLE, ICON_ENERGY},
    {"RelicShardEpic", {0.55f, 0.28f, 0.70f}, FRAME_PURPLE, nullptr},
    {"RelicShardLegendary", {0.80f, 0.42f, 0.10f}, FRAME_RED, nullptr},
};

const KeyLook* LookOf(std::string_view key) { return FindBy(kKeyLooks, &KeyLook::key, key); }

// Shard keys are tested first, so they don't reach the item database. An empty result means an
// unknown key, and each caller then picks its own default: LabelColor a pale colour,
// FrameSpriteFor the common frame.
std::optional<Rarity> RarityOf(std::string_view key) {
    if (ChestLootRoller::IsHeroShardKey(key)) return ChestLootRoller::RarityForHeroShardKey(key);
    const ItemData* item = ItemDatabase::GetByName(key);
    return item ? std::optional(item->rarity) : std::nullopt;
}

}  // namespace

Widget BuildGrid(const Widget& parent, int entryCount) {
    const GridOptions few{.cell = {184, 180}, .spacing = {16, 16}, .columns = 3, .align = Align::Center};
    const GridOptions many{.cell = {148, 176}, .spacing = {10, 12}, .columns = 4, .align = Align::Center};
    // Six entries fill two rows of three, 3 x 184 + 2 x 16 = 584 units wide. A seventh switches to
    // four narrower columns, 4 x 148 + 3 x 10 = 622 wide, and still makes two rows.
    return parent.Add("RewardsGrid").Grid(entryCount <= 6 ? few : many);
}

Widget BuildBox(const Widget& parent, std::string_view key, std::string_view amountText, float chance) {
    // FrameSpriteFor answers a string, which selects the overload taking a frame path and not the
    // one taking a rarity.
    return BuildBox(parent, ResolveIcon(key), ChestLootRoller::FriendlyName(key), LabelColor(key), FrameSpriteFor(key),
                    amountText, chance);
}

Widget BuildBox(const Widget& parent, const SpriteSource& icon, std::string_view label, Color labelColor,
                Rarity frameRarity, std::string_view amountText, float chance) {
    return BuildBox(parent, icon, label, labelColor, FramePathForRarity(frameRarity), amountText, chance);
}

Widget BuildBox(const Widget& parent, const SpriteSource& icon, std::string_view label, Color labelColor,
                std::string_view framePath, std::string_view amountText, float chance) {
    // The label becomes part of the node's name, so two tiles with the same label under one parent
    // share a name. Code that looks a tile up by name depends on the displayed text.
    const Widget box = parent.Add(fmt::format("RewardBox_{}", label)).Size({184, 180});
    // The frame is added before the content, so it is drawn behind it.
    box.Add("Frame").Stretch().Sliced(framePath);
    const Widget content = box.Add("BoxContent")
                               .Stretch({10, 16, 10, 14})
                               .Column({.spacing = 2,
                                        .align = Align::Top,
                                        .padding = {0, 10, 0, 6},
                                        .controlWidth = true,
                                        .controlHeight = true,
                                        .expandWidth = true});
    // The icon takes the height that the texts leave. In a 180-unit tile the insets take 30, the
    // padding 16, the two gaps 4, the amount at least 26 and the name 46, so at most 58 of the
    // preferred 72 remain, still above the minimum of 50.
    content.Add("Icon").Icon(icon).MinSize({-1, 50}).Preferred({-1, 72}).Flexible({-1, 1});
    // The widest amount, a range of two grouped numbers in a four-column grid, shrinks as far as a name does.
    content.Add("Count").MinSize({-1, 26}).Text(amountText, {.size = 24,
                                                             .bold = true,
                                                             .color = {0.97f, 0.95f, 0.88f, 1},
                                                             .minSize = 17,
                                                             .wrap = false,
                                                             .outlineWidth = 0.2f,
                                                             .outlineColor = kInk});
    // The name shares its hue with the frame behind it, so it is lightened and outlined to stay readable.
    // A long name takes a second line, and shrinks no further than a small window can show: 17 units are 11 pixels at
    // 1280 x 720 and 10 at 1024 x 768.
    content.Add("Label").MinSize({-1, 46}).Preferred({-1, 46}).Text(label, {.size = 19,
                                                                            .bold = true,
                                                                            .color = Lerp(labelColor, kWhite, 0.65f),
                                                                            .minSize = 17,
                                                                            .maxLines = 2,
                                                                            .lineSpacing = -10,
                                                                            .outlineWidth = 0.25f,
                                                                            .outlineColor = kInk});
    // A certain reward has no badge. The badge hangs on the box and not on the content column, so
    // it takes no height from the icon and texts.
    if (chance < 1) {
        box.Add("Chance")
            .TopRight({72, 26}, {-12, -10})
            .Text(Percent(chance), {.size = 20,
                                    .bold = true,
                                    .color = {0.97f, 0.62f, 0.26f, 1},
                                    .align = Align::TopRight,
                                    .wrap = false,
                                    .outlineWidth = 0.25f,
                                    .outlineColor = kInk});
    }
    return box;
}

// The order of tests matters: shard keys first, then a fixed icon, then the item's own. A key
// unknown to all three gives an empty sprite, while a shard whose hero can't be found gives the
// gem.
Sprite ResolveIcon(std::string_view key) {
    if (ChestLootRoller::IsHeroShardKey(key)) {
        // A shard key that names a rarity stands for no single hero, so it gets the general shard
        // icon.
        if (ChestLootRoller::TryGetHeroShardRarity(key)) return Load(ICON_SHARD);
        const HeroData* hero = ChestLootRoller::PreviewHeroForShardKey(key);
        if (!hero) return Load(kGemIcon);
        // At a tile's size a face reads better than the whole figure.
        const Sprite bust = Assets::TryLoadSprite("bust/" + hero->heroName);
        // Without a bust the hero's portrait is used, and the gem if the portrait's key is empty.
        return bust ? bust : Load(OrElse(hero->portrait, kGemIcon));
    }
    // A look with a null icon falls through: "RelicShardEpic" takes its colour and frame from the
    // table but its icon from the item database.
    if (const KeyLook* look = LookOf(key); look && look->icon) return Load(look->icon);
    const ItemData* item = ItemDatabase::GetByName(key);
    return item ? Load(item->icon) : Sprite();
}

Color LabelColor(std::string_view key) {
    if (const KeyLook* look = LookOf(key)) return look->color;
    // Reached by ordinary items and hero shards, whose colour follows their rarity.
    const std::optional<Rarity> rarity = RarityOf(key);
    return rarity ? RarityColorFor(*rarity) : kFallbackColor;
}

Color RarityColorFor(Rarity rarity) {
    const RarityLook* look = FindBy(kRarityLooks, &RarityLook::rarity, rarity);
    return look ? look->color : kFallbackColor;
}

std::string FrameSpriteFor(std::string_view key) {
    const KeyLook* look = LookOf(key);
    // An unknown key counts as Common here and so gets the brown frame, though LabelColor doesn't
    // give it the Common colour.
    return look ? look->frame : FramePathForRarity(RarityOf(key).value_or(Rarity::Common));
}

std::string FramePathForRarity(Rarity rarity) {
    const RarityLook* look = FindBy(kRarityLooks, &RarityLook::rarity, rarity);
    return look ? look->frame : FRAME_BROWN;
}

Sprite FrameSpriteForRarity(Rarity rarity) { return Load(FramePathForRarity(rarity)); }
Sprite LoadSprite(std::string_view path) { return Load(path); }

}  // namespace qv::RewardBoxUI
