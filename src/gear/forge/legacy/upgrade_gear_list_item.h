// A tappable list item for a piece of gear or a hero. No scene holds one any more; any of its widgets may be absent.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/profile/profile_records.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

// Stands for one thing at a time, a piece of gear or a hero, depending on which setup ran last.
// Before the first setup it stands for neither.
class UpgradeGearListItem : public Component, public ClickHandler {
public:
    using GearAction = std::function<void(const OwnedGearData&)>;

    Ref<Image> iconImage, rarityFrame, selectedHighlight;
    Widget nameText, levelText, rarityText;
    Color selectedTint{1, 0.85f, 0.35f, 1};
    // Alpha 0 makes the highlight invisible, so deselecting needs no change to whether the widget
    // is active.
    Color unselectedTint{1, 1, 1, 0};
    // Holds the widgets and tints only. What the setups bind is left out.
    QV_RECORD(iconImage, rarityFrame, selectedHighlight, nameText, levelText, rarityText, selectedTint, unselectedTint)

    const std::optional<OwnedGearData>& Gear() const { return _gear; }
    // Empty while gear is bound.
    const std::string& HeroId() const { return _heroId; }

    void Setup(const OwnedGearData& gear, Color rarityColor, GearAction onClick);
    void SetupHero(std::string heroId, std::string_view displayName, const SpriteSource& portrait, Color rarityColor,
                   std::string_view subLabel, std::string_view rarityLabel, Action onClick);
    // Changes just this item's highlight. Clearing the one selected before is up to the caller.
    void SetSelected(bool on);

    void OnPointerClick(const PointerEvent& event) override;

private:
    void Show(const Sprite& picture, Color rarityColor, std::string_view name, std::string_view level,
              std::string_view rarity);

    // Has a value exactly when Setup was the last setup to run. OnPointerClick dereferences it on
    // the strength of that, so set and clear it together with _onClick.
    std::optional<OwnedGearData> _gear;
    std::string _heroId;
    GearAction _onClick;
    Action _onHeroClick;
};

}  // namespace qv::legacy
