/*
 * Applies a hero upgrade, either levels or a star, to the profile ahead of the server and then
 * checks the server's answer against it. Project resets the recorded numbers, buys through
 * ProjectStar or ProjectLevels and builds the request, which ValidateAsync sends. The action text
 * picks the branch: "star_up" buys a star, "level_max" aims for as many levels as the gold allows,
 * and any other text aims for one level. The levels authorised at first also limit later
 * projections, unless AuthorizeLevel replaces them.
 */
#include <fmt/format.h>

#include "analytics/gameplay_events.h"
#include "backend/backend_service.h"
#include "base/math.h"
#include "base/random.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/rules/upgrade_purchases.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "economy/upgrade_transactions.h"
#include "progression/mission_tracker.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

constexpr int kMaxStars = 6;

// Tries the given name, then the hero's definition by id, then by the server's id. The bare id is
// the last resort, so a message still has something to show.
std::string ResolveHeroName(const std::string& heroId, std::string_view heroName) {
    if (!heroName.empty()) return std::string(heroName);
    const HeroData* hero = HeroDatabase::GetById(heroId);
    if (!hero) hero = HeroDatabase::ResolveServerHero(heroId);
    return hero && !hero->heroName.empty() ? hero->heroName : heroId;
}

}  // namespace

// The name is resolved from the member _heroId because the parameter has already been moved from.
// This needs _heroId to be declared before _heroName, as members are initialised in order of
// declaration.
HeroProgressionTransaction::HeroProgressionTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId,
                                                       std::string_view heroName, std::string action)
    : UpgradeTransaction(std::move(profile), 1),
      _heroId(std::move(heroId)),
      _heroName(ResolveHeroName(_heroId, heroName)),
      _action(std::move(action)) {}

bool HeroProgressionTransaction::Project() {
    ErrorMessage.clear();
    PlayerProfile& profile = *Profile();
    OwnedHeroData* hero = profile.FindOwnedHero(_heroId);
    if (!hero) return Refuse("Hero is not unlocked");
    // Old and new start out equal, so a star purchase reports no gained levels and a level
    // purchase no gained stars.
    PreviousLevel = NewLevel = Clamp(hero->level, 1, HeroData::kMaxLevel);
    _previousStars = _newStars = Clamp(hero->stars, 1, kMaxStars);
    GoldSpent = 0;
    _shardsSpent = 0;
    // Must be read before the purchase. TrackConfirmed runs later, when the balance may have
    // changed for other reasons too.
    _goldBefore = profile.gold;
    if (!(_action == "star_up" ? ProjectStar(*hero) : ProjectLevels(*hero))) return false;

    const bool star = _action == "star_up";
    // Each successful projection gets a new id, so an answer to an earlier one no longer matches.
    // Going from level 3 to 6 asks for 3 levels with target 6; a star sends 0 and -1 in those
    // fields.
    _heroRequest = {.schemaVersion = 3,
                    .requestId = Guid::New(),
                    .action = _action,
                    .heroId = _heroId,
                    .requestedLevels = star ? 0 : std::max(1, NewLevel - PreviousLevel),
                    .targetLevel = star ? -1 : NewLevel};
    return true;
}

// Records only shards and stars. Gold stays at the 0 set by Project, and MatchesHeroResult expects
// the same of the server.
bool HeroProgressionTransaction::ProjectStar(OwnedHeroData&) {
    const UpgradePurchases::Purchase purchase = UpgradePurchases::BuyHeroStar(*Profile(), _heroId, _heroName);
    if (!purchase.Bought()) return Refuse(purchase.errorMessage);
    _shardsSpent = purchase.shardsSpent;
    _newStars = purchase.newStars;
    return true;
}

bool HeroProgressionTransaction::ProjectLevels(OwnedHeroData&) {
    PlayerProfile& profile = *Profile();
    const int cap = Clamp(profile.playerLevel, 1, HeroData::kMaxLevel);
    // Fixes what was agreed to on the first projection that finds the hero below the cap. A later
    // one reuses it, so gold earned in between does not buy extra levels.
    if (!_intentCaptured && PreviousLevel < std::min(cap, HeroData::kMaxLevel)) {
        _authorizedHeroTarget = _action == "level_max"
                                    ? UpgradeQueueRules::AffordableHeroLevel(PreviousLevel, cap, profile.gold)
                                    : PreviousLevel + 1;
        _authorizedLevels = _authorizedHeroTarget - PreviousLevel;
        _intentCaptured = true;
    }
    // Both limits hold. If target 7 was authorised at level 3, that is 4 levels: from level 5 the
    // purchase stops at 7, and from level 2 it stops at 6.
    const UpgradePurchases::Purchase purchase = UpgradePurchases::BuyHeroLevels(
        profile, _heroId, std::min(_authorizedHeroTarget, PreviousLevel + _authorizedLevels));
    // Returns before the purchase's numbers are copied, so the level stays the current one and the
    // gold 0. Other refusals do copy them.
    if (purchase.errorCode == "level_cap") return Refuse(purchase.errorMessage);
    NewLevel = purchase.newLevel;
    GoldSpent = purchase.goldSpent;
    if (!purchase.Bought()) return Refuse(purchase.errorMessage);
    return true;
}

