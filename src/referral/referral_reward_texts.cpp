/*
 * Builds display strings from referral records, with most wording fetched by key from
 * LocalizationManager. The reward, requirement and receipt texts collect the parts that apply and
 * join them, or use a fallback text when nothing applies. Receipts go through RewardText, so a
 * change there alters both promised and granted rewards. The functions keep no state of their own,
 * but their results depend on the current language, so text built before a language change has to
 * be built again.
 */
#include "referral/referral_reward_texts.h"

#include <algorithm>
#include <vector>

#include "app/app_urls.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "ui/common/localization_manager.h"

namespace qv::ReferralRewardTexts {
namespace {

// The spaces are part of the separator, so the localized parts need none at their ends.
constexpr std::string_view kJoin = "  \xE2\x80\xA2  ";

std::string L(std::string_view key) { return LocalizationManager::Get(key); }
std::string F(std::string_view key, const std::vector<std::string>& arguments) {
    return LocalizationManager::Format(key, arguments);
}

// One part comes back as it is; the separator goes only between parts.
std::string Joined(const std::vector<std::string>& parts, std::string_view fallbackKey) {
    if (parts.empty()) return L(fallbackKey);
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) text += std::string(kJoin) + parts[i];
    return text;
}

const HeroData* FindHero(std::string_view heroId) {
    if (const HeroData* hero = HeroDatabase::GetById(heroId)) return hero;
    return HeroDatabase::ResolveServerHero(heroId);
}

}  // namespace

// Negative amounts read as 0. For Danish, the commas that Grouped puts in are swapped for points
// afterwards, so this suits whole numbers only.
std::string FormatAmount(int64_t amount) {
    std::string text = Grouped(std::max<int64_t>(0, amount));
    if (LocalizationManager::Current() == AppLanguage::Danish) std::ranges::replace(text, ',', '.');
    return text;
}

// Only word breaks change; letter case stays as it was.
std::string FriendlyKey(std::string_view key) {
    if (IsBlank(key)) return L("referral.reward_fallback");
    std::string text;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '_' || c == '-') {
            text += ' ';
            continue;
        }
        // A space goes in only where a capital directly follows a lower-case ASCII letter.
        // "HPPotion" and "Tier2Box" therefore stay whole, and "fire_Mage" gets one space, not two.
        if (c >= 'A' && c <= 'Z' && i > 0 && key[i - 1] >= 'a' && key[i - 1] <= 'z') text += ' ';
        text += c;
    }
    return text;
}

// Keys with a translation of their own are matched without regard to case; the rest are merely
// split into words and stay untranslated.
std::string FriendlyItemName(std::string_view itemKey) {
    if (EqualsIgnoreCase(itemKey, "SkillTomeRare")) return L("referral.item_skill_tome_rare");
    if (EqualsIgnoreCase(itemKey, "SkillTomeEpic")) return L("referral.item_skill_tome_epic");
    if (EqualsIgnoreCase(itemKey, "RelicShardEpic")) return L("referral.item_relic_shard_epic");
    return FriendlyKey(itemKey);
}

std::string HeroName(std::string_view heroId) {
    if (IsBlank(heroId)) return {};
    // A hero whose name is blank is treated like an unknown one and falls through to the id.
    if (const HeroData* hero = FindHero(heroId); hero && !IsBlank(hero->heroName)) return hero->heroName;
    // The empty result is a signal: RewardText then uses its exclusive-hero wording and the raw id
    // does not reach the player.
    return StartsWithIgnoreCase(heroId, "CONTENT_GATE_") ? std::string() : FriendlyKey(heroId);
}

// Parts appear as gold, gems, items in their listed order, then the hero. Amounts of zero or less
// are left out, so a reward with nothing else gives the fallback text.
std::string RewardText(const ReferralRewardDefinition* reward) {
    if (!reward) return L("referral.reward_fallback");
    std::vector<std::string> parts;
    if (reward->gold > 0) parts.push_back(F("referral.reward_gold", {FormatAmount(reward->gold)}));
    if (reward->gems > 0) parts.push_back(F("referral.reward_gems", {FormatAmount(reward->gems)}));
    for (const ReferralItemReward& item : reward->items) {
        if (item.amount > 0)
            parts.push_back(F("referral.reward_item", {FormatAmount(item.amount), FriendlyItemName(item.itemKey)}));
    }
    if (!IsBlank(reward->heroId)) {
        const std::string name = HeroName(reward->heroId);
        const std::string stars = std::to_string(reward->heroStarFloor);
        parts.push_back(name.empty() ? F("referral.reward_exclusive_epic", {stars})
                                     : F("referral.reward_hero", {name, stars}));
    }
    return Joined(parts, "referral.reward_fallback");
}

