/*
 * Shows one owned piece with its next level's stats and price, and buys one level or as many as
 * the player can afford. Show stores the piece and calls Refresh, which reads it again from the
 * profile and redraws the piece, the material tiles and the buttons. Both upgrade buttons lead to
 * RunUpgrade, the larger jump by way of a confirmation. _upgradeInFlight admits one upgrade at a
 * time, and the refreshes at its start and end lock and release the buttons. A profile change also
 * redraws the popup while it is in view.
 */
#include "gear/gear_upgrade_popup.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "gear/gear_display.h"
#include "offers/store_pack_presentation_state.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(GearUpgradePopup);

namespace {

namespace Rules = GearUpgradeManager;

constexpr int MAX_MATERIAL_ROWS = 4;
constexpr const char* kUpgradeFace = "ui/button_green";
constexpr const char* kMaxFace = "ui/button_orange";
constexpr Vec2 kMaterialTileSize{132, 150};
constexpr float MAT_TILE_ICON_SIZE = 78;
constexpr float MAT_FONT_SIZE = 27;
constexpr float MAT_FONT_MIN = 18;

struct TileLook {
    Color background;
    Color outline;
};
constexpr TileLook kEnough{{0.045f, 0.085f, 0.065f, 0.96f}, {0.34f, 0.88f, 0.52f, 0.95f}};
constexpr TileLook kShort{{0.1f, 0.045f, 0.055f, 0.96f}, {0.95f, 0.34f, 0.31f, 0.95f}};
// For the single tile that RefreshMaterialRows puts up when it has no material to list.
constexpr TileLook kNothingNeeded{{0.07f, 0.06f, 0.09f, 0.96f}, {0.48f, 0.43f, 0.56f, 0.9f}};

std::string StatLine(const OwnedGearData& gear, GearStatType stat, int baseValue) {
    const int now = Rules::GetEffectiveValueAtLevel(gear, baseValue, gear.level);
    std::string line = fmt::format("{}  +{}%", GearDisplay::StatLabel(stat), now);
    // A piece that cannot rise stops here, so no value is asked for past its last level. Otherwise
    // 10 now and 12 next read "+10% → +12% (+2%)".
    if (!Rules::CanUpgrade(gear)) return line;
    const int next = Rules::GetEffectiveValueAtLevel(gear, baseValue, gear.level + 1);
    return fmt::format("{} <color=#7CFFA0>→ +{}% (+{}%)</color>", line, next, next - now);
}

// Answers the tile's label.
Widget AddMaterialTile(const Widget& row, const TileLook& look, const std::string& icon, const std::string& label) {
    // The child count serves as the number, so the tiles of a freshly emptied row are named from
    // MaterialRow_0 upwards.
    const Widget tile = row.Add(fmt::format("MaterialRow_{}", row->ChildCount()));
    tile.Size(kMaterialTileSize).Sliced("ui/fill", look.background);
    tile.Add("Outline").Stretch().Sliced("ui/outline_thin", look.outline);
    tile.Add("Icon").Centered({MAT_TILE_ICON_SIZE, MAT_TILE_ICON_SIZE}, {0, 26}).Icon(icon);
    return tile.Add("Cost").AlongBottom(56, 7, 6).Text(label,
                                                       {.size = MAT_FONT_SIZE, .minSize = MAT_FONT_MIN, .wrap = false});
}

void AddRequirement(const Widget& row, const Rules::MaterialRequirement& need, int have) {
    // Having exactly the amount needed is enough.
    const bool isShort = have < need.amount;
    const ItemData* item = ItemDatabase::GetItem(need.category);
    AddMaterialTile(row, isShort ? kShort : kEnough, item ? item->icon : "",
                    fmt::format("<color={}><b>{}</b></color><color=#D8D0C4> / {}</color>\n"
                                "<size=68%><color=#BFB2A3>{}</color></size>",
                                isShort ? "#FF6E68" : "#7CFF9A", have, need.amount,
                                GearDisplay::ShortMaterialName(need.category, need.displayName)));
}

std::string Announcement(const GearUpgradeResult& result) {
    if (!result.success) return OrElse(result.errorMessage, "Cannot upgrade gear");
    // From 3 to 4 is one level and gets the plain sentence; from 3 to 6 reads "Upgraded +3 levels
    // to Lv.6!".
    const int levels = result.newLevel - result.previousLevel;
    return levels < 2 ? fmt::format("Gear upgraded to Lv.{}!", result.newLevel)
                      : fmt::format("Upgraded +{} levels to Lv.{}!", levels, result.newLevel);
}

// The first thing that the next level lacks, gold before materials, as the button and its tap name it.
struct Shortage {
    std::string name;  // "GOLD", or the material's short name
    int64_t have = 0;
    int64_t need = 0;
};

std::optional<Shortage> FirstShortage(const PlayerProfile* profile, const OwnedGearData& gear) {
    const int64_t gold = profile ? profile->gold : 0;
    // A missing profile is reported as a gold shortage with 0 in hand, whatever the price. With
    // gold enough but 2 of 5 iron, the answer is {"IRON", 2, 5}, and later materials are not
    // looked at.
    if (!profile || gold < Rules::GetGoldCost(gear)) return Shortage{"GOLD", gold, Rules::GetGoldCost(gear)};
    for (const Rules::MaterialRequirement& need : Rules::GetMaterialRequirements(gear)) {
        const int have = profile->GetItemCount(ToString(need.category));
        if (have < need.amount) {
            return Shortage{GearDisplay::ShortMaterialName(need.category, need.displayName), have, need.amount};
        }
    }
    // Nothing found short. The caption and reason below therefore have wording for an empty answer
    // too.
    return std::nullopt;
}

// The locked upgrade button says "NOT ENOUGH" and what of; its gold stays the level's price.
std::string ShortageCaption(const std::optional<Shortage>& shortage) {
    return shortage ? "NOT ENOUGH " + shortage->name : "NOT ENOUGH";
}

// What a tap on the locked upgrade button tells.
std::string ShortageReason(const std::optional<Shortage>& shortage) {
    if (!shortage) return "Not enough for the next level.";
    // The word "GOLD" doubles as the mark of a gold shortage: FirstShortage writes it, and this
    // test and the price colour in RefreshButtons compare with it, so the three must change
    // together.
    if (shortage->name == "GOLD") return LockedButton::kNotEnoughGold;
    return fmt::format("Not enough {} for the next level: {} of {}.", shortage->name, Grouped(shortage->have),
                       Grouped(shortage->need));
}

}  // namespace