bool HeroProgressionTransaction::IsProjectionVisible() const {
    const OwnedHeroData* hero = Profile()->FindOwnedHero(_heroId);
    if (!hero) return false;
    // A later upgrade may have taken the hero further, so a higher level or star also counts as
    // visible.
    return _action == "star_up" ? hero->stars >= _newStars : hero->level >= NewLevel;
}

// The answer must be for this very request and agree on each number of its branch. Levels are not
// compared for a star, nor stars for levels, and a single gold piece of difference means no match.
bool HeroProgressionTransaction::MatchesHeroResult(const HeroProgressionResult& result) const {
    if (!result.success || result.requestId != _heroRequest.requestId || result.action != _action ||
        result.heroId != _heroId) {
        return false;
    }
    if (_action == "star_up") {
        return result.previousStars == _previousStars && result.newStars == _newStars &&
               result.shardsSpent == _shardsSpent && result.goldSpent == 0;
    }
    return result.previousLevel == PreviousLevel && result.newLevel == NewLevel &&
           result.levelsGained == NewLevel - PreviousLevel && result.goldSpent == GoldSpent;
}

Task<ValidationAttempt> HeroProgressionTransaction::ValidateAsync(std::shared_ptr<IBackendService> backend) {
    // Set before the suspension, so that code running while the answer is awaited already sees the
    // transaction as sent.
    HasBeenSent = true;
    const HeroProgressionResult result = co_await backend->RequestHeroProgression(_heroRequest);
    // A success that differs from the projection gives confirmedIntent false but still asks for a
    // reconcile, because the server has changed something. So does a terminal business error; any
    // other error asks for none.
    co_return ValidationAttempt{.confirmedIntent = MatchesHeroResult(result),
                                .needsCanonicalReconcile = result.success || IsTerminalBusinessError(result.errorCode),
                                .errorCode = result.errorCode,
                                .errorMessage = result.errorMessage,
                                .retryAfterMs = result.retryAfterMs,
                                .progressionRevision = result.progressionRevision,
                                .canonicalSnapshot = result.trustedProfile};
}

void HeroProgressionTransaction::TrackConfirmed() {
    if (_action == "star_up") {
        AnalyticsTracker::TrackHeroStarUp(_heroName, _previousStars, _newStars, _shardsSpent, "hero_detail");
        return;
    }
    // The mission gets one event per level: going from 3 to 6 sends three.
    for (int level = PreviousLevel; level < NewLevel; ++level) MissionTracker::OnEvent(MissionEvent::HeroLeveledUp, 1);
    AnalyticsTracker::TrackCurrency("gold_spent", "gold", GoldSpent, _goldBefore, _goldBefore - GoldSpent,
                                    _action == "level_max" ? "hero_level_max" : "hero_level", _heroId, "hero_level");
}

// For a star the two level fields hold star counts, so a reader has to look at the action first.
std::optional<DurableUpgradeIntent> HeroProgressionTransaction::DurableIntent() const {
    const bool star = _action == "star_up";
    return DurableUpgradeIntent{.requestId = _heroRequest.requestId,
                                .action = _action,
                                .heroId = _heroId,
                                .previousLevel = star ? _previousStars : PreviousLevel,
                                .targetLevel = star ? _newStars : NewLevel};
}

std::string HeroProgressionTransaction::Subject() const {
    if (_action == "star_up") return fmt::format("{}'s next star", _heroName);
    return fmt::format("{} Lv.{}", _heroName, NewLevel);
}

// Replaces the choice that ProjectLevels would make itself, so it has to be called before Project
// to take effect there. For a hero at level 5, target 8 stores 8 and 3 levels. A hero that is not
// owned counts as level 1.
void HeroProgressionTransaction::AuthorizeLevel(int targetLevel) {
    const OwnedHeroData* hero = Profile()->FindOwnedHero(_heroId);
    const int level = hero ? Clamp(hero->level, 1, HeroData::kMaxLevel) : 1;
    _authorizedHeroTarget = targetLevel;
    _authorizedLevels = targetLevel - level;
    _intentCaptured = true;
}

// Built from the projection alone, without the server's answer. It reports success
// unconditionally, so it is meaningful only after Project has returned true.
HeroProgressionResult HeroProgressionTransaction::ImmediateResult() const {
    return {.success = true,
            .requestId = _heroRequest.requestId,
            .action = _action,
            .heroId = _heroId,
            .heroName = _heroName,
            .previousLevel = PreviousLevel,
            .newLevel = NewLevel,
            .levelsGained = std::max(0, NewLevel - PreviousLevel),
            .previousStars = _previousStars,
            .newStars = _newStars,
            .goldSpent = GoldSpent,
            .shardsSpent = _shardsSpent};
}

}  // namespace qv::OptimisticUpgradeCoordinator
