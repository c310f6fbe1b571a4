/*
 * Holds the milestone ladder and works out codes, references and eligibility from the arguments
 * alone. Nothing is stored or looked up, so equal input gives equal output wherever it runs.
 */
#include "referral/rules/referral_rules.h"

#include "base/hash.h"
#include "base/strings.h"

namespace qv::ReferralRules {
namespace {

// These 31 characters leave out 0, 1, I, L and O.
constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr int kCodeLength = 8;

ReferralMilestoneDefinition Milestone(std::string id, int level, int days, ReferralRewardDefinition reward) {
    // Braced initializers run in order, so `finalReward` reads the hero id before `reward` is
    // moved away; `days` sets both day limits.
    return {.id = std::move(id),
            .requiredLevel = level,
            .requiredVerifiedActiveDays = days,
            .requiredAccountAgeDays = days,
            .finalReward = !reward.heroId.empty(),
            .reward = std::move(reward)};
}

}  // namespace

const std::vector<ReferralMilestoneDefinition>& Milestones() {
    static const std::vector<ReferralMilestoneDefinition> ladder{
        Milestone("level_5", 5, 1, {.gold = 5000}),
        Milestone("level_10", 10, 2, {.gems = 50}),
        Milestone("level_20", 20, 4, {.gold = 10000, .items = {{"SkillTomeRare", 1}}}),
        Milestone("level_30", 30, 7, {.gems = 100, .items = {{"RelicShardEpic", 3}}}),
        Milestone("level_45", 45, 14, {.gems = 150, .items = {{"SkillTomeEpic", 1}}}),
        Milestone("level_60", 60, 21, {.heroId = kHeroId, .heroStarFloor = kHeroStarFloor}),
    };
    return ladder;
}

// The ladder is built once and never changed, so the returned pointer stays valid.
const ReferralMilestoneDefinition* FindMilestone(std::string_view id) {
    for (const ReferralMilestoneDefinition& milestone : Milestones()) {
        if (milestone.id == id) return &milestone;
    }
    return nullptr;
}

std::string CodeFor(std::string_view playerId, int attempt) {
    const auto digest = Sha256("referral-code:" + std::string(playerId));
    std::string code = "QV";
    // Attempt 0 takes 8 digest bytes and attempt 1 takes 10, so the longer code begins with the
    // shorter. From attempt 12 on, all 32 bytes are used and the code grows no more.
    for (int i = 0; i < kCodeLength + 2 * attempt && i < static_cast<int>(digest.size()); ++i) {
        code += kAlphabet[digest[i] % kAlphabet.size()];
    }
    return code;
}

std::string NormalizeCode(std::string_view typed) {
    std::string code;
    for (const char c : ToUpper(typed)) {
        if (c != ' ' && c != '-' && c != '\t') code += c;
    }
    return code;
}

std::string InviteeReference(std::string_view referrerId, std::string_view inviteeId) {
    // Both ids go into the hash, so one friend has a different reference for each inviter.
    return "RI1-" +
           ToUpper(
               Sha256Hex("referral-invitee:" + std::string(referrerId) + ":" + std::string(inviteeId)).substr(0, 24));
}

bool CanInvite(int level, double accountAgeDays) {
    return level >= kReferrerMinLevel && accountAgeDays >= kReferrerMinAccountAgeDays;
}

std::string BindObstacle(int level, double accountAgeHours) {
    // Both limits are inclusive: level 5 at exactly 72 hours may still bind.
    if (level > kBindMaxLevel || accountAgeHours > kBindWindowHours) return "binding_window_closed";
    return {};
}

bool IsEarned(const ReferralMilestoneDefinition& milestone, int level, int activeDays, double accountAgeDays) {
    return level >= milestone.requiredLevel && activeDays >= milestone.requiredVerifiedActiveDays &&
           accountAgeDays >= milestone.requiredAccountAgeDays;
}

}  // namespace qv::ReferralRules
