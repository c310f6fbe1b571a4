// The page's three ways to grow a hero: one level, as many levels as the gold buys, and a star.
#include <algorithm>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "heroes/detail/hero_stage.h"
#include "heroes/hero_collection_screen.h"
#include "heroes/hero_detail_panel.h"
#include "offers/store_pack_presentation_state.h"
#include "progression/mission_tracker.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using OptimisticUpgradeCoordinator::GetHeroLevelGoldCost;

struct LevelPurchase {
    int levels = 0;
    int64_t gold = 0;
};

// A hero cannot pass the player's own level. Without a profile the cap is 1, so the buttons show
// the hero as capped.
int GetHeroLevelCap(const PlayerProfile* profile) {
    return profile ? Clamp(profile->playerLevel, 1, HeroData::kMaxLevel) : 1;
}

// Walks up level by level until the cap, the limit or the gold stops it. If the next levels cost
// 100, 120 and 150, then 250 gold buys two for 220, as the third would bring the total to 370.
LevelPurchase AffordableLevels(const PlayerProfile& profile, int fromLevel, int mostLevels) {
    LevelPurchase purchase;
    for (int level = fromLevel; level < GetHeroLevelCap(&profile) && purchase.levels < mostLevels; ++level) {
        const int cost = GetHeroLevelGoldCost(level);
        // Tested before the cost is added, so the total stays within the gold that LevelUpOnDevice
        // later subtracts it from.
        if (purchase.gold + cost > profile.gold) break;
        purchase.gold += cost;
        ++purchase.levels;
    }
    return purchase;
}

bool IsUpgradeServiceReady() {
    if (GameServices::ActiveBackend()) return true;
    Toast::Show("Hero upgrade service is not ready.", 3);
    return false;
}

// A live action wears its own face; one that cannot act is gray and a tap on it tells `why`.
void SetAction(const Widget& button, const std::string& label, bool enabled, const char* face, std::string why) {
    LockedButton::Set(button, !enabled, face, std::move(why));
    button.SetText(label);
}

// What a tap on a level button that cannot act tells, in the words of the upgrade's own refusals.
std::string LevelLockedReason(int level, int cap) {
    // The order matters: a hero at the maximum level is also at or above the cap, and must be told
    // the final reason rather than the temporary one.
    if (level >= HeroData::kMaxLevel) return "Already at max level";
    return level >= cap ? "Hero has reached the current level cap" : LockedButton::kNotEnoughGold;
}

std::string TwoLines(const char* title, const std::string& detail) {
    return fmt::format("{}\n<size=20>{}</size>", title, detail);
}

}  // namespace

void HeroDetailPanel::UpdateStars() {
    for (int i = 0; i < _starsContainer->ChildCount(); ++i)
        Widget(_starsContainer->Child(i)).Icon(i < std::max(1, _currentHero.stars) ? "icon/star" : "icon/star_empty");
}

void HeroDetailPanel::UpdateStarUpUI() {
    if (_currentHero.stars >= HeroData::MAX_STARS) {
        _shardCountText.SetText("<color=#FFD060>MAX STARS</color>");
        // Leaves before the price lookup, since there is no next star to buy.
        return SetAction(_starUpButton, "MAX", false, "", "Already at max stars");
    }
    const auto profile = GameServices::Player();
    const int owned = profile ? profile->GetShardCount(_currentHero.data->heroName) : 0;
    const int cost = HeroData::GetStarUpgradeCost(_currentHero.stars);
    // With 30 shards and a cost of 50 the button is gray and reads "NEED 20 MORE". Without a
    // profile the count is 0, and the shortage is shown but not reported to the store.
    const bool isShort = owned < cost;
    if (isShort && profile)
        StorePackPresentationState::NoteBlockedStarUp(*profile, *_currentHero.data, owned, cost, "hero_detail");
    _shardCountText.SetText(
        fmt::format("<color={}>{} / {}</color> shards", isShort ? "#B0B0B0" : "#5AE05A", owned, cost));
    SetAction(_starUpButton, isShort ? fmt::format("NEED {} MORE", cost - owned) : "STAR UP", !isShort,
              "ui/button_purple", isShort ? fmt::format("Need {} more shards", cost - owned) : "");
}

void HeroDetailPanel::UpdateLevelUpButtons() {
    const auto profile = GameServices::Player();
    const int level = _currentHero.level;
    // The limit is set to the maximum level so that only gold and the cap decide the count.
    const int affordable = profile ? AffordableLevels(*profile, level, HeroData::kMaxLevel).levels : 0;
    const bool capped = level >= GetHeroLevelCap(profile.get());

    // The labels have three cases: the hero can still grow, the player's level holds it back, or
    // it is at the maximum, where this text stays. A level 12 hero of a level 12 player reads
    // "NEEDS PLAYER LV 13".
    std::string one = "MAX LEVEL";
    std::string most = one;
    if (!capped) {
        one = TwoLines("LEVEL UP", fmt::format("{} GOLD", Grouped(GetHeroLevelGoldCost(level))));
        most = TwoLines("MAX UP", affordable > 0 ? fmt::format("+{} Lv", affordable) : "+0");
    } else if (level < HeroData::kMaxLevel) {
        const std::string needs = fmt::format("NEEDS PLAYER LV {}", level + 1);
        one = TwoLines("LEVEL UP", needs);
        most = TwoLines("MAX UP", needs);
    }
    // One reason serves both buttons, because each can act exactly when at least one level is
    // affordable.
    const std::string why = affordable > 0 ? "" : LevelLockedReason(level, GetHeroLevelCap(profile.get()));
    SetAction(_levelUpButton, one, affordable > 0, "ui/button_green", why);
    SetAction(_levelUpMaxButton, most, affordable > 0, "ui/button_orange", why);
    // The hint appears only when gold is what is missing, not when the cap is.
    _statsColumn.Find("GoldHint").Active(!capped && affordable == 0);
}

