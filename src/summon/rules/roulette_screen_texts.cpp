/*
 * Builds the text, bar fills and portrait rectangle for the roulette screen from a profile,
 * rotation, offer, hero or spin result. The functions keep no state between calls apart from
 * constant lookup tables, change none of their arguments, and can be called in whatever order the
 * screen likes. Each pointer argument may be null, in which case a default line is written
 * instead. Larger blocks are assembled from the small percentage, number and countdown formatters,
 * and SidePanelFocus starts from what Focus returns. Colours and sizes are embedded as markup
 * tags, so the text has to go to a control that interprets them.
 */
#include "summon/rules/roulette_screen_texts.h"

#include <cmath>

#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/records/roulette_records.h"
#include "summon/rules/roulette_progress.h"

namespace qv::RouletteScreenTexts {
namespace {

using namespace RouletteManager;

constexpr int kContractGoal = 60;
constexpr int kContractShards = 90;

}  // namespace

// The clamp comes before the scaling, so odds pushed above 1 by a bonus still read "100.0%". One
// decimal is written even for whole values.
std::string PctOdds(float chance) { return Fixed(Clamp01(chance) * 100.0, 1) + "%"; }

std::string Pct(float fraction) { return std::to_string(RoundToInt(fraction * 100.0)) + "%"; }

// Shows a decimal only when the percentage really has one, so a table of odds stays short.
std::string PctFine(float fraction) {
    const double value = fraction * 100.0;
    const int whole = RoundToInt(value);
    // The tolerance absorbs float error: 0.7f times 100 is about 69.999999, which rounds to 70 and
    // differs by far less than 0.001, so it prints "70%". For 0.015 the gap is about 0.5, and the
    // tenths branch prints "1.5%".
    if (std::abs(value - whole) < 0.001) return std::to_string(whole) + "%";
    return Fixed(RoundToInt(value * 10) / 10.0, 1) + "%";
}

// Writes the two largest units and drops the rest, without rounding up: 59 seconds left reads
// "0M". A negative span also ends as "0M", because each part is raised to zero first.
std::string FormatRotationCountdown(TimeSpan remaining) {
    const int days = std::max(0, remaining.Days());
    const int hours = std::max(0, remaining.Hours());
    // The division and the remainder run left to right: 307 whole minutes % 60 leaves 7, the
    // minutes beyond the full hours.
    const int minutes = std::max(0, static_cast<int>(remaining.ticks / kTicksPerMinute % 60));
    if (days >= 1) return fmt::format("{}D {}H", days, hours);
    if (hours >= 1) return fmt::format("{}H {}M", hours, minutes);
    return fmt::format("{}M", minutes);
}

std::string FormatNumber(int64_t value) { return ShortAmount(value); }

// A name set on the offer wins over the table, and the table wins over the bare item key. Offer
// names and keys are upper-cased to match the table's style.
std::string OfferDisplayName(const OrreryEssenceOffer* offer) {
    if (!offer) return "Reward";
    if (!offer->displayName.empty()) return ToUpper(offer->displayName);
    static const std::vector<std::pair<std::string_view, std::string_view>> kNames{
        {"UpgradeStardust", "1 STARDUST"},
        {"SkillTomeUncommon", "1 UNCOMMON TOME"},
        {"SkillTomeRare", "1 RARE TOME"},
        {"SkillTomeEpic", "1 EPIC TOME"},
        {"SkillTomeLegendary", "1 LEGENDARY TOME"}};
    // The comparison is exact, including case. A key that is not in the table falls through to its
    // own upper-cased text.
    for (const auto& [key, name] : kNames)
        if (offer->rewardItemKey == key) return std::string(name);
    return offer->rewardItemKey.empty() ? "REWARD" : ToUpper(offer->rewardItemKey);
}

// The counter is printed as stored, while the number left stops at 0 and the fill at 1, so a
// counter past the hard limit cannot give a negative remainder or an overfull bar. Without a
// profile the line shows zero progress and the base legendary odds.
PityTexts Pity(const PlayerProfile* profile, bool separateCount) {
    const int pity = profile ? PityCounter(*profile) : 0;
    const float next = profile ? NextLegendaryChance(*profile) : ODDS_LEGENDARY;
    const int left = pity <= HARD_PITY_SPIN ? HARD_PITY_SPIN - pity : 0;
    // In this form `count` stays empty because the label already holds it.
    if (!separateCount)
        return {.label = fmt::format("LEGENDARY SHARD PITY   {} / {}", pity, HARD_PITY_SPIN),
                .detail = fmt::format("{} LEFT  •  NEXT {}  •  soft pity +5pp after 40", left, PctOdds(next)),
                .fill = profile ? Clamp01(static_cast<float>(pity) / HARD_PITY_SPIN) : 0};
    return {.label = "LEGENDARY PITY",
            .count = fmt::format("{} / {}", pity, HARD_PITY_SPIN),
            .detail = fmt::format("{} LEFT  •  NEXT {}\nSOFT PITY +5PP AFTER 40", left, PctOdds(next)),
            .fill = profile ? Clamp01(static_cast<float>(pity) / HARD_PITY_SPIN) : 0};
}

RosterTexts Roster(const RotationMetadata& rotation, DateTime now) {
    RosterTexts texts;
    texts.name = IsBlank(rotation.rotationName) ? "ORRERY ROTATION" : ToUpper(rotation.rotationName);
    texts.week = "WEEK " + OrElse(rotation.rotationWeekId, "--");
    if (IsHardCampaignRotation(rotation)) texts.week += "  •  2× GEMS";
    const std::optional<DateTime> end = DateTime::Parse(rotation.rotationEndsUtc);
    // An end time that is empty or cannot be parsed counts as not known yet, not as expired.
    if (!end) {
        // The end is exclusive: at the very moment it is reached the new roster is announced, so
        // the countdown branch receives only a positive span.
        texts.countdown = "NEXT ROSTER • SYNCING";
    } else if (*end <= now) {
        texts.countdown = "NEW ROSTER READY";
    } else {
        texts.countdown = "NEXT ROSTER • " + FormatRotationCountdown(*end - now);
    }
    return texts;
}

// Normalises the stored contract first and formats it afterwards, so negative or out-of-range
// values in a profile do not reach the text. The goal is kept at 1 or more, which the clamp bounds
// and the final division both rely on.
ContractTexts Contract(const PlayerProfile* profile) {
    int goal = kContractGoal, granted = 0, progress = 0, shards = kContractShards;
    bool repeatable = true, completed = false;
    if (profile) {
        goal = profile->orreryContractGoal >= 1 ? profile->orreryContractGoal : kContractGoal;
        repeatable = profile->orreryContractRepeatable;
        completed = profile->orreryContractCompleted;
        granted = std::max(0, profile->orreryContractRewardsGranted);
        // A repeatable contract starts over on reaching its goal, so its progress tops out one
        // below it: with a goal of 60, a stored 60 is shown as 59. A one-time contract may show
        // the full 60.
        progress = std::clamp(profile->orreryContractProgress, 0, repeatable ? goal - 1 : goal);
        shards = profile->orreryContractRewardShards >= 1 ? profile->orreryContractRewardShards : kContractShards;
    }
    // A completion from before completions were counted is the first cycle done.
    const bool firstCycleDone = repeatable && completed && granted == 0;
    // Such a profile is shown at the start of its second cycle with an empty bar, whatever
    // progress it stores. Otherwise the cycle is one more than the rewards granted: 3 granted
    // means cycle 4 is running.
    const int shown = firstCycleDone ? 0 : progress;
    const int cycle = firstCycleDone ? 2 : granted + 1;
    ContractTexts texts;
    texts.promise = repeatable ? fmt::format("{} SHARDS EVERY {} PULLS", shards, goal)
                               : fmt::format("{} SHARDS • GUARANTEED", shards);
    if (repeatable) {
        texts.progress = fmt::format("CYCLE {} • {} / {}", cycle, shown, goal);
    } else {
        texts.progress =
            completed ? "<color=#FFE37C>CONTRACT COMPLETE</color>" : fmt::format("{} / {} PULLS", shown, goal);
    }
    texts.fill = Clamp01(static_cast<float>(shown) / goal);
    return texts;
}

std::string SigilText(const PlayerProfile* profile) {
    return fmt::format(
        "<color=#FFE7A3>SIGILS  {}</color>\n<size=78%><color=#C8BDD9>WIN 5 BATTLES = 1 SPIN</color></size>",
        profile ? SigilBalance(*profile) : 0);
}

std::string EssenceChipText(int balance) {
    // A negative balance is shown as 0, here and in the popup line below.
    return "<color=#BEEBFF>ESSENCE</color>\n" + FormatNumber(std::max(0, balance));
}

std::string EssencePopupBalance(int balance) {
    return "BALANCE  <color=#BEEBFF>" + FormatNumber(std::max(0, balance)) + " ESSENCE</color>";
}

std::string EssenceOfferLabel(const OrreryEssenceOffer* offer) {
    if (!offer) return "UNAVAILABLE";
    return fmt::format("<color=#FFFFFF>{}</color>\n<size=78%><color=#BEEBFF>{} ORRERY ESSENCE</color></size>",
                       OfferDisplayName(offer), offer->essenceCost);
}

// The bar and the "x / goal" text use progress capped at the goal. With no hero to fund, the
// uncapped total is printed instead, so the player sees everything that is banked.
FocusTexts Focus(const HeroData* hero, const PlayerProfile* profile) {
    const int progress = profile ? std::max(0, profile->rouletteFocusProgress) : 0;
    const int shown = std::min(progress, FOCUS_PROGRESS_GOAL);
    if (!hero) {
        return {
            .name = "FOCUS COMPLETE",
            .reward = "<size=80%>ALL ELIGIBLE HEROES FULLY FUNDED\nFOCUS IS BANKED • PAUSED UNTIL NEW HEROES</size>",
            .progress = fmt::format("BANKED FOCUS  <color=#BEEBFF>{} • PAUSED</color>", progress),
            .fill = Clamp01(static_cast<float>(shown) / FOCUS_PROGRESS_GOAL)};
    }
    return {.name = hero->heroName,
            .reward = fmt::format("+{} BONUS SHARDS AT {}\n<size=84%>AUTO-CLAIMED</size>",
                                  FocusRewardAmount(hero->rarity), FOCUS_PROGRESS_GOAL),
            .progress = fmt::format("<color=#FFE37C>{} / {}</color>", shown, FOCUS_PROGRESS_GOAL),
            .fill = Clamp01(static_cast<float>(shown) / FOCUS_PROGRESS_GOAL)};
}

std::string ShardDisclosure() {
    int most = MIN_SHARDS_PER_ROLL;
    // The strict comparison means that when two amounts are equally likely, the smaller one is
    // named as the most frequent.
    for (int amount = MIN_SHARDS_PER_ROLL; amount <= MAX_SHARDS_PER_ROLL; ++amount)
        if (ShardDropChance(amount) > ShardDropChance(most)) most = amount;
    return fmt::format("<color=#F3E2A6>SHARDS PER PULL  {}-{}</color>  •  MOST OFTEN {} ({})\n"
                       "<color=#FFE37C>LEGENDARY • ALWAYS 5 SHARDS • NEVER A FULL HERO</color>",
                       MIN_SHARDS_PER_ROLL, MAX_SHARDS_PER_ROLL, most, PctFine(ShardDropChance(most)));
}

FocusTexts SidePanelFocus(const HeroData* hero, const PlayerProfile* profile) {
    FocusTexts texts = Focus(hero, profile);
    // Without a hero the paused texts from Focus are used unchanged. With one, the name and fill
    // are kept and only the reward and progress lines are replaced.
    if (!hero) return texts;
    const int shown = std::min(profile ? std::max(0, profile->rouletteFocusProgress) : 0, FOCUS_PROGRESS_GOAL);
    texts.reward = fmt::format("+{} SHARDS AT {} FOCUS\n<size=84%>SIGIL + GEM SUMMONS • MAXED CONVERSIONS</size>",
                               FocusRewardAmount(hero->rarity), FOCUS_PROGRESS_GOAL);
    texts.progress = fmt::format("FOCUS PROGRESS  <color=#FFE37C>{} / {}</color>", shown, FOCUS_PROGRESS_GOAL);
    return texts;
}

// The wheel holds four Uncommon, three Rare, one Epic and one Legendary hero, so a hero's chance is its rarity's
// share of the next pull's odds.
std::string ShardOddsDisclosure(const PlayerProfile* profile) {
    // Amounts whose drop chance is practically zero are left out of the table, so it lists only
    // what a pull can give.
    std::vector<std::string> amounts;
    for (int amount = MIN_SHARDS_PER_ROLL; amount <= MAX_SHARDS_PER_ROLL; ++amount)
        if (ShardDropChance(amount) > 0.000001f)
            amounts.push_back(fmt::format("{}: {}", amount, PctFine(ShardDropChance(amount))));
    std::vector<std::string> lines;
    // Puts two amounts on each line. With an odd count the last one stands alone, and the bounds
    // test keeps the code from reading past the end.
    for (std::size_t i = 0; i < amounts.size(); i += 2)
        lines.push_back(i + 1 < amounts.size() ? amounts[i] + "  |  " + amounts[i + 1] : amounts[i]);
    // With a profile these odds include its current pity state; without one they are the base
    // odds. Uncommon odds of 0.6, for instance, would be shown as 15.0% for each of the four
    // heroes.
    const auto odds = [profile](Rarity rarity) {
        return profile ? NextOddsFor(rarity, *profile) : BaseOddsFor(rarity);
    };
    return fmt::format("<color=#F3E2A6>NON-LEGENDARY SHARDS</color>\n{}\n<color=#DAD7EC>NEXT PULL / HERO</color>\nU {} "
                       "  R {}   E {}   L "
                       "{}\n<color=#FFE37C>LEGENDARY = 5 SHARDS</color>\n<color=#FFE37C>NEVER A FULL HERO</color>",
                       Join(lines, "\n"), PctOdds(odds(Rarity::Uncommon) * 0.25f), PctOdds(odds(Rarity::Rare) / 3),
                       PctOdds(odds(Rarity::Epic)), PctOdds(odds(Rarity::Legendary)));
}

// Free and sigil payments return before a rotation is looked up, because only a gem price depends
// on it. With no profile the stake is priced in gems on the fallback rotation for a default date.
SpinCost SpinCostFor(const PlayerProfile* profile, Stake stake) {
    const std::string_view mode = profile ? PaymentModeFor(*profile, stake) : PAYMENT_GEMS;
    if (mode == PAYMENT_ONBOARDING_FREE) return {"<size=135%><color=#FFE44D>FREE!</color></size>", false};
    if (mode == PAYMENT_SIGIL) return {"<color=#FFE7A3>1 SIGIL</color>", false};
    const RotationMetadata rotation = profile ? GetActiveRotation(*profile) : GetFallbackRotation(DateTime{});
    return {Grouped(CostFor(stake, rotation)), true};
}

// A blank code, or one outside the list such as "timeout" or "network", is not definite. The code
// is trimmed and lower-cased before the lookup, so the entries must stay lower case.
bool IsDefiniteRouletteRequestFailure(std::string_view errorCode) {
    if (IsBlank(errorCode)) return false;
    static const std::vector<std::string_view> kDefinite{"invalid_stake",
                                                         "invalid_request",
                                                         "state_too_large",
                                                         "focus_required",
                                                         "reward_policy_mismatch",
                                                         "roulette_price_changed",
                                                         "invalid_payment_mode",
                                                         "schema_mismatch",
                                                         "invalid_focus_hero",
                                                         "not_enough_sigils",
                                                         "request_already_finalized",
                                                         "request_mismatch",
                                                         "roulette_payment_changed",
                                                         "roulette_rotation_changed"};
    return Contains(kDefinite, std::string_view(ToLower(Trim(errorCode))));
}

// The table's text takes precedence over the message carried by the result, which is used only for
// codes the table lacks. If that message is blank too, the unverified text is returned. Each code
// that RollServerSpin refuses with has an entry here, so a new refusal code needs one as well.
std::string BuildRouletteFailureMessage(const RouletteSpinResult* result) {
    constexpr std::string_view kUnverified = "Spin could not be verified. Tap again to retry.";
    if (!result) return std::string(kUnverified);
    static const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> kTexts{
        {{"invalid_stake", "invalid_request", "invalid_payment_mode"},
         "The spin setup changed and has been safely reset. Review the button and try again."},
        {{"request_in_progress", "roulette_in_progress"}, "A reward action is still processing. Tap again to resume."},
        {{"state_too_large"}, "The Orrery is temporarily unavailable while your reward history is reconciled."},
        {{"focus_required", "invalid_focus_hero"},
         "Your Focus hero is no longer eligible. Choose a new Focus hero and try again."},
        {{"reward_policy_mismatch", "schema_mismatch"},
         "The Orrery update is still syncing. No currency was spent. Please try again shortly."},
        {{"roulette_price_changed"}, "The spin price changed. Review the updated cost before trying again."},
        {{"network", "roulette_unavailable", "cloudscript_failed"},
         "Roulette is temporarily unavailable. Please try again in a moment."},
        {{"roulette_failed"}, "Unable to process the roulette result. Tap again to retry."},
        {{"not_enough_gems"}, "Not enough gems for this spin."},
        {{"timeout"}, "The request timed out. Tap spin again to resume."},
        {{"profile_refresh_failed"}, "Spin result could not be verified. Tap again to retry."},
        {{"not_enough_sigils"}, "That Orrery Sigil is no longer available. Your balance has been refreshed."},
        {{"request_already_finalized"},
         "That spin was already committed. Your Orrery balance and progress have been refreshed."},
        {{"request_mismatch"},
         "A saved spin was outdated and has been safely cleared. No currency was spent. Tap Summon again."},
        {{"roulette_payment_changed"},
         "Your available spin payment changed. Review the updated button before trying again."},
        {{"roulette_rotation_changed"},
         "A new weekly roster is now live. No currency was spent; the Orrery has been refreshed."},
        {{"balance_changed"}, "Your balance changed while the spin was processing. Tap again to retry."},
    };
    // Entries are matched in lower case, and a blank code matches none of them.
    const std::string code = ToLower(Trim(result->errorCode));
    for (const auto& [codes, text] : kTexts)
        if (Contains(codes, std::string_view(code))) return std::string(text);
    return IsBlank(result->errorMessage) ? std::string(kUnverified) : result->errorMessage;
}

// The width must not be negative, since the height clamp needs its lower bound below its upper
// one. A 100 by 200 sprite at width 100 has aspect 0.5 and asks for height 200, which is cut to
// 165. In a viewport 100 high with bias 0.5 it is then shifted by -32.5.
Crop PortraitCrop(Vec2 spriteSize, float width, float viewportHeight, float verticalBias) {
    float aspect = 1;
    // A sprite with almost no height keeps the square aspect, which avoids dividing by zero.
    if (spriteSize.y > 0.1f) aspect = std::clamp(spriteSize.x / spriteSize.y, 0.5f, 1.5f);
    // A wide sprite would come out shorter than its width, so the lower bound makes it square.
    const float height = std::clamp(width / aspect, width, 1.65f * width);
    return {{width, height}, {0, -(height - viewportHeight) * verticalBias}};
}

}  // namespace qv::RouletteScreenTexts