GearUpgradePopup* GearUpgradePopup::Instance() { return Scenes::FindComponent<GearUpgradePopup>(Inactive::Include); }

void GearUpgradePopup::OnCreate() {
    closeButton->SetHandler(this, &GearUpgradePopup::OnCloseClicked);
    if (const Widget panel = Widget(closeButton.Get()).Parent()) {
        // The added cross, the original close button and the back key all go through
        // OnCloseClicked, not straight to Hide, because that is where the campaign guide learns
        // that the player closed the popup.
        PopupFrame::CloseButton(panel, [this] { OnCloseClicked(); }).Named("CloseX");
    }
    BackKey::Join(this, [this] { OnCloseClicked(); }, [this] { return IsShown(); });
    upgradeButton->SetHandler(this, &GearUpgradePopup::OnUpgradeClicked);
    maxUpgradeButton->SetHandler(this, &GearUpgradePopup::OnMaxUpgradeClicked);
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, [this] {
        // The popup stays subscribed while hidden, and skips the work then; Show refreshes it
        // anyway.
        if (IsShown()) Refresh();
    });
    Hide();
}

void GearUpgradePopup::Show(const OwnedGearData& gear, Action onAfterUpgrade) {
    _gear = gear;
    _onAfterUpgrade = std::move(onAfterUpgrade);
    Widget(this).Active(true).ToFront();
    TutorialPopup::NotifyAction("gear_popup_open");
    // The routine can start before the popup is visible, because it tests IsShown only after its
    // own wait.
    if (GearOnboarding::IsPending()) RestartRoutine(_pointer, GearUpgradeButtonPointerRoutine());
    SetVisible(true);
    Refresh();
}

void GearUpgradePopup::Hide() {
    // OnCloseClicked disarms the flag before it calls Hide, so this branch runs when something
    // else hides the popup with the return prompt still up. The resume request is cleared before
    // the guide is taken down; should that run FinishGearUpgradeDoneGuidance, it finds nothing to
    // resume.
    if (std::exchange(_gearReturnPromptArmed, false)) {
        _resumeCampaignRequested = false;
        TutorialPopup::HideIfSequenceStartsWith("gear_return_to_1_3", "goal_met");
    }
    if (GearOnboarding::IsPending()) TutorialPopup::Hide("handoff");
    SetVisible(false);
}

bool GearUpgradePopup::IsShown() const { return canvasGroup->Alpha() > 0.01f; }

