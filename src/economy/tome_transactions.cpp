/*
 * Carries skill and leader upgrades paid in tomes from the purchase shown at once to the server's
 * confirmation. TomeTransaction holds the shared course: Project buys on the profile and builds
 * the request, TryAbsorb folds a following upgrade into one not yet sent, and IsExactConfirmation
 * compares the answer with what was charged. The two subclasses supply the level, the purchase,
 * the fallback tome, the request and the subject. The levels and costs noted by Project feed the
 * later steps, so it has to run first.
 */
#include <fmt/format.h>

#include "analytics/balance_telemetry.h"
#include "analytics/gameplay_events.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/skill_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/skill_upgrade_manager.h"
#include "economy/upgrade_transactions.h"

namespace qv::OptimisticUpgradeCoordinator {

TomeTransaction::TomeTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, int intentLevels)
    : UpgradeTransaction(std::move(profile), intentLevels), _heroId(std::move(heroId)) {}

bool TomeTransaction::Project() {
    ErrorMessage.clear();
    const int level = Level();
    const int target = ResolveAuthorizedTarget(level, TomePrices::kMaxLevel);
    // The tome must be settled before buying, since it decides what is charged. The subclass's
    // fallback is passed along with the hero for this.
    _tome = ResolveCanonicalTome(_heroId, FallbackTome());
    _tomeKey = ToString(_tome);
    const UpgradePurchases::Purchase purchase = Buy(_tome, target);
    // The figures are copied before the outcome is tested, so a refused purchase also replaces
    // those of an earlier projection.
    PreviousLevel = purchase.previousLevel;
    NewLevel = purchase.newLevel;
    TomesSpent = purchase.tomesSpent;
    GoldSpent = purchase.goldSpent;
    if (!purchase.Bought()) return Refuse(purchase.errorMessage);
    // Built only after a successful purchase. TryAbsorb declines any transaction whose request id
    // is still empty.
    BuildOwnRequest();
    return true;
}

// Merges two steps that meet: 3 to 4 followed by 4 to 6 becomes 3 to 6, with both costs added and
// 3 levels requested. Both purchases have already been made on the same profile, so only the
// bookkeeping changes here. A gap or overlap between the levels prevents the merge, and so does
// either one having been sent, as a request on its way can no longer be widened.
bool TomeTransaction::TryAbsorb(UpgradeTransaction& next) {
    auto* other = dynamic_cast<TomeTransaction*>(&next);
    // The exact type is compared before SameSubject is called, because the overrides cast without
    // checking.
    if (!other || typeid(*other) != typeid(*this) || HasBeenSent || other->HasBeenSent || Request.requestId.empty() ||
        other->Request.requestId.empty() || other->Profile() != Profile() || !SameSubject(*other) ||
        other->PreviousLevel != NewLevel) {
        return false;
    }
    NewLevel = other->NewLevel;
    GoldSpent += other->GoldSpent;
    TomesSpent += other->TomesSpent;
    // Raises the authorized target along with the level, so that the absorbed levels are covered
    // by it too.
    ExtendAuthorizedTarget(NewLevel);
    // PreviousLevel is still the first step's start, so this counts the levels of both steps.
    Request.requestedLevels = NewLevel - PreviousLevel;
    Request.targetLevel = NewLevel;
    return true;
}

// The costs must agree as well as the common fields. An answer with the right level but a
// different price is not exact.
bool TomeTransaction::IsExactConfirmation(const TrustedUpgradeResult& result) const {
    return MatchesCommon(result) && result.tomesSpent == TomesSpent && result.goldSpent == GoldSpent;
}

// No tome is reserved before Project has settled the key.
std::vector<std::string> TomeTransaction::ReservedItemKeys() const {
    if (_tomeKey.empty()) return {};
    return {_tomeKey};
}

int TomeTransaction::GetReservedItem(std::string_view itemKey) const {
    // Any key other than this transaction's tome gets 0. The test for an empty key keeps an unset
    // tome key from matching one.
    return !itemKey.empty() && itemKey == _tomeKey ? std::max(0, TomesSpent) : 0;
}

SkillTransaction::SkillTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                                   ItemCategory fallbackTome, int intentLevels)
    : TomeTransaction(std::move(profile), std::move(heroId), intentLevels),
      _skillIndex(skillIndex),
      _fallbackTome(fallbackTome) {}

int SkillTransaction::Level() const { return Profile()->GetSkillLevel(_heroId, _skillIndex); }
UpgradePurchases::Purchase SkillTransaction::Buy(ItemCategory tome, int targetLevel) {
    return UpgradePurchases::BuySkillLevels(*Profile(), _heroId, _skillIndex, tome, targetLevel);
}
void SkillTransaction::BuildOwnRequest() { BuildRequest("skill_upgrade", _heroId, _skillIndex, {}); }