std::string RequirementText(const ReferralMilestoneDefinition* definition) {
    if (!definition) return L("referral.locked");
    std::vector<std::string> parts;
    if (definition->requiredLevel > 0)
        parts.push_back(F("referral.require_level", {std::to_string(definition->requiredLevel)}));
    // One day has its own text without an argument, because the general one takes a number.
    const int days = definition->requiredVerifiedActiveDays, age = definition->requiredAccountAgeDays;
    if (days > 0)
        parts.push_back(days == 1 ? L("referral.require_one_day") : F("referral.require_days", {std::to_string(days)}));
    if (age > 0)
        parts.push_back(age == 1 ? L("referral.require_age_one_day")
                                 : F("referral.require_age", {std::to_string(age)}));
    return Joined(parts, "referral.reward_fallback");
}

// The counts choose only the wording: 1 verified day with 1 account day takes the "each" text,
// while 1 with 5 takes the verified-day one. All four texts get the same three arguments in the
// same order, which translations must keep to.
std::string FriendProgressText(int playerLevel, int verifiedActiveDays, int accountAgeDays) {
    const bool oneDay = verifiedActiveDays == 1, oneAge = accountAgeDays == 1;
    const char* key = oneDay && oneAge ? "referral.friend_progress_one_day_each"
                      : oneDay         ? "referral.friend_progress_one_verified_day"
                      : oneAge         ? "referral.friend_progress_one_account_day"
                                       : "referral.friend_progress";
    return F(key, {std::to_string(playerLevel), std::to_string(verifiedActiveDays), std::to_string(accountAgeDays)});
}

std::string ReceiptText(const ReferralClaimResult* result) {
    if (!result) return L("referral.reward_fallback");
    // What was granted is put into the shape of a reward definition, so that RewardText can word
    // it. The definition is local and is needed only until that call returns.
    const ReferralRewardDefinition reward{.gold = result->goldGranted,
                                          .gems = result->gemsGranted,
                                          .items = result->itemsGranted,
                                          .heroId = result->heroId,
                                          .heroStarFloor = result->heroStarFloor};
    return RewardText(&reward);
}

std::string BoardMilestoneHeader(const ReferralMilestoneDefinition* definition) {
    if (!definition) return "\xE2\x80\x94";
    // The heading has room for one day count, so the stricter requirement wins: 7 verified days
    // and an account age of 14 show 14. Negative values count as 0.
    const int days = std::max({0, definition->requiredVerifiedActiveDays, definition->requiredAccountAgeDays});
    const std::string level = std::to_string(std::max(0, definition->requiredLevel));
    // Final rewards add the hero's star floor and have no separate wording for a single day.
    if (definition->finalReward) {
        return F("referral.board_final_header",
                 {level, std::to_string(days), std::to_string(std::max(0, definition->reward.heroStarFloor))});
    }
    return days == 1 ? F("referral.milestone_badge_one_day", {level})
                     : F("referral.milestone_badge", {level, std::to_string(days)});
}

// Surrounding blanks are ignored and the scheme may be in either case. The host is what follows
// those 8 characters up to the first slash, question mark or hash; it must not be empty or contain
// a space or "@". An "@" later in the path does not matter.
bool IsSafeShareUrl(std::string_view text) {
    const std::string url = Trim(text);
    if (url.empty() || !StartsWithIgnoreCase(url, "https://")) return false;
    const std::string_view rest = std::string_view(url).substr(8);
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    return !host.empty() && host.find(' ') == std::string_view::npos && host.find('@') == std::string_view::npos;
}

// Without a referral code there is no invite, and the caller gets an empty string. A link that
// IsSafeShareUrl rejects is replaced by both store pages, so the message still says where to get
// the game.
std::string BuildShareMessage(const ReferralProgramResult* program) {
    if (!program || IsBlank(program->referralCode)) return {};
    std::string message = F("referral.share_message", {program->referralCode});
    if (IsSafeShareUrl(program->shareUrl)) return message + "\n" + Trim(program->shareUrl);
    const AppUrls& urls = AppUrls::Get();
    return message + "\n\nAndroid: " + urls.GOOGLE_PLAY_PAGE + "\niPhone / iPad: " + urls.APPLE_APP_STORE_PAGE;
}

}  // namespace qv::ReferralRewardTexts
