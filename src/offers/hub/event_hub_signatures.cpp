/*
 * Builds short texts that a caller can compare with a stored copy to learn whether news, events or
 * contests have changed. NewsSignature and EventsSignature draw on the title data, while
 * TournamentsSignature joins one phase per contest, each worked out from that contest's schedule
 * and claim state. The current time comes in as an argument and nothing is kept between calls, so
 * the same inputs give the same text. FormatDuration stands apart and words a time span for
 * display.
 */
#include "offers/hub/event_hub_signatures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/strings.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/records/title_config.h"
#include "events/limited_progress_event_schedule.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_relic_event_schedule.h"
#include "ui/common/localization_manager.h"

namespace qv::EventHubSignatures {
namespace {

// Compared after trimming and without regard to case, so an announcement holding just this
// greeting counts as no news.
constexpr const char* kDefaultAnnouncement = "Welcome to Quorvane!";

// Takes the current window, the preview state and the next window from one schedule at the same
// instant, then leaves the choice between them to TournamentPhase.
template <class Schedule>
std::string PhaseOf(bool canClaim, DateTime utcNow) {
    const WeeklyEventWindow current = Schedule::Current(utcNow);
    return TournamentPhase(canClaim, current.isActive, Schedule::IsPreviewWindow(utcNow), current.startUtc,
                           Schedule::Next(utcNow).startUtc);
}

// A missing or failed status counts as nothing to claim.
template <class Status>
bool CanClaim(const Status* status) {
    return status && status->success && status->canClaim;
}

}  // namespace

std::string StableContentHash(std::string_view value) {
    uint32_t hash = 2166136261u;
    // The unit of hashing is part of the result: "é" is one step with 0x00E9, where UTF-8 bytes
    // would make two. Changing it would make non-ASCII news that was already seen look new.
    for (const char16_t unit : ToUtf16(value)) {
        hash ^= static_cast<uint32_t>(unit);
        // Relies on unsigned wrap-around at 32 bits. Empty text skips the loop and gives 811C9DC5.
        hash *= 16777619u;
    }
    return fmt::format("{:08X}", hash);
}

bool IsDefaultNewsAnnouncement(std::string_view value) {
    const std::string trimmed = Trim(value);
    return trimmed.empty() || EqualsIgnoreCase(trimmed, kDefaultAnnouncement);
}

std::string LiveAnnouncement(const TitleConfig* config) {
    if (!config) return "";
    // Notes of nothing but whitespace fall through to the announcement. Other notes are returned
    // untrimmed, so their outer spaces count in the signature too.
    if (const auto notes = config->balanceValues.find("patch_notes");
        notes != config->balanceValues.end() && !Trim(notes->second).empty()) {
        return notes->second;
    }
    return IsDefaultNewsAnnouncement(config->announcement) ? "" : config->announcement;
}

std::string NewsSignature(const TitleConfig* config) {
    const std::string patch = fmt::format("patch:{}", LocalPatchNoteRevision);
    const std::string live = LiveAnnouncement(config);
    // With no live text the local revision stands alone, so the signature is never empty.
    if (live.empty()) return "news:" + patch;
    // The length stands beside the hash, so two texts with colliding hashes still differ unless
    // their lengths match as well.
    return fmt::format("news:{}:{}:{}", patch, Utf16Length(live), StableContentHash(live));
}

std::string EventsSignature(const TitleConfig* config, DateTime utcNow, bool hardDungeon) {
    // This part is present without any title data. Switching the dungeon name alters the text, so
    // unlocking the hard dungeon makes the events unseen again.
    std::string signature =
        fmt::format("events:dgnweek:{}:{}|limited:{}", DungeonWeeklyRotation::GetWeekIndex(utcNow),
                    hardDungeon ? "sunkenSun" : "crypt", LimitedProgressEventSchedule::CurrentOrNext(utcNow).eventId);
    if (!config || config->activeEvents.empty()) return signature;
    std::vector<std::string> parts;
    for (const EventConfig& event : config->activeEvents) {
        parts.push_back(fmt::format("{}@{}-{}", event.eventId, event.startUtc.Ticks(), event.endUtc.Ticks()));
    }
    // Sorting makes the order of the title data irrelevant: the same events listed as A, B or B, A
    // give one signature.
    std::sort(parts.begin(), parts.end());
    for (const std::string& part : parts) signature += "|" + part;
    return signature;
}

// The order of the tests is the priority: claim, live, announced, idle. The first two carry the
// current start and the others the next one, so the same phase in a later window gives a different
// text.
std::string TournamentPhase(bool canClaim, bool isActive, bool preview, DateTime currentStart, DateTime nextStart) {
    if (canClaim) return fmt::format("claim@{}", currentStart.Ticks());
    if (isActive) return fmt::format("live@{}", currentStart.Ticks());
    if (preview) return fmt::format("announced@{}", nextStart.Ticks());
    return fmt::format("idle@{}", nextStart.Ticks());
}

std::string TournamentsSignature(const WeeklyArenaEventStatus* arena, const WeeklyBossEventStatus* boss,
                                 const WeeklyRelicEventStatus* relic, DateTime utcNow) {
    // The arena has two kinds of claim, and either one puts it in the claim phase.
    const bool arenaClaims = arena && arena->success && (arena->canClaim || arena->canClaimProgress);
    return fmt::format("arena:{}|boss:{}|relic:{}", PhaseOf<WeeklyArenaEventSchedule>(arenaClaims, utcNow),
                       PhaseOf<WeeklyBossEventSchedule>(CanClaim(boss), utcNow),
                       PhaseOf<WeeklyRelicEventSchedule>(CanClaim(relic), utcNow));
}

std::string FormatDuration(TimeSpan span) {
    // A span already past becomes 0, and fractions are cut: 59.9 seconds reads as 0m 59s.
    const auto seconds = static_cast<int64_t>(std::floor(std::max(0.0, span.TotalSeconds())));
    const auto text = [](const char* key, int64_t a, int64_t b) {
        return LocalizationManager::Format(key, {std::to_string(a), std::to_string(b)});
    };
    // Only the two largest units are kept. 93784 seconds give 1 day and 26 % 24 = 2 hours; the
    // minutes are dropped.
    if (seconds >= 86400) return text("event_hub.duration_days", seconds / 86400, seconds / 3600 % 24);
    if (seconds >= 3600) return text("event_hub.duration_hours", seconds / 3600, seconds / 60 % 60);
    return text("event_hub.duration_minutes", seconds / 60, seconds % 60);
}

}  // namespace qv::EventHubSignatures
