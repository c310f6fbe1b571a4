/*
 * Keeps a player's items, stage stars, reward claims, missions, battle pass, gear and ability
 * levels consistent as callers read and change them, and estimates the server's current time.
 * Records sit in plain vectors that are searched by id; a setter updates the match or appends a
 * record where one is needed. Inventory operations first turn the item name into its current key,
 * so stacks saved under old names still match. The two resets compare a stored day or season with
 * the current one, so repeated calls change nothing until those differ.
 */
#include "core/profile/player_profile.h"

#include <cmath>
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "campaign/campaign_difficulty_progression.h"
#include "core/profile/starter_gear_granter.h"

namespace qv {

namespace {

constexpr int kMaxStageStars = 3;

// The lookup makes a single pass, so the right side must hold a final key, never a name that also
// stands on the left. Common tomes have no key of their own here and count as uncommon ones.
constexpr std::pair<std::string_view, std::string_view> kLegacyItemNames[] = {
    {"Rare Skill Tome", "SkillTomeRare"},           {"Rare Tome", "SkillTomeRare"},
    {"Epic Skill Tome", "SkillTomeEpic"},           {"Epic Tome", "SkillTomeEpic"},
    {"Legendary Skill Tome", "SkillTomeLegendary"}, {"Legendary Tome", "SkillTomeLegendary"},
    {"Common Skill Tome", "SkillTomeUncommon"},     {"Common Tome", "SkillTomeUncommon"},
    {"Uncommon Skill Tome", "SkillTomeUncommon"},   {"Uncommon Tome", "SkillTomeUncommon"},
    {"SkillTomeCommon", "SkillTomeUncommon"},
};

// The key must already be normalized, since only the stack's side is converted here. With the key
// SkillTomeRare, a stack saved as "Rare Tome" matches.
bool Holds(const ItemStack& stack, const std::string& key) {
    return PlayerProfile::NormalizeInventoryItemKey(stack.itemTypeName) == key;
}

// Negative counts go as well as zeros, and for every item in the list, not just the one being
// changed.
void DropEmptyStacks(std::vector<ItemStack>& inventory) {
    std::erase_if(inventory, [](const ItemStack& stack) { return stack.count < 1; });
}

// Empty for a tier that has no milestones.
std::string ChapterKey(ContentDifficultyTier tier, int chapterNumber, int threshold) {
    if (tier == ContentDifficultyTier::Tier1) return PlayerProfile::GetChapterStarRewardKey(chapterNumber, threshold);
    return CampaignDifficultyProgression::GetChapterRewardClaimKey(tier, chapterNumber, threshold);
}

// The first record with that id, appended when there is none.
template <class Entry>
Entry& FindOrAdd(std::vector<Entry>& entries, std::string Entry::* idField, std::string_view id) {
    if (Entry* entry = FindBy(entries, idField, id)) return *entry;
    // The id is copied into the new record before the list can reallocate, so it may even be a
    // view into one of the entries. The returned reference lasts only until the list next grows.
    Entry added;
    added.*idField = id;
    return entries.emplace_back(std::move(added));
}

// The lambda captures the view, not its text, so it must be used while the characters of heroId
// are alive. Both callers pass it straight to FindIf.
auto IsSkill(std::string_view heroId, int skillIndex) {
    return [=](const HeroSkillLevel& entry) { return entry.heroId == heroId && entry.skillIndex == skillIndex; };
}

}  // namespace

std::string PlayerProfile::NormalizeInventoryItemKey(std::string_view itemTypeName) {
    std::string trimmed = Trim(itemTypeName);
    // A blank name has no key and comes back exactly as given, spaces included.
    if (trimmed.empty()) return std::string(itemTypeName);
    // Matching is exact, including case. A name outside the table passes through trimmed, so
    // normalizing a key a second time gives the same key.
    for (const auto& [legacyName, key] : kLegacyItemNames) {
        if (trimmed == legacyName) return std::string(key);
    }
    return trimmed;
}

int PlayerProfile::GetItemCount(std::string_view itemTypeName) const {
    const std::string key = NormalizeInventoryItemKey(itemTypeName);
    int total = 0;
    // One item may lie in several stacks, for instance under an old and a new name, so all matches
    // are summed. The sum stops at the integer limit instead of wrapping.
    for (const ItemStack& stack : inventory) {
        if (stack.count > 0 && Holds(stack, key)) total = SaturatingAdd(total, stack.count);
    }
    return total;
}

void PlayerProfile::AddItem(std::string_view itemTypeName, int count) {
    if (count < 1) return;
    const std::string key = NormalizeInventoryItemKey(itemTypeName);
    // Only the first matching stack grows, and writing the key back renames a stack that still had
    // an old name.
    if (ItemStack* stack = FindIf(inventory, [&](const ItemStack& held) { return Holds(held, key); })) {
        *stack = {key, SaturatingAdd(stack->count, count)};
    } else {
        inventory.push_back({key, count});
    }
}

void PlayerProfile::SetItemCount(std::string_view itemTypeName, int count) {
    const std::string key = NormalizeInventoryItemKey(itemTypeName);
    for (ItemStack& stack : inventory) {
        // The exchange gives the whole count to the first match and 0 to later ones, which merges
        // duplicates: with stacks of 3 and 4, setting 5 gives 5 and 0, and the 0 is dropped below.
        // After the loop the count is still positive only if nothing matched.
        if (Holds(stack, key)) stack = {key, std::exchange(count, 0)};
    }
    if (count > 0) inventory.push_back({key, count});
    DropEmptyStacks(inventory);
}

bool PlayerProfile::RemoveItem(std::string_view itemTypeName, int count) {
    if (count < 1) return true;
    const std::string key = NormalizeInventoryItemKey(itemTypeName);
    // The total is checked before a stack is touched, which is what makes the removal all or
    // nothing.
    if (GetItemCount(key) < count) return false;
    for (ItemStack& stack : inventory) {
        if (count == 0 || !Holds(stack, key)) continue;
        // A stack with a negative count gives nothing. Removing 5 from stacks of 3 and 4 takes 3,
        // then 2, and leaves one stack of 2.
        const int taken = Clamp(stack.count, 0, count);
        stack = {key, stack.count - taken};
        count -= taken;
    }
    DropEmptyStacks(inventory);
    return true;
}

bool PlayerProfile::IsStageCleared(std::string_view stageId) const { return Contains(clearedStages, stageId); }

int PlayerProfile::GetStarsForStage(std::string_view stageId) const {
    const StageStarRecord* record = FindBy(stageStars, &StageStarRecord::stageId, stageId);
    return record ? record->stars : 0;
}

void PlayerProfile::SetStarsForStage(std::string_view stageId, int stars) {
    if (IsBlank(stageId)) return;
    if (StageStarRecord* record = FindBy(stageStars, &StageStarRecord::stageId, stageId)) {
        record->stars = std::max(record->stars, stars);
    } else {
        stageStars.push_back({std::string(stageId), stars});
    }
}

void PlayerProfile::ApplyVerifiedStageProgress(std::string stageId, int stars) {
    if (stageId.empty()) return;
    AddUnique(clearedStages, stageId);
    // With 0 stars the stage still counts as cleared but gets no star record. A report of 5 is cut
    // to 3, and a later clear with 1 leaves the 3 in place.
    if (stars > 0) SetStarsForStage(stageId, std::min(kMaxStageStars, stars));
}

std::string PlayerProfile::GetChapterStarRewardKey(int chapterNumber, int threshold) {
    // Claims are stored as this text, so a changed format would make earlier claims look
    // unclaimed. Chapter 2 with threshold 10 gives 2:10.
    return fmt::format("{}:{}", chapterNumber, threshold);
}

bool PlayerProfile::IsChapterStarRewardClaimed(int chapterNumber, int threshold) const {
    return IsChapterStarRewardClaimed(ContentDifficultyTier::Tier1, chapterNumber, threshold);
}

bool PlayerProfile::IsChapterStarRewardClaimed(ContentDifficultyTier tier, int chapterNumber, int threshold) const {
    const std::string key = ChapterKey(tier, chapterNumber, threshold);
    // An empty key means the tier has no such milestone: it never reads as claimed, and marking it
    // stores nothing.
    return !key.empty() && Contains(claimedChapterStarRewards, key);
}

void PlayerProfile::MarkChapterStarRewardClaimed(int chapterNumber, int threshold) {
    MarkChapterStarRewardClaimed(ContentDifficultyTier::Tier1, chapterNumber, threshold);
}

void PlayerProfile::MarkChapterStarRewardClaimed(ContentDifficultyTier tier, int chapterNumber, int threshold) {
    const std::string key = ChapterKey(tier, chapterNumber, threshold);
    if (!key.empty()) AddUnique(claimedChapterStarRewards, key);
}

std::string PlayerProfile::GetBossStarRewardKey(std::string_view bossId, int threshold) {
    // Boss keys are shaped like chapter keys but live in their own list, so equal texts cannot
    // clash.
    return fmt::format("{}:{}", bossId, threshold);
}

bool PlayerProfile::IsBossStarRewardClaimed(std::string_view bossId, int threshold) const {
    return Contains(claimedBossStarRewards, GetBossStarRewardKey(bossId, threshold));
}

void PlayerProfile::MarkBossStarRewardClaimed(std::string_view bossId, int threshold) {
    AddUnique(claimedBossStarRewards, GetBossStarRewardKey(bossId, threshold));
}

int PlayerProfile::GetMissionProgress(std::string_view missionId) const {
    const MissionProgress* mission = FindBy(missionProgress, &MissionProgress::missionId, missionId);
    return mission && !missionId.empty() ? mission->progress : 0;
}

void PlayerProfile::SetMissionProgress(std::string_view missionId, int value) {
    FindOrAdd(missionProgress, &MissionProgress::missionId, missionId).progress = value;
}

bool PlayerProfile::IsMissionClaimed(std::string_view missionId) const {
    const MissionProgress* mission = FindBy(missionProgress, &MissionProgress::missionId, missionId);
    return mission && mission->claimed;
}

void PlayerProfile::MarkMissionClaimed(std::string_view missionId) {
    FindOrAdd(missionProgress, &MissionProgress::missionId, missionId).claimed = true;
}

bool PlayerProfile::ResetDailyMissionsIfNewDay(const std::vector<std::string>& dailyMissionIds) {
    const std::string today = Clock::UtcNow().DayKey();
    // Any difference triggers the reset, not just a later day, and so does the empty value of a
    // profile that was never reset.
    if (lastDailyResetUtc == today) return false;
    lastDailyResetUtc = today;
    dailyBundleClaimed = false;
    for (MissionProgress& mission : missionProgress) {
        // Building a new record from the id alone puts all its other fields back to their
        // defaults. Missions outside the given list keep their progress and claims.
        if (Contains(dailyMissionIds, mission.missionId)) mission = {.missionId = mission.missionId};
    }
    return true;
}

bool PlayerProfile::ResetBattlePassIfNewSeason(std::string_view seasonId) {
    if (battlePassSeasonId == seasonId) return false;
    battlePassSeasonId = seasonId;
    battlePassXp = 0;
    battlePassPremium = false;
    claimedFreeTiers.clear();
    claimedPremiumTiers.clear();
    return true;
}

bool PlayerProfile::IsFreeTierClaimed(int tier) const { return Contains(claimedFreeTiers, tier); }
bool PlayerProfile::IsPremiumTierClaimed(int tier) const { return Contains(claimedPremiumTiers, tier); }
void PlayerProfile::MarkFreeTierClaimed(int tier) { AddUnique(claimedFreeTiers, tier); }
void PlayerProfile::MarkPremiumTierClaimed(int tier) { AddUnique(claimedPremiumTiers, tier); }

OwnedGearData* PlayerProfile::GetGearByInstanceId(std::string_view instanceId) {
    // The const overload does the search. Casting const away is valid because this object itself
    // is not const.
    return const_cast<OwnedGearData*>(std::as_const(*this).GetGearByInstanceId(instanceId));
}

const OwnedGearData* PlayerProfile::GetGearByInstanceId(std::string_view instanceId) const {
    // An empty id is what UnequipSlot writes into a slot, so it must never find a piece.
    return instanceId.empty() ? nullptr : FindBy(ownedGear, &OwnedGearData::instanceId, instanceId);
}

const HeroEquipment* PlayerProfile::FindEquipment(std::string_view heroId) const {
    return FindBy(heroEquipment, &HeroEquipment::heroId, heroId);
}

HeroEquipment& PlayerProfile::GetOrCreateEquipment(std::string_view heroId) {
    return FindOrAdd(heroEquipment, &HeroEquipment::heroId, heroId);
}

void PlayerProfile::EquipGear(std::string_view heroId, std::string_view instanceId) {
    const OwnedGearData* piece = GetGearByInstanceId(instanceId);
    if (!piece) return;
    // The piece leaves its present wearer first, so that two heroes never share it. The pointer
    // leads into ownedGear, which does not move when an equipment record is appended below.
    StarterGearGranter::UnequipEverywhere(*this, piece->instanceId);
    GetOrCreateEquipment(heroId).SetInstanceIdForSlot(piece->slot, piece->instanceId);
}

void PlayerProfile::UnequipSlot(std::string_view heroId, GearSlot slot) {
    // A hero without an equipment record gets one here, with this slot empty.
    GetOrCreateEquipment(heroId).SetInstanceIdForSlot(slot, {});
}

int PlayerProfile::GetSkillLevel(std::string_view heroId, int skillIndex) const {
    const HeroSkillLevel* entry = FindIf(heroSkillLevels, IsSkill(heroId, skillIndex));
    return entry ? entry->skillLevel : 1;
}

void PlayerProfile::SetSkillLevel(std::string_view heroId, int skillIndex, int newLevel) {
    if (HeroSkillLevel* entry = FindIf(heroSkillLevels, IsSkill(heroId, skillIndex))) {
        entry->skillLevel = newLevel;
    } else {
        heroSkillLevels.push_back({std::string(heroId), skillIndex, newLevel});
    }
}

int PlayerProfile::GetLeaderAbilityLevel(std::string_view heroId) const {
    const HeroLeaderLevel* entry = FindBy(heroLeaderLevels, &HeroLeaderLevel::heroId, heroId);
    return entry ? entry->leaderLevel : 1;
}

void PlayerProfile::SetLeaderAbilityLevel(std::string_view heroId, int newLevel) {
    FindOrAdd(heroLeaderLevels, &HeroLeaderLevel::heroId, heroId).leaderLevel = newLevel;
}

void PlayerProfile::CaptureTrustedServerUtc(int64_t serverUtcMs) {
    // A zero or negative time is ignored, so an earlier sample stays in force.
    if (serverUtcMs <= 0) return;
    trustedServerUtcMs = serverUtcMs;
    // The two values form one sample and must be set together, as elapsed time is counted from
    // this reading.
    trustedClockSampleSeconds = Time::RealtimePrecise();
}

std::optional<DateTime> PlayerProfile::TryGetTrustedServerUtc() const {
    if (trustedServerUtcMs <= 0) return std::nullopt;
    const double elapsedMs = std::floor((Time::RealtimePrecise() - trustedClockSampleSeconds) * 1000);
    const auto roomMs = static_cast<double>(DateTime::Max().UnixMilliseconds() - trustedServerUtcMs);
    // A clock reading below the sample's is refused. The upper bound is tested while the value is
    // still a double, so that neither the cast nor the addition below can overflow.
    const bool plausible = elapsedMs >= 0 && elapsedMs <= roomMs;
    if (!plausible) return std::nullopt;
    // A server time of 1000000 ms sampled at 100.0 s and read at 102.5 s gives 1002500 ms.
    return DateTime::FromUnixMilliseconds(trustedServerUtcMs + static_cast<int64_t>(elapsedMs));
}

}  // namespace qv