void GearUpgradePopup::SetVisible(bool visible) {
    GearDisplay::SetShown(*canvasGroup, visible);
    root.Active(visible);
}

void GearUpgradePopup::Refresh() {
    if (!_gear) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // The piece is looked up by instance id, which brings in a level gained since the last
    // refresh. Without a profile, or if the piece is no longer in it, the last copy stays on show.
    if (const OwnedGearData* latest = profile ? profile->GetGearByInstanceId(_gear->instanceId) : nullptr) {
        _gear = *latest;
    }
    // The local shared pointer keeps the profile alive while these calls use the raw one.
    RefreshPiece();
    RefreshMaterialRows(profile.get());
    RefreshButtons(profile.get());
}

// These run only from Refresh, which has a piece.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
void GearUpgradePopup::RefreshPiece() {
    const OwnedGearData& gear = *_gear;
    const TemplateResolver::Appearance look = TemplateResolver::Resolve(gear.templateName);
    itemIcon->SetSprite(look.icon);
    itemBackground->SetSprite(GearDisplay::SlotSpriteFor(gear.rarity));
    rarityFrame->SetColor(GearDisplay::ColorForRarity(gear.rarity));
    // This reads the icon set above, so it has to come after it.
    rarityFrame->SetEnabled(!itemIcon->GetSprite());
    itemNameText->SetText(look.displayName);
    levelText->SetText(fmt::format("LV.{}", gear.level));
    primaryStatText->SetText(StatLine(gear, gear.primaryStat, gear.primaryValue));
    Widget(secondaryStatText)
        .Active(gear.hasSecondaryStat)
        .SetText(StatLine(gear, gear.secondaryStat, gear.secondaryValue));
}

void GearUpgradePopup::RefreshMaterialRows(const PlayerProfile* profile) {
    const bool artifact = Rules::IsArtifactUpgradeUnavailable(*_gear);
    const bool upgradable = Rules::CanUpgrade(*_gear);
    materialsHeader->SetText(artifact ? "ARTIFACT ROLL" : "MATERIALS");
    // The tiles are rebuilt at each refresh. The child count below is both the limit on rows and
    // the test for an empty list, so this has to bring it to zero at once.
    materialTiles->DestroyChildren();
    if (upgradable) {
        for (const Rules::MaterialRequirement& need : Rules::GetMaterialRequirements(*_gear)) {
            if (materialTiles->ChildCount() == MAX_MATERIAL_ROWS) break;
            // Without a profile the player is taken to have none, and the tile shows as short.
            AddRequirement(materialTiles, need, profile ? profile->GetItemCount(ToString(need.category)) : 0);
        }
    }
    // With no material tile, one word fills the row: FIXED for an artifact, a dash for a piece
    // whose next level takes no materials, MAX for one that cannot rise.
    if (materialTiles->ChildCount() > 0) return;
    const char* word = artifact ? "<b>FIXED</b>" : (upgradable ? "-" : "<b>MAX</b>");
    // Stretch acts on the label that AddMaterialTile returns, not on the tile, so the word gets
    // the whole tile to itself.
    AddMaterialTile(materialTiles, kNothingNeeded, "", fmt::format("<color=#D8D0C4>{}</color>", word)).Stretch(6);
}

