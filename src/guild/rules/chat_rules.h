// What the chat allows, decided with no store: the length and cleaning of a message, the small content filter, the
// pace of posting and what reports do. The service judges every post with these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ChatRules {

inline constexpr const char* kTermsVersion = "2026-07-14";
inline constexpr int kMaxMessageLength = 240;
// Each channel keeps its newest messages; a read answers at most the newest of those.
inline constexpr int64_t kKeptMessages = 200;
inline constexpr int64_t kMessagesPerRead = 50;
// At most so many posts within the window; the next one is "rate_limited".
inline constexpr int kPostsPerWindow = 5;
inline constexpr int64_t kRateWindowMs = 10'000;
// So many reports that weigh, by different players from different addresses, hide a message from everyone and mute
// its sender for a while.
inline constexpr int kReportsToHide = 3;
inline constexpr int64_t kAutoMuteMs = 60 * 60 * 1000;
// A report weighs only from a player whose standing takes play and time to earn, the standing that an invite code asks:
// an account costs nothing, and every other step that a new one takes (the community rules, a name, the lessons) is
// free, so any number of new accounts would otherwise silence anyone. Every other report is still kept for review.
inline constexpr int kReporterMinLevel = 10;
inline constexpr int kReporterMinAccountAgeDays = 7;

// The message as it is kept: control characters removed, trimmed, cut to the longest length. Empty when nothing is
// left.
std::string CleanMessage(std::string_view text);
// Links, e-mail addresses, telephone numbers and a few words that the community rules forbid.
bool IsBlockedContent(std::string_view cleanedText);
// Whether a report by a player of this level, whose account is so many days old, counts towards hiding a message.
bool ReportWeighs(int reporterLevel, double reporterAccountAgeDays);
// The times of the sender's recent posts, oldest first, with `nowMs` added when the post may go; false when it may not.
bool TryTakePostSlot(std::vector<int64_t>& recentPostsMs, int64_t nowMs);

}  // namespace qv::ChatRules
