// What the event hub remembers having shown: one signature text per category, which changes whenever the category has
// something the player has not seen. The keys are the device's, shared by every account on it.
#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"
#include "core/records/limited_event_records.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct TitleConfig;

namespace EventHubSignatures {

inline constexpr const char* LocalPatchNoteRevision = "release-1.0.24-r1";
inline constexpr const char* SeenKeyPrefix = "event_hub_seen_v1_";

// 32-bit FNV-1a over the text's UTF-16 units, as 8 upper-case hexadecimal digits.
std::string StableContentHash(std::string_view value);
bool IsDefaultNewsAnnouncement(std::string_view value);
// The title data's "patch_notes", else its announcement unless that is the default welcome; empty for none.
std::string LiveAnnouncement(const TitleConfig* config);
std::string NewsSignature(const TitleConfig* config);
std::string EventsSignature(const TitleConfig* config, DateTime utcNow, bool hardDungeon);
std::string TournamentPhase(bool canClaim, bool isActive, bool preview, DateTime currentStart, DateTime nextStart);
std::string TournamentsSignature(const WeeklyArenaEventStatus* arena, const WeeklyBossEventStatus* boss,
                                 const WeeklyRelicEventStatus* relic, DateTime utcNow);
// "1d 0h", "2h 5m" or "0m 0s", in the player's language.
std::string FormatDuration(TimeSpan span);

}  // namespace EventHubSignatures
}  // namespace qv
