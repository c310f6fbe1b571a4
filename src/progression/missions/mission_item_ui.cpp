/*
 * Fills one mission row and can be called again on the same row for another mission. Setup writes
 * the texts, icons and progress, and decides whether the claim can be pressed;
 * SetClaimRequestState can later change the button alone. The layout is adjusted from code: the
 * progress widgets are placed once, and the reward group is spread out to make room for a second
 * reward. The original reward positions are captured before the first shift, and later placements
 * start from them, so repeated calls do not add up.
 */
#include "progression/missions/mission_item_ui.h"

#include <algorithm>

#include "base/format.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "progression/rules/mission_data.h"
#include "progression/rules/mission_display.h"
#include "progression/rules/mission_rules.h"

namespace qv {

QV_COMPONENT(MissionItemUI);

namespace {

constexpr const char* kGoldRewardIcon = "icon/coin";
constexpr const char* kGemRewardIcon = "icon/gem";
constexpr const char* kEnergyRewardIcon = "icon/energy";

// Without a sprite the node is hidden, so a reused row does not keep the former mission's icon.
void ShowIcon(const Ref<Image>& image, const SpriteSource& sprite) {
    if (!image) return;
    image->SetSprite(sprite);
    image->SetPreserveAspect(true);
    image->GetNode().SetActive(static_cast<bool>(sprite));
}

// A node counts as containing itself, which matters when CaptureRewardLayout begins its climb at
// the icon.
bool Contains(const Node& ancestor, const Node& node) {
    for (const Node* at = &node; at; at = at->Parent()) {
        if (at == &ancestor) return true;
    }
    return false;
}

void SetActive(const Widget& widget, bool active) {
    if (widget) widget->SetActive(active);
}

}  // namespace

SpriteSource ResolveMissionRewardIcon(int rewardKind, const std::string& itemKey, const std::string& configuredIcon) {
    // A configured icon that is not among the assets is passed over, and the choice falls back to
    // the reward's kind.
    if (!configuredIcon.empty() && Assets::Has(configuredIcon)) return configuredIcon;
    switch (static_cast<MissionRewardType>(rewardKind)) {
        case MissionRewardType::Gold: return kGoldRewardIcon;
        case MissionRewardType::Gem: return kGemRewardIcon;
        case MissionRewardType::Energy: return kEnergyRewardIcon;
        case MissionRewardType::Item: break;
    }
    if (itemKey.empty()) return {};
    const ItemData* item = ItemDatabase::GetByItemName(itemKey);
    if (!item || item->icon.empty() || !Assets::Has(item->icon)) return {};
    return item->icon;
}

void MissionItemUI::Setup(const MissionData* mission, int currentProgress, bool claimed,
                          std::function<void(const MissionData*)> onClaim, bool claimRequestsAvailable,
                          bool claimTargetBusy) {
    // The row keeps the bare pointer and reads it again in OnClaim and MissionId, so the mission
    // must live as long as the row uses it.
    _mission = mission;
    _onClaim = std::move(onClaim);
    if (!mission) return;
    ConfigureProgressLayout();

    ShowIcon(iconImage, mission->icon.empty() || !Assets::Has(mission->icon) ? SpriteSource{} : mission->icon);
    if (titleText) {
        titleText->Edit().wrap = false;
        titleText->Edit().overflow = TextOverflow::Truncate;
        // The upper limit is at least 28: a style size of 24 gives a range of 20 to 28, and 36
        // gives 20 to 36.
        titleText->SetAutoSize(20, std::max(28.0f, titleText->Style().size));
        std::string title = mission->title + MissionDisplay::BuildTierBadge(*mission, claimed);
        // Rows without a description text get the description as a second, smaller line of the
        // title.
        if (!descriptionText) title += "\n<size=24><color=#BEB5B6>" + mission->description + "</color></size>";
        titleText->SetText(title);
    }
    if (descriptionText) {
        descriptionText->Edit().wrap = false;
        descriptionText->Edit().overflow = TextOverflow::Truncate;
        descriptionText->SetAutoSize(18, std::max(18.0f, descriptionText->Style().size));
        descriptionText->SetText(mission->description);
    }

    const int goal = mission->goalAmount;
    // With a goal of 10, progress 4 shows the progress group, progress 10 shows the claim group,
    // and a claimed mission shows neither, whatever its progress.
    _canClaim = !claimed && currentProgress >= goal;
    SetActive(progressGroup, currentProgress < goal && !claimed);
    if (progressSlider) {
        progressSlider->SetRange(0, static_cast<float>(goal));
        // Progress can exceed the goal, so the bar is clamped: 14 of 10 fills it at 10. Setting it
        // without notice keeps this from looking like the player's input.
        progressSlider->SetValueWithoutNotify(static_cast<float>(std::clamp(currentProgress, 0, goal)));
    }
    if (progressValueText) progressValueText->SetText(MissionDisplay::FormatProgressValue(currentProgress, goal));
    SetActive(claimGroup, _canClaim);

    if (claimButton) claimButton->SetHandler(this, &MissionItemUI::OnClaim);
    // Relies on _canClaim, so it has to follow the line that sets it.
    SetClaimRequestState(claimRequestsAvailable, claimTargetBusy);

    ShowIcon(rewardIcon, ResolveMissionRewardIcon(static_cast<int>(mission->rewardType), mission->rewardItemKey,
                                                  mission->rewardIcon));
    if (rewardAmountText) rewardAmountText->SetText(Grouped(mission->rewardAmount));
    RefreshBonusReward();
    SetActive(claimedOverlay, claimed);
}

// Availability and the busy state can only hold the button back; a mission that is unfinished or
// already claimed stays disabled whatever is passed. Busy also changes the label.
void MissionItemUI::SetClaimRequestState(bool requestAvailable, bool targetBusy) {
    if (claimButton) claimButton->SetInteractable(_canClaim && requestAvailable && !targetBusy);
    if (claimButtonText) claimButtonText->SetText(targetBusy ? "CLAIMING..." : "Claim");
}

std::string MissionItemUI::MissionId() const { return _mission ? _mission->missionId : std::string(); }

void MissionItemUI::OnClaim() {
    if (_onClaim) _onClaim(_mission);
}

// Runs once per row. It sets widths and horizontal positions and keeps each node's height and
// vertical position.
void MissionItemUI::ConfigureProgressLayout() {
    if (_progressLayoutConfigured) return;
    _progressLayoutConfigured = true;
    if (progressValueText) {
        Node& value = progressValueText->GetNode();
        value.SetSizeDelta({240, value.SizeDelta().y});
        value.SetPosition({325, value.Position().y});
        progressValueText->Edit().wrap = false;
        progressValueText->Edit().overflow = TextOverflow::Truncate;
        progressValueText->SetAutoSize(18, 28);
    }
    if (progressSlider) {
        Node& slider = progressSlider->GetNode();
        slider.SetSizeDelta({160, slider.SizeDelta().y});
        slider.SetPosition({125, slider.Position().y});
    }
    // The title gives way to the progress value but is never widened or moved right: width 700 at
    // x 600 becomes 560 at 480, while 400 at 300 stays.
    if (progressValueText && titleText) {
        Node& title = titleText->GetNode();
        title.SetSizeDelta({std::min(560.0f, title.SizeDelta().x), title.SizeDelta().y});
        title.SetPosition({std::min(480.0f, title.Position().x), title.Position().y});
    }
}

// Remembers where the reward widgets stood before RefreshBonusReward moved them. A second capture
// would take shifted positions for the base, and the widgets would drift further with each
// refresh.
void MissionItemUI::CaptureRewardLayout() {
    if (_rewardLayoutCaptured) return;
    // Set before the checks, so a row that lacks the needed widgets is not searched again.
    _rewardLayoutCaptured = true;
    if (!rewardIcon || !rewardAmountText) return;
    _primaryRewardIconRect = Widget(&rewardIcon->GetNode());
    _primaryRewardAmountRect = Widget(&rewardAmountText->GetNode());
    // Climbs from the icon to the nearest node that also holds the amount, so both can be moved
    // together. It stops below the row itself; if nothing is found, the row has no reward group
    // and shows no bonus.
    for (Widget group = _primaryRewardIconRect; group && group.Get() != &GetNode(); group = group.Parent()) {
        if (Contains(*group, rewardAmountText->GetNode())) {
            _rewardGroup = group;
            break;
        }
    }
    if (!_rewardGroup) return;
    _rewardGroupBaseSize = _rewardGroup->SizeDelta();
    _rewardGroupBasePosition = _rewardGroup->Position();
    _primaryRewardIconBasePosition = _primaryRewardIconRect->Position();
    _primaryRewardAmountBasePosition = _primaryRewardAmountRect->Position();
}

// Undoes the spread when a row that showed a bonus is reused for a mission without one. Widgets
// that were not captured or created are skipped.
void MissionItemUI::RestoreRewardLayout() {
    if (_rewardGroup) {
        _rewardGroup->SetSizeDelta(_rewardGroupBaseSize);
        _rewardGroup->SetPosition(_rewardGroupBasePosition);
    }
    if (_primaryRewardIconRect) _primaryRewardIconRect->SetPosition(_primaryRewardIconBasePosition);
    if (_primaryRewardAmountRect) _primaryRewardAmountRect->SetPosition(_primaryRewardAmountBasePosition);
    if (_bonusRewardIcon) _bonusRewardIcon->GetNode().SetActive(false);
    if (_bonusRewardAmountText) _bonusRewardAmountText->GetNode().SetActive(false);
}

void MissionItemUI::RefreshBonusReward() {
    // Has to come before any widget is moved, and before the test below, which reads what it
    // captured.
    CaptureRewardLayout();
    if (!_mission->HasBonusReward() || !_rewardGroup || !_primaryRewardIconRect || !_primaryRewardAmountRect) {
        RestoreRewardLayout();
        return;
    }
    // The copies are made on the first bonus and then reused. They share the original's parent, so
    // positions measured for the original hold for them too.
    if (!_bonusRewardIcon) {
        _bonusRewardIcon = _primaryRewardIconRect.Parent().AddCopyOf(_primaryRewardIconRect).Named("BonusRewardIcon");
    }
    if (!_bonusRewardAmountText) {
        _bonusRewardAmountText =
            _primaryRewardAmountRect.Parent().AddCopyOf(_primaryRewardAmountRect).Named("BonusRewardAmount");
    }
    // Half the distance between the two rewards. With a claim group, an icon based at x 40 moves
    // to -10 and the bonus icon goes to 90; without one they stand at -15 and 95. The test is
    // whether the row has a claim group at all, not whether it is shown.
    const float offset = claimGroup ? 50 : 55;
    _rewardGroup->SetSizeDelta({std::max(220.0f, _rewardGroupBaseSize.x), _rewardGroupBaseSize.y});
    // Rows with a claim group also move the whole reward group 70 to the left.
    _rewardGroup->SetPosition(_rewardGroupBasePosition - Vec2{claimGroup ? 70.0f : 0.0f, 0});
    _primaryRewardIconRect->SetPosition(_primaryRewardIconBasePosition - Vec2{offset, 0});
    _primaryRewardAmountRect->SetPosition(_primaryRewardAmountBasePosition - Vec2{offset, 0});
    _bonusRewardIcon->GetNode().SetPosition(_primaryRewardIconBasePosition + Vec2{offset, 0});
    _bonusRewardAmountText->GetNode().SetPosition(_primaryRewardAmountBasePosition + Vec2{offset, 0});

    const SpriteSource bonusIcon = ResolveMissionRewardIcon(static_cast<int>(_mission->bonusRewardType),
                                                            _mission->bonusRewardItemKey, _mission->bonusRewardIcon);
    _bonusRewardIcon->SetSprite(bonusIcon);
    _bonusRewardIcon->SetPreserveAspect(true);
    // The bonus icon and amount let taps through, so they do not take presses meant for what lies
    // beneath them.
    _bonusRewardIcon->SetCatchesTaps(false);
    _bonusRewardIcon->GetNode().SetActive(static_cast<bool>(bonusIcon));

    // The key is normalised before comparing, as inventory keys are. A bonus of 1 reads "+1 SIGIL"
    // for sigils and "+1" for anything else.
    const bool sigil =
        _mission->bonusRewardType == MissionRewardType::Item &&
        PlayerProfile::NormalizeInventoryItemKey(_mission->bonusRewardItemKey) == MissionRules::kSigilKey;
    const std::string amount = "+" + std::to_string(_mission->bonusRewardAmount);
    _bonusRewardAmountText->SetText(sigil ? amount + " SIGIL" : amount);
    _bonusRewardAmountText->Edit().bold = true;
    _bonusRewardAmountText->Edit().wrap = false;
    _bonusRewardAmountText->Edit().overflow = TextOverflow::Truncate;
    _bonusRewardAmountText->SetAutoSize(14, std::max(18.0f, rewardAmountText ? rewardAmountText->Style().size : 24));
    _bonusRewardAmountText->SetCatchesTaps(false);
    _bonusRewardAmountText->GetNode().SetActive(true);
}

}  // namespace qv
