// The referral screen's words for rewards, requirements, receipts and column headings, and the invite it shares, in the
// player's language.
#pragma once

#include <string>
#include <string_view>

#include "core/records/referral_records.h"

namespace qv::ReferralRewardTexts {

std::string RewardText(const ReferralRewardDefinition* reward);
std::string RequirementText(const ReferralMilestoneDefinition* definition);
// The friend's level, verified days and account days, each day count in its singular when it is one.
std::string FriendProgressText(int playerLevel, int verifiedActiveDays, int accountAgeDays);
std::string ReceiptText(const ReferralClaimResult* result);
std::string BoardMilestoneHeader(const ReferralMilestoneDefinition* definition);
// With group separators: 5,000 in English, 5.000 in Danish.
std::string FormatAmount(int64_t amount);
std::string FriendlyItemName(std::string_view itemKey);
// Empty when the hero is unknown and its id hides a content gate.
std::string HeroName(std::string_view heroId);
// SkillTomeLegendary is "Skill Tome Legendary", fire_mage "fire mage".
std::string FriendlyKey(std::string_view key);
std::string BuildShareMessage(const ReferralProgramResult* program);
bool IsSafeShareUrl(std::string_view text);

}  // namespace qv::ReferralRewardTexts
