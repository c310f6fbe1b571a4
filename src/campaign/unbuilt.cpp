// Neutral bodies of what these rules call in other folders. They are weak, so the real ones replace them.
#include "arena/pvp_context.h"
#include "battle/rules/battle_manager.h"
#include "battle/rules/battle_stage_authority.h"
#include "battle/rules/stage_reward_calculator.h"
#include "events/boss/boss_reward_calculator.h"
#include "raid/raid_context.h"

namespace qv {

using Stage = StageRewardCalculator;

// Hands the speed back unscaled: 100 stays 100. The parameter types here must match the
// declaration, since a definition elsewhere takes over only under the same linker symbol.
[[gnu::weak]] float BattleManager::GetMeterTickFromSpeed(float speed) { return speed; }
// Answers -1 without reading either pointer, so null is accepted for both.
[[gnu::weak]] int BattleStageAuthority::ResolveDungeonWeek(const PlayerProfile*, const IBackendService*) { return -1; }
[[gnu::weak]] std::string BossRewardCalculator::GetRelicShardDisplayName(ItemCategory) { return {}; }
// With this and the raid check below both false, callers take their path for neither a match nor a
// raid.
[[gnu::weak]] bool PvPContext::IsActiveMatch() { return false; }
[[gnu::weak]] bool RaidContext::IsActive() { return false; }
// Empty braces value-initialise the result, so a preview or a set of drops carries just its own
// member defaults.
[[gnu::weak]] Stage::StageRewardPreview Stage::Compute(int, int, const StageData*) { return {}; }
[[gnu::weak]] Stage::StageRewardPreview Stage::ComputeForChapter(const ChapterData*, int, const StageData*) {
    return {};
}
[[gnu::weak]] Stage::MaterialDrops Stage::ComputeHardMaterialDrops(int, int) { return {}; }
[[gnu::weak]] Stage::MaterialDrops Stage::ComputeMaterialDrops(int, int, bool) { return {}; }
[[gnu::weak]] int Stage::ComputeRecommendedPower(int, int) { return 0; }
[[gnu::weak]] std::string Stage::FactionTokenDisplayName(std::string_view) { return {}; }
[[gnu::weak]] std::string Stage::FactionTokenKeyForChapter(int) { return {}; }
[[gnu::weak]] std::string Stage::PickShardRecipient(int) { return {}; }

}  // namespace qv
