// Records every battle for those who tune the game: one line in a local log, whatever the consent, and a copy as an
// analytics event. It holds one battle at a time, and nothing reads its output back.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qv {

class BattleManager;
class BattleUnit;
struct OwnedHero;
struct SkillData;

namespace BalanceTelemetry {

inline constexpr const char* BalanceRevision = "combat-2026-09-02-v19";
inline constexpr const char* CampaignBalanceRevision = "campaign-2026-09-02-v16";
inline constexpr const char* DungeonBalanceRevision = "dungeon-2026-08-30-v14";
inline constexpr const char* BossBalanceRevision = "relic-boss-2026-08-30-v9";
inline constexpr int BalanceSchemaVersion = 11;

void SetEnabled(bool enabled);
// Writes a battle that is still open when the player leaves its scene or the game.
void InstallQuitHook();

void BattleStarted(const std::vector<OwnedHero>& heroes, BattleManager& manager);
void WaveSpawned(const std::vector<std::shared_ptr<BattleUnit>>& enemies);
void SetExpectedWaves(int waves);
void EndWithResult(std::string_view result);

void RecordSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic);
void RecordNamedCast(const BattleUnit& caster, std::string_view skillName);
void EndNamedAction(const BattleUnit& caster);
// With no skill name, the damage goes to the skill that the attacker is casting.
void RecordSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                              std::string_view skillName = {});
void RecordSupplementalHeal(const BattleUnit& target, int amount);
void NoteSpeedChanged(float speed);

// These two need no battle.
void RecordCombatStatGuard(std::string_view unitName, std::string_view field, std::string_view observed,
                           std::string_view applied);
void RecordSpend(std::string_view kind, std::string_view item, int amount, int64_t goldCost);

}  // namespace BalanceTelemetry
}  // namespace qv
