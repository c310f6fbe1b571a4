/*
 * Shows one hero's stats and worn gear, and lets the player browse, equip, remove or auto-pick
 * pieces. Show stores the hero and calls Refresh, which redraws header, slots, stats and tiles
 * from the current profile. A slot tap chooses the list, and a tile tap opens the comparison
 * tooltip, whose equip action comes back here. Equip, remove and the online auto-pick pass through
 * RunChange, which uses _equipmentActionInFlight to allow one request at a time and redraws when
 * it ends.
 */
#include "gear/hero_equipment_panel.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "core/heroes/hero_talent_system.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "gear/inventory_item_ui.h"
#include "gear/rules/gear_list.h"
#include "heroes/hero_detail_panel.h"
#include "ui/common/back_key.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(HeroEquipmentPanel);

// Describes one request for RunChange, so that equip, remove and auto-pick differ only in texts,
// call and sound.
struct HeroEquipmentPanel::GearChange {
    const char* pendingLabel;
    const char* refusal;  // when the answer gives no reason
    std::function<Task<TrustedUpgradeResult>(std::shared_ptr<PlayerProfile>)> request;
    void (*playSound)();
    // Set for auto-pick, where a success may equip nothing: with equippedCount 0 no sound plays.
    bool silentUnlessEquipped = false;
};

namespace {

// Adds both bonuses in one unit and rounds once. Gear comes as a fraction, talents in basis
// points: base 1200 with 0.15 and 500 gives (0.15 + 0.05) * 1200 = 240, so the total is 1440 with
// (+240). A bonus that rounds below 1 gets no green part.
std::string StatLine(int base, float gearFraction, int talentBasisPoints) {
    const int bonus = RoundToInt((gearFraction + talentBasisPoints / 10000.0f) * static_cast<float>(base));
    return Grouped(base + bonus) + (bonus >= 1 ? fmt::format(" <color=#5AE05A>(+{})</color>", Grouped(bonus)) : "");
}

// Three rows with one in the Better group read as 3 items and 1 upgrade; with none there, the
// upgrade part is left out.
std::string ListHeader(GearSlot slot, const std::vector<GearRow>& rows) {
    const auto counted = [](int count, const char* noun) {
        return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
    };
    const int better =
        CountIf(rows, [](const GearRow& row) { return GearList::SortGroup(row) == GearList::Group::Better; });
    return fmt::format("{}  •  {}", ToUpper(ToString(slot)), counted(Count(rows), "item")) +
           (better > 0 ? fmt::format("  <color=#9BFF6B>({})</color>", counted(better, "upgrade")) : "");
}

}  // namespace

HeroEquipmentPanel* HeroEquipmentPanel::Instance() {
    return Scenes::FindComponent<HeroEquipmentPanel>(Inactive::Include);
}

void HeroEquipmentPanel::OnCreate() {
    if (!gearComparisonTooltip) gearComparisonTooltip = GearComparisonTooltip::Instance();
    closeButton->SetHandler(this, &HeroEquipmentPanel::OnCloseClicked);
    BackKey::Join(this, [this] { OnCloseClicked(); }, [this] { return IsShown(); });
    autoSelectButton->SetHandler(this, &HeroEquipmentPanel::OnAutoSelectClicked);
    trashButton->SetHandler(this, &HeroEquipmentPanel::OnTrashClicked);
    for (const GearSlot slot : kGearSlots) {
        // The handler copies slot, because the loop variable is gone by the time of a click.
        if (const auto widget = SlotWidget(slot))
            widget->OnClicked().Subscribe(this, [this, slot] { OnSlotClicked(slot); });
    }
}

// A hero without data is ignored and the panel stays as it was. Clearing the slot makes the new
// hero start with the hint.
void HeroEquipmentPanel::Show(const OwnedHero& hero) {
    if (!hero.data) return;
    _currentHero = hero;
    _selectedSlot.reset();
    Widget(this).Active(true);
    panelRoot.Active(true);
    Refresh();
}

void HeroEquipmentPanel::Hide() {
    panelRoot.Hidden();
    Widget(this).Hidden();
}

bool HeroEquipmentPanel::IsShown() const { return panelRoot->IsActiveInHierarchy(); }

void HeroEquipmentPanel::OnCloseClicked() {
    Hide();
    if (HeroDetailPanel* detail = HeroDetailPanel::Instance()) detail->ShowOrRefresh();
}

// The array order must match the numeric order of GearSlot, because the slot's value is the index;
// values outside it give null.
Ref<EquipmentSlotUI> HeroEquipmentPanel::SlotWidget(GearSlot slot) const {
    const Ref<EquipmentSlotUI> widgets[] = {weaponSlot, helmetSlot, chestSlot, glovesSlot, bootsSlot, accessorySlot};
    const int index = static_cast<int>(slot);
    return index >= 0 && index < Count(widgets) ? widgets[index] : nullptr;
}

const OwnedGearData* HeroEquipmentPanel::GetCurrentlyEquippedGear(GearSlot slot) const {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    return profile && _currentHero.data ? GearList::WornIn(*profile, _currentHero.data->name, slot) : nullptr;
}