void GearUpgradePopup::RefreshButtons(const PlayerProfile* profile) {
    const OwnedGearData& gear = *_gear;
    const bool upgradable = Rules::CanUpgrade(gear);
    const bool affordable = upgradable && profile && Rules::CanAfford(*profile, gear);
    // An unaffordable level leaves the target at the present level, so levels is 0. At level 4
    // with a target of 7 it is 3: the larger button opens, reads "MAX +3" and shows the summed
    // price. With a target of 5 it is 1, and that button stays locked, since the other one already
    // buys a single level.
    const int target = affordable ? Rules::GetMaxAffordableLevel(*profile, gear) : gear.level;
    const int levels = target - gear.level;
    // This runs at each refresh of a blocked piece, not once per showing. A missing profile also
    // makes the piece unaffordable, but it is not noted.
    if (upgradable && !affordable && profile) {
        StorePackPresentationState::NoteBlockedGearUpgrade(*profile, gear, "gear_upgrade_popup");
    }

    const bool fixed = Rules::IsArtifactUpgradeUnavailable(gear);
    const std::optional<Shortage> shortage = upgradable && !affordable ? FirstShortage(profile, gear) : std::nullopt;
    const std::string lacking = !upgradable ? "This piece is at its highest level."
                                : fixed     ? "An artifact keeps the roll it came with."
                                            : ShortageReason(shortage);
    // While an upgrade runs, both buttons are locked and get an empty reason, since nothing is
    // lacking.
    const bool idle = !_upgradeInFlight;
    LockedButton::Set(Widget(upgradeButton.Get()), !(affordable && idle), kUpgradeFace, idle ? lacking : "");
    // The reason depends on why it is locked: if one level is affordable, the player is told that
    // this button needs two; if not, what is lacking.
    LockedButton::Set(Widget(maxUpgradeButton.Get()), !(levels > 1 && idle), kMaxFace,
                      !idle        ? ""
                      : affordable ? LockedButton::kMaxNeedsTwoLevels
                                   : lacking);
    maxGoldCostText->SetText(levels > 1 ? Grouped(Rules::GetAggregateCost(gear, target).goldCost) : "");
    Widget(maxGoldCostText).Parent().Active(levels > 1);
    const bool goldShort = shortage && shortage->name == "GOLD";
    goldCostText->SetColor(Color::Hex(goldShort ? 0xFF6E68 : 0xFFE9A3));

    const auto label = [this](std::string_view gold, std::string_view one, std::string_view max) {
        goldCostText->SetText(gold);
        upgradeButtonText->SetText(one);
        maxUpgradeButtonText->SetText(max);
    };
    // An artifact is tested first, so that its labels speak of a fixed roll and not of a highest
    // level.
    if (Rules::IsArtifactUpgradeUnavailable(gear)) {
        label("FIXED", "FIXED ROLL", "ARTIFACT");
    } else if (!upgradable) {
        label("MAX", "MAX LEVEL", "MAX LEVEL");
    } else {
        label(Grouped(Rules::GetGoldCost(gear)), affordable ? "+1 LEVEL" : ShortageCaption(shortage),
              levels > 1 ? fmt::format("MAX +{}", levels) : "MAX");
    }
}
// NOLINTEND(bugprone-unchecked-optional-access)

void GearUpgradePopup::OnUpgradeClicked() {
    if (_gear) RunUpgrade(_gear->level + 1);
}

void GearUpgradePopup::OnMaxUpgradeClicked() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || !_gear) return;
    // The target is worked out again at the tap, since the profile may have changed after the last
    // refresh. If no level can be paid for now, the tap does nothing.
    const int target = Rules::GetMaxAffordableLevel(*profile, *_gear);
    if (target <= _gear->level) return;

    // The question outlives scenes, and the popup may show another piece by the time it is answered.
    const auto upgrade = [self = Ref<GearUpgradePopup>(this), id = _gear->instanceId, target] {
        // A live popup has a piece here: the question is asked only with _gear set, and nothing in
        // this class empties it afterwards. The target stays the one the player agreed to, even if
        // more has become affordable meanwhile.
        if (self && self->_gear->instanceId == id) self->RunUpgrade(target);
    };
    ConfirmPopup::Show({.title = "MAX UPGRADE",
                        .message = GearDisplay::MaxUpgradeMessage(*_gear, target),
                        .confirmLabel = "UPGRADE",
                        .cancelLabel = "CANCEL",
                        .onConfirm = upgrade,
                        .autoSizeMessage = true});
}

Task<> GearUpgradePopup::RunUpgrade(int targetLevel) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // This return comes before the guard below is made, so a second call cannot clear the flag of
    // the upgrade that is already running.
    if (_upgradeInFlight || !profile || !_gear) co_return;
    // Copied before the wait, because Show may store another piece's callback in the meantime.
    const Action afterUpgrade = _onAfterUpgrade;
    _upgradeInFlight = true;
    // This runs on success, on failure and on an exception alike. The flag is cleared before
    // Refresh, or the buttons would be drawn locked and stay so.
    const ScopeExit done([this] {
        _upgradeInFlight = false;
        if (IsAlive()) Refresh();
    });
    // With the flag now set, this locks both buttons for the length of the wait.
    Refresh();

    const GearUpgradeResult result = co_await Rules::TryUpgradeAsync(profile, *_gear, targetLevel);
    // The toast is shown for either outcome, even if the popup has gone by now. The sound and the
    // callback follow only a success.
    Toast::Show(Announcement(result));
    if (!result.success) co_return;
    AudioManager::PlayLevelUp();
    // The guard has not run yet, so a Refresh made by the callback still draws the buttons locked.
    if (afterUpgrade && IsAlive()) afterUpgrade();
}

}  // namespace qv