void HeroDetailPanel::OnLevelUp() { LevelUp("level_up", 1); }

void HeroDetailPanel::OnLevelUpMax() { LevelUp("level_max", HeroData::kMaxLevel); }

void HeroDetailPanel::LevelUp(const std::string& action, int mostLevels) {
    if (!_currentHero.data || !GameServices::Player() || !IsUpgradeServiceReady()) return;
    // Offline, mostLevels limits the purchase; online, only the action name says how much to buy.
    // The sound and the redraw follow only if the chosen path reports success.
    if (!(GameServices::IsOffline() ? LevelUpOnDevice(action, mostLevels) : RequestTrustedHeroProgression(action)))
        return;
    AudioManager::PlayLevelUp();
    ShowProgress();
}

bool HeroDetailPanel::LevelUpOnDevice(const std::string& action, int mostLevels) {
    PlayerProfile& profile = *GameServices::Player();
    // Worked out again from the current profile, so the purchase does not depend on what the
    // button's label last said.
    const LevelPurchase purchase = AffordableLevels(profile, _currentHero.level, mostLevels);
    if (purchase.levels == 0) return false;

    const std::string& heroId = _currentHero.data->name;
    // The page can show a hero the profile has no record of. The record must exist before the
    // level is written, because the lookup below is dereferenced without a check.
    if (!profile.FindOwnedHero(heroId)) {
        profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        StarterGearGranter::GrantStarterGearAndRelic(profile, heroId);
    }
    profile.gold -= purchase.gold;
    _currentHero.level += purchase.levels;
    profile.FindOwnedHero(heroId)->level = _currentHero.level;
    // One event per level, so a purchase of five levels counts as five toward missions.
    for (int i = 0; i < purchase.levels; ++i) MissionTracker::OnEvent(MissionEvent::HeroLeveledUp, 1);
    LocalLimitedProgressEventState::RecordAscensionUpgrade(profile, action, purchase.gold, purchase.levels);
    // Saved last, so one save holds the gold, the level and the recorded event progress.
    GameServices::SavePlayer();
    return true;
}

// Asks the coordinator for the upgrade and copies the level and stars it returns into the page's
// hero. A refusal is shown here as a toast, so callers only need to stop on false.
bool HeroDetailPanel::RequestTrustedHeroProgression(const std::string& action) {
    const auto profile = GameServices::Player();
    const HeroData* hero = _currentHero.data;
    if (!hero || !profile) return false;
    const HeroProgressionResult result =
        OptimisticUpgradeCoordinator::QueueHeroProgression(*profile, hero->name, hero->heroName, action);
    if (!result.success) {
        Toast::Show(OrElse(result.errorMessage, "Cannot upgrade hero."), 3);
        return false;
    }
    _currentHero.level = std::max(1, result.newLevel);
    _currentHero.stars = std::max(1, result.newStars);
    return true;
}

void HeroDetailPanel::OnStarUpClicked() {
    if (!IsUpgradeServiceReady()) return;
    if (GameServices::IsOffline()) {
        // The offline path calls ShowStarGained itself, so it must not be called again here.
        TryStarUpCurrentHero();
    } else if (RequestTrustedHeroProgression("star_up")) {
        ShowStarGained();
    }
}

bool HeroDetailPanel::CanStarUpCurrentHero() const {
    const auto profile = GameServices::Player();
    const int cost = HeroData::GetStarUpgradeCost(_currentHero.stars);
    // A price of 0 or less counts as no star for sale; without that test any shard count would
    // pass.
    return _currentHero.data && profile && cost > 0 && profile->GetShardCount(_currentHero.data->heroName) >= cost;
}

bool HeroDetailPanel::TryStarUpCurrentHero() {
    // The first test also rules out a missing hero or profile, which makes the dereferences after
    // it valid.
    if (!CanStarUpCurrentHero() || !GameServices::Player()->TryStarUpHero(_currentHero.data->heroName)) return false;
    ++_currentHero.stars;
    GameServices::SavePlayer();
    ShowStarGained();
    return true;
}

// Call it after _currentHero.stars has been raised, since the toast prints that number.
void HeroDetailPanel::ShowStarGained() {
    AudioManager::PlayVictory();
    Toast::Show(fmt::format("{} reached {} stars!", _currentHero.data->heroName, _currentHero.stars));
    ShowProgress();
}

void HeroDetailPanel::ShowProgress() {
    _stage->Celebrate();
    Refresh();
    // The collection screen is found even while inactive, so its list picks up the new level or
    // star too.
    if (auto* collection = Scenes::FindComponent<HeroCollectionScreen>(Inactive::Include)) collection->RefreshGrid();
}

}  // namespace qv
