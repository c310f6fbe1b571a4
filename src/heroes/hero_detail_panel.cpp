/*
 * Keeps a copy of one hero and draws the detail page from it. Show takes the hero from a caller,
 * and SyncCurrentHeroFromProfile later copies level, experience and stars from the player's record
 * when the profile changes or the page is enabled. Refresh redraws the widgets from that copy, so
 * a change to _currentHero is not seen until it runs. Gear and talent bonuses are not kept but
 * read from the profile at each redraw.
 */
#include "heroes/hero_detail_panel.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "core/heroes/hero_talent_system.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "engine/ui/slider.h"
#include "gear/hero_equipment_panel.h"
#include "gear/skill_upgrade_panel.h"
#include "heroes/detail/hero_detail_guide.h"
#include "heroes/detail/hero_stage.h"
#include "heroes/detail/trait_badges.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/story/hero_backstory.h"
#include "tutorial/story/hero_backstory_popup.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

// Gear bonuses are fractions and talent bonuses are basis points, so the latter are divided by
// 10,000 before adding. Gear at 0.10 and a talent at 500 give 0.15.
GearUpgradeManager::PercentBonuses GearAndTalentBonuses(const PlayerProfile& profile, const HeroData& hero) {
    const auto gear = GearUpgradeManager::GetEquippedPercentBonuses(profile, hero.name);
    const auto talents = HeroTalentSystem::GetStatBonusesBasisPoints(profile, hero.name);
    return {gear.hpPct + talents.hp / 10'000.0f, gear.atkPct + talents.attack / 10'000.0f,
            gear.defPct + talents.defense / 10'000.0f, gear.spdPct + talents.speed / 10'000.0f};
}

void ShowStat(const Widget& text, int base, float bonusFraction) {
    // Rounded once and used for both numbers, so the total and the green part agree: a base of
    // 1200 at 0.15 shows 1380 with +180.
    const int bonus = RoundToInt(bonusFraction * static_cast<float>(base));
    text.SetText(HeroDetailPanel::FormatStat(base + bonus, bonus));
}

}  // namespace

QV_COMPONENT(HeroDetailPanel);

// Searches the scene at each call and includes inactive nodes, so a hidden page can still be
// opened. The result can be null.
HeroDetailPanel* HeroDetailPanel::Instance() { return Scenes::FindComponent<HeroDetailPanel>(Inactive::Include); }

std::string HeroDetailPanel::FormatStat(int total, int bonus) {
    if (bonus < 1) return Grouped(total);
    return fmt::format("{} <size=14><color=#5AE05A>(+{})</color></size>", Grouped(total), Grouped(bonus));
}

void HeroDetailPanel::OnCreate() { BuildTabButtons(); }

void HeroDetailPanel::OnEnable() {
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, [this] {
        // A hero without a record in the profile is not redrawn and keeps the values that Show was
        // given.
        if (SyncCurrentHeroFromProfile()) Refresh();
    });
    if (!_currentHero.data) return;
    SyncCurrentHeroFromProfile();
    Refresh();
    Widget(this).With<HeroDetailGuide>().MaybeShowFactionTalentTutorialTabPointer();
}

void HeroDetailPanel::OnDisable() { OptimisticUpgradeCoordinator::ProfileChanged().Unsubscribe(this); }

void HeroDetailPanel::Show(const OwnedHero& hero) {
    TutorialPopup::NotifyAction("hero_opened");
    if (!hero.data) return;
    GetNode().SetActive(true);
    // As the record is stored: a level or star count below 1 would price the next one at 0.
    _currentHero = hero;
    _currentHero.level = std::max(1, hero.level);
    _currentHero.currentXP = std::max(0, hero.currentXP);
    _currentHero.stars = std::max(1, hero.stars);
    FactionTalentOnboarding::NotifyTalentHeroOpened(hero.data->name);
    // Each newly shown hero starts on the stats tab. This has to be set before Refresh, which ends
    // by applying the active tab.
    _detailActiveTab = DetailTabStats;
    // A page with tabs has no room for it.
    _storyButton.Active(!_detailTabsRoot && HeroBackstory::LoadFor(hero.data->heroName));
    Refresh();
    // Raised once the new hero is in place, because listeners read it back through GetCurrentHero.
    _heroShown.Raise();
    Widget(this).With<HeroDetailGuide>().OfferTabPointers();
}

void HeroDetailPanel::Hide() { GetNode().SetActive(false); }

