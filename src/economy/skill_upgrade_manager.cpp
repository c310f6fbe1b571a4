#include "economy/skill_upgrade_manager.h"

#include "analytics/analytics_tracker.h"
#include "analytics/balance_telemetry.h"
#include "app/game_services.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "tutorial/skill_onboarding.h"

namespace qv::SkillUpgradeManager {
namespace {

constexpr TomePrices kPrices{.goldPerStep = GOLD_COST_PER_STEP};
constexpr int kSkillsPerHero = 3;
constexpr std::string_view kPlainEffectLabel = "Effect";

std::string TomeRarityName(ItemCategory tomeType) {
    switch (tomeType) {
        case ItemCategory::SkillTomeRare: return "Rare";
        case ItemCategory::SkillTomeEpic: return "Epic";
        case ItemCategory::SkillTomeLegendary: return "Legendary";
        default: return "Uncommon";
    }
}

void Report(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tome,
            const UpgradeResult& result) {
    const int gold = result.goldSpent;
    LocalLimitedProgressEventState::RecordAscensionUpgrade(profile, "skill_upgrade", gold,
                                                           result.newLevel - result.previousLevel);
    BalanceTelemetry::RecordSpend("skill", ToString(tome), result.tomesSpent, gold);
    AnalyticsTracker::TrackSkillUpgrade(heroId, skillIndex, result.previousLevel, result.newLevel, tome,
                                        result.tomesSpent, gold);
    AnalyticsTracker::TrackCurrency("gold_spent", "gold", gold, profile.gold + gold, profile.gold, "skill_upgrade",
                                    heroId, "skill");
    SkillOnboarding::NotifyUpgradePerformed();
}

}  // namespace

int GetUpgradeCost(int currentLevel) { return kPrices.Step(currentLevel).tomeCost; }
int GetGoldCost(int currentLevel) { return kPrices.Step(currentLevel).goldCost; }
TomeCost GetAggregateCost(int fromLevel, int toLevel) { return kPrices.Between(fromLevel, toLevel); }

int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, int skillIndex,
                          ItemCategory tomeType) {
    if (heroId.empty() || skillIndex < 0 || skillIndex >= kSkillsPerHero) return 1;
    return kPrices.MaxAffordableLevel(profile, profile.GetSkillLevel(heroId, skillIndex), NormalizeTomeType(tomeType));
}

ItemCategory GetRequiredTome(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return ItemCategory::SkillTomeRare;
        case Rarity::Epic: return ItemCategory::SkillTomeEpic;
        case Rarity::Legendary: return ItemCategory::SkillTomeLegendary;
        default: return ItemCategory::SkillTomeUncommon;
    }
}

ItemCategory NormalizeTomeType(ItemCategory tomeType) {
    return tomeType == ItemCategory::SkillTomeCommon ? ItemCategory::SkillTomeUncommon : tomeType;
}

std::string GetTomeLabel(ItemCategory tomeType) { return ToUpper(TomeRarityName(tomeType)); }
std::string GetTomeItemName(ItemCategory tomeType) { return TomeRarityName(tomeType) + " Skill Tome"; }

float GetDamageMultiplier(int skillLevel) {
    constexpr std::array kByLevel{1.0f, 1.1f, 1.2f, 1.3f, 1.5f};
    return skillLevel >= 1 && skillLevel <= MAX_SKILL_LEVEL ? kByLevel[skillLevel - 1] : 1.0f;
}

float GetEffectMagnitude(float baseMagnitude, int skillLevel) {
    return baseMagnitude > 0 ? baseMagnitude * GetDamageMultiplier(skillLevel) : baseMagnitude;
}

bool HasScalableEffectMagnitude(StatusEffectType effect) { return GetEffectUpgradeLabel(effect) != kPlainEffectLabel; }

std::optional<EffectPercentUpgrade> TryGetEffectPercentUpgrade(StatusEffectType effect, float baseMagnitude,
                                                               int currentLevel) {
    if (currentLevel >= MAX_SKILL_LEVEL || baseMagnitude <= 0 || !HasScalableEffectMagnitude(effect))
        return std::nullopt;
    const auto percentAt = [&](int level) { return RoundToInt(GetEffectMagnitude(baseMagnitude, level) * 100); };
    const EffectPercentUpgrade upgrade{percentAt(currentLevel), percentAt(currentLevel + 1)};
    if (upgrade.nextPercent <= upgrade.currentPercent) return std::nullopt;
    return upgrade;
}

// The effects that have a label of their own are those that grow with the skill's level.
std::string GetEffectUpgradeLabel(StatusEffectType effect) {
    switch (effect) {
        case StatusEffectType::DefenseUp: return "Defense buff";
        case StatusEffectType::AttackUp: return "Attack buff";
        case StatusEffectType::SpeedUp: return "Speed buff";
        case StatusEffectType::HealOverTime: return "Regen";
        case StatusEffectType::Shield: return "Shield";
        case StatusEffectType::DefenseDown: return "Defense reduction";
        case StatusEffectType::AttackDown: return "Attack reduction";
        case StatusEffectType::Burn: return "Burn damage";
        case StatusEffectType::SpeedDown: return "Speed reduction";
        default: return std::string(kPlainEffectLabel);
    }
}

int GetCooldownReduction(int skillLevel, int baseCooldown) { return skillLevel > 3 && baseCooldown > 2 ? 1 : 0; }

Task<UpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                                    ItemCategory tomeType, std::optional<int> targetLevel) {
    const int level = profile ? profile->GetSkillLevel(heroId, skillIndex) : 1;
    if (const auto refusal = RefuseUnlessReady(profile.get(), level)) co_return *refusal;
    if (!GameServices::IsOffline()) {
        co_return OptimisticUpgradeCoordinator::QueueSkillUpgrade(*profile, heroId, skillIndex, tomeType,
                                                                  targetLevel.value_or(level + 1));
    }
    const UpgradeResult result = TryUpgradeLocal(*profile, heroId, skillIndex, tomeType, targetLevel);
    if (result.success) GameServices::SavePlayer();
    co_return result;
}

UpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType,
                              std::optional<int> targetLevel) {
    const int level = profile.GetSkillLevel(heroId, skillIndex);
    const ItemCategory tome = NormalizeTomeType(tomeType);
    const UpgradeResult result = kPrices.Pay(profile, level, targetLevel.value_or(level + 1), tome);
    if (!result.success) return result;
    profile.SetSkillLevel(heroId, skillIndex, result.newLevel);
    Report(profile, heroId, skillIndex, tome, result);
    return result;
}

UpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType) {
    if (!GameServices::IsOffline()) return UpgradeResult::ServerOnly();
    return TryUpgradeLocal(profile, heroId, skillIndex, tomeType);
}

}  // namespace qv::SkillUpgradeManager
