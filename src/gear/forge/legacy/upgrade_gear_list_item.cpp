/*
 * Binds one list item to either a piece of gear or a hero and passes taps on to the matching
 * action. Both setups clear what the other one stored and then draw through Show, so an item can
 * be reused for either kind. A tap looks at the stored actions to tell which kind is bound.
 */
#include "gear/forge/legacy/upgrade_gear_list_item.h"

#include "core/definitions/template_resolver.h"
#include "engine/ui/ui.h"
#include "gear/forge/forge_texts.h"

namespace qv::legacy {

QV_COMPONENT(UpgradeGearListItem);

void UpgradeGearListItem::Setup(const OwnedGearData& gear, Color rarityColor, GearAction onClick) {
    // The item keeps its own copy. The action later receives the gear as it was at this call, so a
    // change such as a new level needs another Setup.
    _gear = gear;
    _heroId.clear();
    _onClick = std::move(onClick);
    _onHeroClick = {};
    const auto [icon, name] = TemplateResolver::Resolve(gear.templateName);
    // A template that resolves without an icon is shown under its raw template name.
    Show(SpriteSource(icon), rarityColor, icon.empty() ? gear.templateName : name, fmt::format("Lv. {}", gear.level),
         Forge::RarityCaption(gear.rarity));
}

void UpgradeGearListItem::SetupHero(std::string heroId, std::string_view displayName, const SpriteSource& portrait,
                                    Color rarityColor, std::string_view subLabel, std::string_view rarityLabel,
                                    Action onClick) {
    // Leaves Gear() empty, which tells callers that the item stands for a hero.
    _gear.reset();
    _heroId = std::move(heroId);
    _onClick = {};
    _onHeroClick = std::move(onClick);
    Show(portrait, rarityColor, displayName, subLabel, rarityLabel);
}

void UpgradeGearListItem::Show(const Sprite& picture, Color rarityColor, std::string_view name, std::string_view level,
                               std::string_view rarity) {
    if (iconImage) Widget(iconImage).Icon(picture);
    if (rarityFrame) rarityFrame->SetColor(rarityColor);
    nameText.SetText(name);
    levelText.SetText(level);
    rarityText.SetText(rarity);
    // Binding drops any highlight, so a caller that wants the item selected must call SetSelected
    // after the setup.
    SetSelected(false);
}

void UpgradeGearListItem::SetSelected(bool on) {
    if (selectedHighlight) selectedHighlight->SetColor(on ? selectedTint : unselectedTint);
}

void UpgradeGearListItem::OnPointerClick(const PointerEvent&) {
    // An item that was never set up, or was given an empty action, ignores the tap.
    if (_onHeroClick) {
        _onHeroClick();
    } else if (_onClick) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the gear is bound together with the action
        _onClick(*_gear);
    }
}

}  // namespace qv::legacy
