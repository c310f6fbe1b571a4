/*
 * Brings a profile's timed state up to a given moment and reports whether that changed anything,
 * by comparing the watched fields before and after.
 */
#include "service/functions/server_clock_state.h"

#include <tuple>

#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/dungeon_week_progress.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/war_orders.h"
#include "core/profile/player_profile.h"

namespace qv::service {
namespace {

// Copies the values, so the first tuple keeps the old state while the profile changes. A catch-up
// step that touches another field needs it listed here, or its change goes unreported.
auto TimedFields(const PlayerProfile& profile) {
    return std::make_tuple(
        profile.trustedDungeonProgressWeek, profile.trustedDungeonStars, profile.trustedSunkenSunDungeonStars,
        profile.clearedStages.size(), profile.stageStars.size(), profile.factionOrders, profile.nextFactionOrderUtc,
        profile.factionWeeklyResetUtc, profile.factionWeeklyStage10TokenClaimed, profile.factionCampaignEnabled);
}

}  // namespace

bool CatchUpOnServerClock(PlayerProfile& profile, DateTime now) {
    const auto before = TimedFields(profile);
    DungeonWeekProgress::EnterWeek(profile, DungeonWeeklyRotation::GetWeekIndex(now));
    WarOrders::CatchUp(profile, now);
    // Only ever switches the access on.
    if (FactionCampaignProgression::HasTrustedMainCampaignUnlock(profile)) profile.factionCampaignEnabled = true;
    return TimedFields(profile) != before;
}

}  // namespace qv::service
