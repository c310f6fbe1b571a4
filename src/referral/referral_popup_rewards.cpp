// The referral screen's reward pictures: a hero's portrait in a framed medallion, currency and item icons, and where
// they sit in the board's cells and the drawer.
#include <cmath>
#include <map>

#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "referral/referral_popup.h"
#include "shop/rules/shop_icon_registry.h"

namespace qv {
namespace {

// These three values set one proportion: a portrait of 178 behind an opening of 94, moved by the
// base offset. BuildHeroRewardMedallion multiplies them by a common factor, so changing one alters
// the crop at each medallion size.
constexpr float CollectionPortraitSize = 178;
constexpr float CollectionPortraitMaskSize = 94;
constexpr Vec2 CollectionPortraitBaseOffset{0, -36};

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Sprite IconNamed(const std::string& key) { return key.empty() ? Sprite() : Assets::TryLoadSprite(key); }

// Item icons by inventory key, kept for the run.
Sprite ItemIcon(const std::string& itemKey) {
    // A key with no item or no picture is stored too, as an empty sprite, so it is not looked up
    // again. Spellings that differ only in letter case share one entry, while the database gets
    // the key as written.
    static std::map<std::string, Sprite> icons;
    const std::string key = ToLower(itemKey);
    if (const auto found = icons.find(key); found != icons.end()) return found->second;
    ItemDatabase::EnsureLoaded();
    const ItemData* item = ItemDatabase::GetByName(itemKey);
    if (!item) item = ItemDatabase::GetByItemName(itemKey);
    Sprite sprite = item ? IconNamed(item->icon) : Sprite();
    icons[key] = sprite;
    return sprite;
}

// ResolveServerHero is asked only when the direct id lookup finds nothing. A blank id gives null
// without a lookup.
const HeroData* ResolveRewardHero(const std::string& heroId) {
    if (IsBlank(heroId)) return nullptr;
    if (const HeroData* hero = HeroDatabase::GetById(heroId)) return hero;
    return HeroDatabase::ResolveServerHero(heroId);
}

bool ContainsRewardSprite(const std::vector<ReferralPopup::RewardVisual>& list, const Sprite& sprite) {
    return std::ranges::any_of(list, [&](const auto& visual) { return visual.sprite == sprite; });
}

}  // namespace

// The order is a priority, because the drawer and the board cells draw only the first two entries:
// with a hero, gems and gold, the gold is left out. A picture that fails to load adds no entry, so
// the next one moves up.
std::vector<ReferralPopup::RewardVisual> ReferralPopup::RewardIcons(const ReferralRewardDefinition* reward) {
    std::vector<RewardVisual> visuals;
    if (!reward) return visuals;
    if (const HeroData* hero = ResolveRewardHero(reward->heroId); hero && !hero->portrait.empty()) {
        if (Sprite portrait = IconNamed(hero->portrait)) visuals.push_back({portrait, hero});
    }
    const ShopIconRegistry* registry = ShopIconRegistry::Load();
    // Without a registry the currency icons are skipped, but the items below are still added.
    if (reward->gems > 0 && registry) {
        if (Sprite gem = IconNamed(registry->gemIcon)) visuals.push_back({gem});
    }
    if (reward->gold > 0 && registry) {
        if (Sprite gold = IconNamed(registry->goldIcon)) visuals.push_back({gold});
    }
    for (const ReferralItemReward& item : reward->items) {
        if (IsBlank(item.itemKey)) continue;
        const Sprite sprite = ItemIcon(item.itemKey);
        // Two items that share a picture show it once.
        if (sprite && !ContainsRewardSprite(visuals, sprite)) visuals.push_back({sprite});
    }
    return visuals;
}

// A window of 0 means that the opening follows from the size: 52 gives 44, and no size gives less
// than 20. The window matters only to heroes; other pictures become plain square icons without a
// frame.
Widget ReferralPopup::BuildRewardVisual(const Widget& parent, const std::string& name, const RewardVisual& visual,
                                        Vec2 position, float size, Color accent, Color tint, float window) {
    if (visual.IsHero() && visual.sprite) {
        return BuildHeroRewardMedallion(parent, name, visual.hero, visual.sprite, position, accent, tint, size,
                                        window > 0 ? window : std::max(20.0f, size - 8));
    }
    return AddIcon(parent, name, visual.sprite, position, {size, size}, tint);
}

Widget ReferralPopup::BuildHeroRewardMedallion(const Widget& parent, const std::string& name, const HeroData* hero,
                                               const Sprite& sprite, Vec2 position, Color accent, Color tint,
                                               float size, float window) {
    Widget medallion = parent.Add(name + "Medallion").Centered({size, size}, position);
    // When the frame sprite is missing, a fainter flat fill in the accent colour stands in for it.
    if (const Sprite frame = SpriteFor("NeutralButton"))
        medallion.Sliced(frame, WithAlpha(accent, 0.96f));
    else
        medallion.Image(WithAlpha(accent, 0.42f));
    // Keeps the opening at 18 or more and otherwise leaves at least 4 units of the medallion
    // uncovered: size 76 with window 66 stays 66, but window 80 would become 72.
    const float shown = window < 18 ? 18 : std::min(window, std::max(18.0f, size - 4));
    const Widget mask = medallion.Add("PortraitMask")
                            .Centered({shown, shown})
                            .Image({0x09 / 255.0f, 0x06 / 255.0f, 0x16 / 255.0f, 0.96f})
                            .Clip();
    float scale = hero ? hero->collectionCardPortraitScale : 1;
    // The finite test has to come before the clamp, since NaN would pass through std::clamp
    // unchanged. Zero and negative scales become 1, not the lower limit of 0.65.
    scale = !std::isfinite(scale) || scale <= 0 ? 1 : std::clamp(scale, 0.65f, 1.25f);
    Vec2 offset = hero ? hero->collectionCardPortraitOffset : Vec2{};
    // Each axis is checked on its own, so one bad coordinate does not discard the other.
    if (!std::isfinite(offset.x)) offset.x = 0;
    if (!std::isfinite(offset.y)) offset.y = 0;
    // With an opening of 47, k is 0.5: at scale 1 the portrait is 89 wide and the base offset
    // becomes -18. The hero's scale changes the portrait's size but not its offset.
    const float k = shown / CollectionPortraitMaskSize;
    const float portrait = k * scale * CollectionPortraitSize;
    // The portrait is larger than the opening, so it must be a child of the clipping mask, which
    // cuts off what sticks out.
    mask.Add("HeroPortrait")
        .Centered({portrait, portrait},
                  {k * (CollectionPortraitBaseOffset.x + offset.x), k * (offset.y + CollectionPortraitBaseOffset.y)})
        .Icon(sprite, tint);
    return medallion;
}

Widget ReferralPopup::BuildRewardMedallion(const Widget& parent, const Sprite& sprite, Vec2 position, Color accent,
                                           float size, float iconSize) {
    Widget medallion = parent.Add("RewardMedallion").Centered({size, size}, position);
    if (const Sprite frame = SpriteFor("NeutralButton"))
        medallion.Sliced(frame, WithAlpha(accent, 0.92f));
    else
        medallion.Image(WithAlpha(accent, 0.38f));
    AddIcon(medallion, "RewardIcon", sprite, {}, {iconSize, iconSize}, kWhite);
    return medallion;
}

void ReferralPopup::BuildDrawerIcons(const Widget& parent, const std::vector<RewardVisual>& visuals, Color accent) {
    // A copy, so that the friends icon can stand in for an empty list without changing the
    // caller's. If that icon is missing as well, the drawer gets no picture.
    std::vector<RewardVisual> shown = visuals;
    if (shown.empty()) {
        const Sprite friends = Assets::TryLoadSprite("Assets/Art/UI/Icons/Icon_Friends.png");
        if (!friends) return;
        shown.push_back({friends});
    }
    if (shown.size() == 1) {
        if (shown[0].IsHero())
            BuildHeroRewardMedallion(parent, "DrawerReward_0", shown[0].hero, shown[0].sprite, {-520, 0}, accent,
                                     kWhite, 76, 66);
        else
            BuildRewardMedallion(parent, shown[0].sprite, {-520, 0}, accent, 49, 35);
        return;
    }
    // The cases of no picture and one picture have returned by now, so both indexes exist. The
    // centres are 60 apart, which leaves 4 units between two hero medallions of 56.
    for (int i = 0; i < 2; ++i) {
        const Vec2 at{i == 0 ? -545.0f : -485.0f, 0};
        if (shown[i].IsHero())
            BuildHeroRewardMedallion(parent, "DrawerReward_" + std::to_string(i), shown[i].hero, shown[i].sprite, at,
                                     accent, kWhite, 56, 48);
        else
            BuildRewardMedallion(parent, shown[i].sprite, at, accent, 49, 35);
    }
}

void ReferralPopup::BuildCellIcons(const Widget& cell, const std::vector<RewardVisual>& visuals, float, Color accent,
                                   Color tint) {
    // With no visuals the count is 0 and the loop adds nothing; visuals[0] is read only when there
    // is exactly one.
    const int count = std::min<int>(2, static_cast<int>(visuals.size()));
    const bool single = count == 1;
    const float size = single ? (visuals[0].IsHero() ? 52 : 39) : 31;
    // A single icon sits in the middle; a pair goes to -18 and 18, leaving 5 units between icons
    // of 31.
    const float x0 = single ? 0 : -18;
    for (int i = 0; i < count; ++i) {
        BuildRewardVisual(cell, "RewardIcon_" + std::to_string(i), visuals[i], {x0 + 36.0f * i, 1}, size, accent, tint,
                          0);
    }
}

}  // namespace qv
