/*
 * Turns the faction fields of a player's profile into display text and numbers: war orders, bonus
 * tokens and wins towards the next token. Stored numbers are clamped before use and unreadable
 * times lead to shorter text, so odd profile data still gives a line to show. The current time is
 * passed in, and nothing is kept between calls.
 */
#include "campaign/factions/faction_status.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/factions/faction_spec.h"
#include "core/profile/player_profile.h"

namespace qv::FactionStatus {
namespace {

// Empty for a time that cannot be read.
std::string CountdownTo(std::string_view utcText, DateTime now) {
    const std::optional<DateTime> target = DateTime::Parse(utcText);
    return target ? FormatCountdown(*target - now) : "";
}

std::string TokenDisplayName(std::string_view tokenKey) {
    // The generic name covers a key whose display name comes back empty.
    return OrElse(ToUpper(StageRewardCalculator::FactionTokenDisplayName(tokenKey)), "FACTION TOKEN");
}

}  // namespace

WarOrders WarOrdersOf(const PlayerProfile* profile, DateTime now) {
    WarOrders orders;
    if (!profile) return orders;
    // The maximum is settled first and is at least 1, as it bounds the current count: a stored
    // count above it shows as full.
    orders.maximum = Clamp(profile->maxFactionOrders, 1, kMaxWarOrders);
    orders.current = Clamp(profile->factionOrders, 0, orders.maximum);
    if (orders.current == orders.maximum) {
        orders.status = "FULL";
    } else if (const std::string countdown = CountdownTo(profile->nextFactionOrderUtc, now); !countdown.empty()) {
        // With an unreadable time the status keeps its default.
        orders.status = "NEXT ORDER IN " + countdown;
    }
    return orders;
}

std::string BonusLine(const PlayerProfile* profile, DateTime now) {
    const bool firstWinClaimed = profile && profile->factionFirstVictoryTokenClaimed;
    // No profile reads as nothing claimed, so both bonuses show as ready.
    if (!profile || !profile->factionWeeklyStage10TokenClaimed) {
        return firstWinClaimed ? "BONUS TOKENS  •  WEEKLY STAGE 10 READY"
                               : "BONUS TOKENS  •  FIRST WIN READY  •  WEEKLY STAGE 10 READY";
    }
    // Needed only once the weekly token is claimed; until then there is nothing to wait for.
    const std::string reset = CountdownTo(profile->factionWeeklyResetUtc, now);
    if (!firstWinClaimed)
        return "BONUS TOKENS  •  FIRST WIN READY  •  WEEKLY " + (reset.empty() ? "CLAIMED" : "RESET " + reset);
    return reset.empty() ? "BONUS TOKENS CLAIMED" : "BONUS TOKENS CLAIMED  •  WEEKLY RESET " + reset;
}

std::string FormatCountdown(TimeSpan remaining) {
    // A moment already past shows as 00:00:00 instead of a negative time.
    const TimeSpan left = std::max(remaining, TimeSpan{});
    // 27 hours read "1D 3H"; below a day the form is 23:59:59.
    if (left.Days() >= 1) return fmt::format("{}D {}H", left.Days(), left.Hours());
    return fmt::format("{:02}:{:02}:{:02}", left.Hours(), left.Minutes(), left.Seconds());
}

FactionTokenProgress ResolveTokenProgress(const PlayerProfile* profile, const FactionSpec& faction) {
    FactionTokenProgress progress{.chapter = faction.chapter, .tokenItemTypeName = faction.tokenItemTypeName};
    if (!profile) return progress;
    // The profile's general requirement, replaced below by the chapter's own if that is at least
    // 1. It never drops under 1, so the clamp's upper bound cannot fall below 0.
    progress.winsRequired = std::max(1, profile->factionTokenWinsPerReward);
    if (const auto* entry = FindBy(profile->factionTokenProgress, &FactionTokenProgress::chapter, faction.chapter)) {
        if (entry->winsRequired >= 1) progress.winsRequired = entry->winsRequired;
        // Stops one short of the goal: with 5 wins required, a stored 5 shows as 4/5.
        progress.winsTowardNext = Clamp(entry->winsTowardNext, 0, progress.winsRequired - 1);
        progress.tokenItemTypeName = OrElse(entry->tokenItemTypeName, faction.tokenItemTypeName);
    }
    return progress;
}

std::string ProgressText(const FactionTokenProgress& progress) {
    return fmt::format("{}  {}/{} WINS", TokenDisplayName(progress.tokenItemTypeName), progress.winsTowardNext,
                       progress.winsRequired);
}

}  // namespace qv::FactionStatus
