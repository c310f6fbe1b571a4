// The referral program's rules, shared by the service and the game: the milestone ladder, who may invite and be
// invited, and when a milestone is earned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records/referral_records.h"

namespace qv::ReferralRules {

inline constexpr int kProgramVersion = 1;
inline constexpr int kRewardPolicyVersion = 1;
inline constexpr const char* kHeroId = "Seren";
inline constexpr int kHeroStarFloor = 6;
// An invited player binds within the first 72 hours of the account and through level 5.
inline constexpr double kBindWindowHours = 72;
inline constexpr int kBindMaxLevel = 5;
// An inviting player has reached level 10 and played for a week.
inline constexpr int kReferrerMinLevel = 10;
inline constexpr int kReferrerMinAccountAgeDays = 7;
// Rewards come from at most five friends; the hero of the final milestone once.
inline constexpr int kRewardedInvitees = 5;
inline constexpr int kMaxFinalRewardsPerReferrer = 1;
// A code binds at most so many players.
inline constexpr int kMaxInviteesPerCode = 50;

const std::vector<ReferralMilestoneDefinition>& Milestones();
const ReferralMilestoneDefinition* FindMilestone(std::string_view id);

// "QV" and eight characters of letters and digits that cannot be mistaken for one another; `attempt` above 0 makes a
// longer code for the rare collision.
std::string CodeFor(std::string_view playerId, int attempt = 0);
// Upper case, without blanks and hyphens: what the player typed, ready to look up.
std::string NormalizeCode(std::string_view typed);
// What the inviting player sees of a friend, never the friend's player id: "RI1-" and 24 hexadecimal digits.
std::string InviteeReference(std::string_view referrerId, std::string_view inviteeId);

bool CanInvite(int level, double accountAgeDays);
// Why a player cannot bind now, or empty: "binding_window_closed".
std::string BindObstacle(int level, double accountAgeHours);
bool IsEarned(const ReferralMilestoneDefinition& milestone, int level, int activeDays, double accountAgeDays);

}  // namespace qv::ReferralRules