// The cast relies on TryAbsorb having compared the types. The tome key has to agree because a
// merged transaction keeps a single tome count under a single key.
bool SkillTransaction::SameSubject(const TomeTransaction& other) const {
    const auto& skill = static_cast<const SkillTransaction&>(other);
    return skill._heroId == _heroId && skill._skillIndex == _skillIndex && skill._tomeKey == _tomeKey;
}

void SkillTransaction::TrackConfirmed() {
    const PlayerProfile& profile = *Profile();
    AnalyticsTracker::TrackSkillUpgrade(_heroId, _skillIndex, PreviousLevel, NewLevel, _tome, TomesSpent, GoldSpent);
    BalanceTelemetry::RecordSpend("skill", ToString(_tome), TomesSpent, GoldSpent);
    // A free upgrade sends no currency event, though the two records above are still made.
    if (GoldSpent > 0) {
        AnalyticsTracker::TrackCurrency("gold_spent", "gold", GoldSpent, profile.gold + GoldSpent, profile.gold,
                                        "skill_upgrade", _heroId, "skill");
    }
}

// Keeps the fallback tome instead of the resolved one, which Project works out again from the
// hero. After an absorb, the target is the merged level.
std::optional<DurableUpgradeIntent> SkillTransaction::DurableIntent() const {
    return DurableUpgradeIntent{.requestId = Request.requestId,
                                .action = Request.action,
                                .heroId = _heroId,
                                .skillIndex = _skillIndex,
                                .fallback = static_cast<int>(_fallbackTome),
                                .previousLevel = PreviousLevel,
                                .targetLevel = NewLevel};
}

std::string SkillTransaction::Subject() const {
    const HeroData* hero = HeroDatabase::GetById(_heroId);
    // An unknown hero or an index outside the hero's skills falls back to plain words: hero id
    // "h1" at level 5 reads "h1's skill Lv.5".
    const SkillData* skill = hero && _skillIndex >= 0 && _skillIndex < static_cast<int>(hero->skills.size())
                                 ? hero->skills[_skillIndex]
                                 : nullptr;
    return fmt::format("{}'s {} Lv.{}", hero ? hero->heroName : _heroId, skill ? skill->skillName : "skill", NewLevel);
}

LeaderTransaction::LeaderTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, Rarity fallbackRarity,
                                     int intentLevels)
    : TomeTransaction(std::move(profile), std::move(heroId), intentLevels), _fallbackRarity(fallbackRarity) {}

int LeaderTransaction::Level() const { return Profile()->GetLeaderAbilityLevel(_heroId); }
UpgradePurchases::Purchase LeaderTransaction::Buy(ItemCategory tome, int targetLevel) {
    return UpgradePurchases::BuyLeaderLevels(*Profile(), _heroId, tome, targetLevel);
}
ItemCategory LeaderTransaction::FallbackTome() const { return SkillUpgradeManager::GetRequiredTome(_fallbackRarity); }
// A leader ability has no skill index. The -1 marks it as left out, and the answer's index is then
// not compared.
void LeaderTransaction::BuildOwnRequest() { BuildRequest("leader_upgrade", _heroId, -1, {}); }

bool LeaderTransaction::SameSubject(const TomeTransaction& other) const {
    const auto& leader = static_cast<const LeaderTransaction&>(other);
    return leader._heroId == _heroId && leader._tomeKey == _tomeKey;
}

// The balance before is the present gold plus the cost. Unlike a skill, a leader upgrade records
// no tome spending here.
void LeaderTransaction::TrackConfirmed() {
    const PlayerProfile& profile = *Profile();
    if (GoldSpent > 0) {
        AnalyticsTracker::TrackCurrency("gold_spent", "gold", GoldSpent, profile.gold + GoldSpent, profile.gold,
                                        "leader_upgrade", _heroId, "leader");
    }
}

std::optional<DurableUpgradeIntent> LeaderTransaction::DurableIntent() const {
    // The fallback number is a rarity here but a tome category for a skill, so it can only be read
    // together with the action. The skill index keeps its default.
    return DurableUpgradeIntent{.requestId = Request.requestId,
                                .action = Request.action,
                                .heroId = _heroId,
                                .fallback = static_cast<int>(_fallbackRarity),
                                .previousLevel = PreviousLevel,
                                .targetLevel = NewLevel};
}

std::string LeaderTransaction::Subject() const {
    const HeroData* hero = HeroDatabase::GetById(_heroId);
    return fmt::format("{}'s leader ability Lv.{}", hero ? hero->heroName : _heroId, NewLevel);
}

}  // namespace qv::OptimisticUpgradeCoordinator
