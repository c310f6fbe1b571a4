// What ends a fight that neither side can win: late in it, hits gain a floor and heals shrink.
#include "base/math.h"
#include "battle/rules/fight/fight.h"
#include "core/power/arena_power_model_v2.h"

namespace qv {
namespace {

constexpr int kBasisPoints = 10000;

struct Pressure {
    int startAction;
    int stepActions;
    int maxStacks;
    int damageFloorPercentPerStack;
    int healReductionBpPerStack;

    // The first stack comes with the start action itself. With a start of 10, a step of 5 and at
    // most 3 stacks, action 9 gives 0, 10 to 14 give 1, 15 gives 2, and 20 onwards stays at 3.
    int Stacks(int action) const {
        return action < startAction ? 0 : std::min(maxStacks, (action - startAction) / stepActions + 1);
    }

    // The floor replaces a weaker hit and is not added to it. It rounds up: 255 max HP at 2 stacks
    // of 3 percent is 15.3, so 16. The product is taken in 64 bits, and even without stacks a hit
    // deals at least 1.
    int Damage(int mitigatedDamage, int targetMaxHp, int action) const {
        const int64_t floor = (int64_t{targetMaxHp} * Stacks(action) * damageFloorPercentPerStack + 99) / 100;
        return std::max({1, mitigatedDamage, SaturateToInt(floor)});
    }

    // With 3 stacks of 1000 the factor is 7000, so a heal of 50 becomes 35. The factor stops at 0,
    // so many stacks cannot turn a heal into damage.
    int Healing(int amount, int action) const {
        const int factor = std::max(0, kBasisPoints - Stacks(action) * healReductionBpPerStack);
        return ArenaPowerModelV2::RoundRatio(int64_t{std::max(0, amount)} * factor, kBasisPoints);
    }
};

using M = Fight;
// The values are matched by position and are all ints, so a swapped pair would still compile; keep
// the order of the fields in Pressure.
constexpr Pressure kArena{M::ARENA_PRESSURE_START_ACTION, M::ARENA_PRESSURE_STEP_ACTIONS, M::ARENA_PRESSURE_MAX_STACKS,
                          M::ARENA_PRESSURE_DAMAGE_FLOOR_PERCENT_PER_STACK,
                          M::ARENA_PRESSURE_HEAL_REDUCTION_BP_PER_STACK};
constexpr Pressure kCampaign{M::CAMPAIGN_PRESSURE_START_ACTION, M::CAMPAIGN_PRESSURE_STEP_ACTIONS,
                             M::CAMPAIGN_PRESSURE_MAX_STACKS, M::CAMPAIGN_PRESSURE_DAMAGE_FLOOR_PERCENT_PER_STACK,
                             M::CAMPAIGN_PRESSURE_HEAL_REDUCTION_BP_PER_STACK};

}  // namespace

int Fight::ArenaPressureStacksAtAction(int action) { return kArena.Stacks(action); }

int Fight::ApplyArenaDirectDamagePressure(int mitigatedDamage, int targetMaxHp, int action) {
    return kArena.Damage(mitigatedDamage, targetMaxHp, action);
}

int Fight::ApplyArenaHealingPressure(int amount, int action) { return kArena.Healing(amount, action); }

int Fight::CampaignPressureStacksAtAction(int action) { return kCampaign.Stacks(action); }

int Fight::ApplyCampaignEnemyDirectDamagePressure(int mitigatedDamage, int targetMaxHp, int action) {
    return kCampaign.Damage(mitigatedDamage, targetMaxHp, action);
}

int Fight::ApplyCampaignPlayerHealingPressure(int amount, int action) { return kCampaign.Healing(amount, action); }

}  // namespace qv