// Does nothing without a hero or profile. The Update methods rely on this check and dereference
// the hero data untested.
void HeroEquipmentPanel::Refresh() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!_currentHero.data || !profile) return;
    UpdateHeader();
    for (const GearSlot slot : kGearSlots) {
        const Ref<EquipmentSlotUI> widget = SlotWidget(slot);
        if (!widget) continue;
        widget->SetGear(slot, GetCurrentlyEquippedGear(slot));
        // With no slot selected the optional is unequal to every slot, so no widget is
        // highlighted.
        widget->SetSelected(slot == _selectedSlot);
    }
    UpdateStats(*profile);
    UpdateInventoryList(*profile);
}

void HeroEquipmentPanel::UpdateHeader() {
    const HeroData& hero = *_currentHero.data;
    heroNameText->SetText(hero.heroName);
    heroPortrait->SetSprite(hero.portrait);
    classIcon->SetSprite(HeroCombatPresentation::GetRoleIcon(HeroCombatPresentation::GetRoleIconKind(hero.heroClass)));
    levelText->SetText(std::to_string(_currentHero.level));
    const float fraction = _currentHero.XPFraction();
    levelSlider->SetValue(Clamp01(fraction));
    levelSliderText->SetText(Percent(fraction));
}

void HeroEquipmentPanel::UpdateStats(const PlayerProfile& profile) {
    const HeroData& hero = *_currentHero.data;
    const int level = _currentHero.level;
    const int stars = std::max(_currentHero.stars, 1);
    const auto gear = GearUpgradeManager::GetEquippedPercentBonuses(profile, hero.name);
    const auto talents = HeroTalentSystem::GetStatBonusesBasisPoints(profile, hero.name);
    hpStatText->SetText(StatLine(hero.GetHP(level, stars), gear.hpPct, talents.hp));
    atkStatText->SetText(StatLine(hero.GetAttack(level, stars), gear.atkPct, talents.attack));
    defStatText->SetText(StatLine(hero.GetDefense(level, stars), gear.defPct, talents.defense));
    spdStatText->SetText(StatLine(hero.GetSpeed(level, stars), gear.spdPct, talents.speed));
    powerText->SetText(Grouped(PowerModel::ComputeHeroCP(_currentHero, &profile)));
}

void HeroEquipmentPanel::UpdateInventoryList(const PlayerProfile& profile) {
    // Forgotten before the tiles are destroyed, so the next selection does not try to unmark a
    // dead one.
    _selectedInventoryItem = nullptr;
    inventoryContent->DestroyChildren();
    inventoryContent.Position({});
    if (!_selectedSlot) {
        inventoryHeaderText->SetText("Tap a slot to view available gear");
        return;
    }
    const std::string& heroId = _currentHero.data->name;
    const std::vector<GearRow> rows = GearList::Rows(profile, heroId, *_selectedSlot);
    Log::Info("[HeroEquipPanel] Listing {} pieces for {} of {}", rows.size(), *_selectedSlot, heroId);
    inventoryHeaderText->SetText(ListHeader(*_selectedSlot, rows));
    for (const GearRow& row : rows) {
        inventoryContent.AddTemplate(inventoryItemPrefab)
            .Named("Tile_" + row.gear.instanceId)
            .With<InventoryItemUI>()
            .SetupGear(row.gear, heroId, row.isEquippedHere, row.equippedByOther, row.powerDiff, this);
    }
}

// The order of the checks matters: a pending change blocks the tap, the weapon leaves for the
// upgrade scene, and a worn piece opens the popup if one is assigned. Only then does the selection
// change, so _selectedSlot never holds Weapon.
void HeroEquipmentPanel::OnSlotClicked(GearSlot slot) {
    Log::Info("[HeroEquipPanel] Slot {} clicked", slot);
    if (RefuseWhileInFlight()) return;
    if (slot == GearSlot::Weapon) return SceneLoader::GoToUpgrade();
    if (const OwnedGearData* worn = GetCurrentlyEquippedGear(slot); worn && gearUpgradePopup) {
        return OpenUpgradePopup(*worn);
    }
    // A second tap on the same slot clears the selection; a tap on a different one moves it there.
    _selectedSlot = _selectedSlot == slot ? std::nullopt : std::optional(slot);
    Refresh();
}

void HeroEquipmentPanel::OpenUpgradePopup(const OwnedGearData& gear) {
    GearUpgradePopup* popup = gearUpgradePopup ? gearUpgradePopup.Get() : GearUpgradePopup::Instance();
    popup->Show(gear, [this] { Refresh(); });
}

// The old tile is unmarked before the new one is marked; in the other order, tapping the same tile
// twice would leave it unmarked.
void HeroEquipmentPanel::OnInventoryItemSelected(InventoryItemUI& tile) {
    if (RefuseWhileInFlight()) return;
    if (_selectedInventoryItem) _selectedInventoryItem->SetSelected(false);
    _selectedInventoryItem = tile;
    tile.SetSelected(true);
}

