/*
 * Keeps one JSON record per player in the preferences, holding dungeon stars and clears with the
 * week they belong to, and moves them to and from the profile. Saving and restoring both begin by
 * comparing the stored week with ResolveWeek, and a mismatch purges the profile's dungeon progress
 * before the record is rewritten. A record of the right week is added to the profile stage by
 * stage. Merging the server's progress restores first, then adds, then writes the result back.
 */
#include "campaign/dungeon_progress_store.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/dungeon_week_progress.h"
#include "core/profile/player_profile.h"
#include "platform/stored_record.h"

namespace qv::DungeonProgressStore {
namespace {

struct WeekRecord {
    int week = kNoWeek;
    std::vector<StageStarRecord> stars;
    std::vector<std::string> cleared;
    QV_RECORD(week, stars, cleared)
};

std::optional<WeekRecord> Read(const PlayerProfile& profile) { return LoadStoredRecord<WeekRecord>(KeyFor(profile)); }

// Stores what the profile holds as the current week's progress.
void Write(const PlayerProfile& profile, std::string_view operation) {
    // Takes the profile's whole lists and then strips everything that is not a dungeon stage. The
    // erasing works on the record's copies, so campaign progress stays untouched in the profile.
    WeekRecord record{ResolveWeek(profile), profile.stageStars, profile.clearedStages};
    std::erase_if(record.stars, [](const StageStarRecord& entry) { return !IsDungeonStageId(entry.stageId); });
    std::erase_if(record.cleared, std::not_fn(IsDungeonStageId));
    Prefs::SetString(KeyFor(profile), ToJsonText(record));
    if (!Prefs::Save()) Log::Warning("[DungeonProgress] {} failed: the preferences could not be written", operation);
}

// Filters by stage id again on the way in, so neither a stored record nor a server list can alter
// campaign stages through here.
void Apply(PlayerProfile& profile, const std::vector<StageStarRecord>& stars) {
    for (const auto& [stageId, count] : stars) {
        if (IsDungeonStageId(stageId)) profile.ApplyVerifiedStageProgress(stageId, count);
    }
}

// A bare clear has no star count, so 0 is passed. The restore applies stars before clears and thus
// relies on 0 not lowering a count already set.
void Apply(PlayerProfile& profile, const std::vector<std::string>& cleared) {
    for (const std::string& stageId : cleared) {
        if (IsDungeonStageId(stageId)) profile.ApplyVerifiedStageProgress(stageId, 0);
    }
}

// Only empties the profile. Both callers go on to Write, which replaces the old week's record.
void LeaveWeek(PlayerProfile& profile, int storedWeek) {
    PurgeProfile(profile);
    Log::Info("[DungeonProgress] Weekly reset: week {} -> {} (element: {})", storedWeek, ResolveWeek(profile),
              DungeonWeeklyRotation::GetDisplayName(DungeonWeeklyRotation::GetElement(Clock::UtcNow())));
}

}  // namespace

bool IsDungeonStageId(std::string_view stageId) { return DungeonWeekProgress::IsDungeonStageId(stageId); }

// Week 0 is a valid week; only a negative one counts as unknown. If the server said 57 while the
// calendar says 58, the answer is 57.
int ResolveWeek(const PlayerProfile& profile) {
    if (profile.trustedDungeonProgressWeek >= 0) return profile.trustedDungeonProgressWeek;
    return DungeonWeeklyRotation::GetWeekIndex(Clock::UtcNow());
}

std::string KeyFor(const PlayerProfile& profile) {
    return fmt::format("{}_{}", PREF_KEY, OrElse(profile.playerId, "anon"));
}

void SaveFromProfile(PlayerProfile& profile) {
    // A fight can end after the week it began in. Last week's clears must not be stamped with the new one.
    const std::optional<WeekRecord> stored = Read(profile);
    // With no stored record there is no sign of an earlier week, so the profile's progress is kept
    // and saved as it stands.
    if (stored && stored->week != ResolveWeek(profile)) LeaveWeek(profile, stored->week);
    Write(profile, "Save");
}

void EnsureWeekAndRestore(PlayerProfile& profile) {
    const std::optional<WeekRecord> stored = Read(profile);
    if (stored && stored->week == ResolveWeek(profile)) {
        Apply(profile, stored->stars);
        Apply(profile, stored->cleared);
        return;
    }
    if (stored) {
        LeaveWeek(profile, stored->week);
    } else {
        // Unlike a save, a restore without a record drops the profile's dungeon progress, since
        // nothing shows which week it came from. The Write below then stamps a fresh record that
        // the next call will match.
        PurgeProfile(profile);
    }
    Write(profile, "Restore");
}

void PurgeProfile(PlayerProfile& profile) { DungeonWeekProgress::Purge(profile); }

void MergeTrustedCurrentWeek(PlayerProfile& profile, int trustedWeek, const std::vector<std::string>& trustedCleared,
                             const std::vector<StageStarRecord>& trustedStars) {
    EnsureWeekAndRestore(profile);
    // Progress from another week is ignored, but the restore above has already taken effect. It
    // also has to run first, or last week's clears would be written back along with the new ones.
    if (trustedWeek != ResolveWeek(profile)) return;
    Apply(profile, trustedCleared);
    Apply(profile, trustedStars);
    Write(profile, "Save");
}

}  // namespace qv::DungeonProgressStore