// Brings the page back for the hero it already holds; unlike Show, it keeps the active tab and
// does not raise the event.
void HeroDetailPanel::ShowOrRefresh() {
    if (!_currentHero.data) return;
    GetNode().SetActive(true);
    Refresh();
}

bool HeroDetailPanel::IsShown() const { return GetNode().IsActiveInHierarchy(); }

// Returns false and leaves the copy untouched when there is no profile, no hero or no record. The
// lower limits match those in Show.
bool HeroDetailPanel::SyncCurrentHeroFromProfile() {
    const auto profile = GameServices::Player();
    const OwnedHeroData* record =
        profile && _currentHero.data ? profile->FindOwnedHero(_currentHero.data->name) : nullptr;
    if (!record) return false;
    _currentHero.level = std::max(1, record->level);
    _currentHero.currentXP = std::max(0, record->xp);
    _currentHero.stars = std::max(1, record->stars);
    return true;
}

void HeroDetailPanel::Refresh() {
    // The update methods below dereference the hero's data without a check of their own and rely
    // on this one.
    if (!_currentHero.data) return;
    const HeroData& hero = *_currentHero.data;
    _stage->Present(hero);
    _nameText.SetText(hero.heroName);
    _classText.SetText(ToUpper(hero.heroClass));
    _roleIcon.Icon(HeroCombatPresentation::GetRoleIcon(HeroCombatPresentation::GetRoleIconKind(hero.heroClass)));
    TraitBadges::Build(_traitRow, hero, {.size = {188, 50}, .fontSize = 22});
    _levelText.SetText(std::to_string(_currentHero.level));
    UpdateExperienceBar();
    UpdateStatsAndPower();
    UpdateStars();
    UpdateStarUpUI();
    UpdateLevelUpButtons();
    ApplyDetailTabView();
}

void HeroDetailPanel::UpdateExperienceBar() {
    const float fraction = _currentHero.XPFraction();
    // The bar is held between 0 and 1, while the text prints the fraction as it is.
    _levelSlider->SetValue(Clamp01(fraction));
    _levelSliderText.SetText(Percent(fraction));
}

void HeroDetailPanel::UpdateStatsAndPower() {
    const HeroData& hero = *_currentHero.data;
    const int level = _currentHero.level;
    const int stars = std::max(1, _currentHero.stars);
    const int hp = hero.GetHP(level, stars);
    const int attack = hero.GetAttack(level, stars);
    const int defense = hero.GetDefense(level, stars);
    const int speed = hero.GetSpeed(level, stars);

    const auto profile = GameServices::Player();
    const auto bonuses = profile ? GearAndTalentBonuses(*profile, hero) : GearUpgradeManager::PercentBonuses{};
    ShowStat(_hpStat, hp, bonuses.hpPct);
    ShowStat(_attackStat, attack, bonuses.atkPct);
    ShowStat(_defenseStat, defense, bonuses.defPct);
    ShowStat(_speedStat, speed, bonuses.spdPct);
    // Without a profile, power is a plain weighted sum of the base stats: 1000 health, 200 attack,
    // 100 defense and 50 speed give 1000 + 800 + 200 + 50 = 2050.
    _powerText.SetText(Grouped(profile ? PowerModel::ComputeHeroCP(_currentHero, profile.get())
                                       : hp + 4 * attack + 2 * defense + speed));
}

void HeroDetailPanel::OnStory() { HeroBackstoryPopup::Show(_currentHero.data, _currentHero.level); }

void HeroDetailPanel::OpenGearPanel() {
    if (!_currentHero.data) return Log::Warning("[HeroDetailGearHelper] No current hero — cannot open gear panel");
    auto* equipment = Scenes::FindComponent<HeroEquipmentPanel>(Inactive::Include);
    if (!equipment) return Log::Warning("[HeroDetailGearHelper] HeroEquipmentPanel not found in scene");
    // Hidden only after the equipment panel has been found, so a failure above leaves the page
    // open.
    Hide();
    equipment->Show(_currentHero);
}

// Unlike the gear panel, this opens without hiding the page, and it does nothing when the panel or
// the hero is missing.
void HeroDetailPanel::OpenUpgradePanel() {
    auto* skills = Scenes::FindComponent<SkillUpgradePanel>(Inactive::Include);
    if (skills && _currentHero.data) skills->Show(_currentHero);
}

}  // namespace qv