void HeroEquipmentPanel::OnInventoryItemTapped(InventoryItemUI& tile) {
    const OwnedGearData* gear = tile.Gear();
    if (!gear || !_currentHero.data) return;
    Log::Info("[HeroEquipPanel] Tile {} tapped", gear->instanceId);
    OnInventoryItemSelected(tile);
    if (!GameServices::Player()) return;
    if (!gearComparisonTooltip) {
        Log::Warning("[HeroEquipmentPanel] gearComparisonTooltip not assigned in inspector");
        return;
    }
    GearComparisonTooltip::GearAction upgrade;
    if (GearUpgradePopup::Instance()) upgrade = [this](const OwnedGearData& piece) { OpenUpgradePopup(piece); };
    // The callback keeps its own copy of the hero's name, so a later equip goes to the hero the
    // tooltip was opened for, even if the panel has moved on.
    gearComparisonTooltip->Show(
        *gear, GetCurrentlyEquippedGear(gear->slot),
        [this, heroId = _currentHero.data->name](const OwnedGearData& piece) {
            OnEquipClicked(heroId, piece.instanceId);
        },
        upgrade);
}

void HeroEquipmentPanel::OnEquipClicked(const std::string& heroId, const std::string& instanceId) {
    RunChange({"EQUIPPING GEAR...", "Could not equip gear",
               [=](auto profile) { return GearUpgradeManager::EquipAsync(profile, heroId, instanceId); },
               AudioManager::PlayCoin});
}

void HeroEquipmentPanel::OnUnequipClicked(const std::string& heroId, GearSlot slot) {
    RunChange({"REMOVING GEAR...", "Could not unequip gear",
               [=](auto profile) { return GearUpgradeManager::UnequipAsync(profile, heroId, slot); },
               AudioManager::PlayButtonClick});
}

// Online, a request through RunChange makes the choice; offline, it is made and saved here.
// Without a backend neither is tried.
void HeroEquipmentPanel::OnAutoSelectClicked() {
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    if (RefuseWhileInFlight() || !_currentHero.data || !player) return;
    const std::string heroId = _currentHero.data->name;
    if (!GameServices::ActiveBackend()) {
        Toast::Show("Equipment service is not ready.", 3);
    } else if (GameServices::IsOnline()) {
        RunChange({"SELECTING BEST GEAR...", "Could not equip best gear",
                   [=](auto profile) { return GearUpgradeManager::EquipBestAsync(profile, heroId); },
                   AudioManager::PlayCoin, true});
    } else if (GearList::EquipBestLocal(*player, heroId) > 0) {
        // Reached only if a piece was equipped; otherwise there is no save, sound or redraw.
        GameServices::SavePlayer();
        AudioManager::PlayCoin();
        Refresh();
    }
}

void HeroEquipmentPanel::OnTrashClicked() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!_selectedSlot || _selectedSlot == GearSlot::Weapon || !_currentHero.data || !profile) return;
    const std::string& heroId = _currentHero.data->name;
    if (!profile->GetOrCreateEquipment(heroId).GetInstanceIdForSlot(*_selectedSlot).empty()) {
        OnUnequipClicked(heroId, *_selectedSlot);
    }
}

bool HeroEquipmentPanel::RefuseWhileInFlight() const {
    if (_equipmentActionInFlight) Toast::Show("Gear change is still being verified.", 1.8f);
    return _equipmentActionInFlight;
}

// Only these two buttons are disabled. Slots and tiles stay tappable and rely on
// RefuseWhileInFlight.
void HeroEquipmentPanel::SetActionInFlight(bool inFlight) {
    _equipmentActionInFlight = inFlight;
    autoSelectButton->SetInteractable(!inFlight);
    trashButton->SetInteractable(!inFlight);
}

// The change is taken by value so that its request and captured ids live in the coroutine frame
// across the await, after the caller's strings may be gone.
Task<> HeroEquipmentPanel::RunChange(GearChange change) {
    const AccountFence fence = AccountFence::Capture();
    // This exit comes before the guard below exists, so a refused second change cannot clear the
    // first one's flag.
    if (RefuseWhileInFlight() || !fence.profile) co_return;
    SetActionInFlight(true);
    inventoryHeaderText->SetText(change.pendingLabel);
    // Runs on success and refusal alike. The panel may have been destroyed during the await, hence
    // the IsAlive test. Refresh then replaces the pending label with the normal header.
    const ScopeExit done([this] {
        if (!IsAlive()) return;
        SetActionInFlight(false);
        Refresh();
    });

    // After this await the body uses only locals and static services, leaving the panel's members
    // to the guard above.
    const TrustedUpgradeResult result = co_await change.request(fence.profile);
    if (!result.success) {
        Toast::Show(OrElse(result.errorMessage, change.refusal));
        co_return;
    }
    // Saved here only when offline and while the captured account is still current, so a late
    // answer does not save for a different account.
    if (fence.IsCurrent() && GameServices::IsOffline()) co_await GameServices::SavePlayer();
    if (!change.silentUnlessEquipped || result.equippedCount >= 1) change.playSound();
}

}  // namespace qv
