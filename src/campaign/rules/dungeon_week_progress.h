// A player's progress in the weekly dungeons: the clears and stars of the current rotation week only, kept on the
// profile under the dungeon chapters' plain stage ids ("10-4"). The device's store and the service both turn the week
// with it, so that a week's stars count the same on both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PlayerProfile;
struct StageStarRecord;

namespace DungeonWeekProgress {

bool IsDungeonStageId(std::string_view stageId);
// Drops every dungeon clear and star from the profile.
void Purge(PlayerProfile& profile);

std::vector<std::string> ClearedStages(const PlayerProfile& profile);
std::vector<StageStarRecord> StageStars(const PlayerProfile& profile);
// The stars of a dungeon chapter's ten stages, this week.
int EarnedStars(const PlayerProfile& profile, int chapterNumber);

// Makes `week` the profile's trusted week, dropping an earlier week's progress, and counts the week's stars into the
// trusted totals.
void EnterWeek(PlayerProfile& profile, int week);

}  // namespace DungeonWeekProgress
}  // namespace qv
