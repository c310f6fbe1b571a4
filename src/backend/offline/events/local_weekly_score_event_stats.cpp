/*
 * Runs two weekly events on the same board code, each with its own configuration of storage keys,
 * names, calendar and profile fields. The status calls first move the profile to the active event
 * and then read its standing, since the board takes the score from the profile only when the event
 * ids match. Pages, submissions and claims go straight to the board. Nothing here adds event
 * points to the profile.
 */
#include "backend/offline/events/local_weekly_score_event_stats.h"

#include "backend/offline/events/local_event_board.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_manager.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {
namespace {

constexpr std::string_view kBossFirstNames[] = {"Plato",  "Aristotle", "Aethon", "Brindle", "Cinder", "Elara",
                                                "Fynric", "Kaelan",    "Lyrana", "Nyssa",   "Pyrrha", "Rhylan"};
constexpr std::string_view kBossLastNames[] = {"Bossbane", "the Brave",    "Lightbringer", "Ironheart",
                                               "Dawnstar", "the Vigilant", "Soulforge",    "Dragonkin"};
constexpr std::string_view kRelicFirstNames[] = {"Aeris",  "Balthor", "Cassia", "Dorian", "Eirlys",  "Fenwick",
                                                 "Isolde", "Kestrel", "Loriah", "Marrek", "Sylvara", "Torvald"};
constexpr std::string_view kRelicLastNames[] = {"Shardseeker", "the Hunter",  "Relicborn",  "Stormguard",
                                                "Duskblade",   "the Patient", "Runeweaver", "Grimward"};

// The prefix is part of the storage key, so changing it would leave the boards already stored
// unread. The member pointers keep this event's id, score and last claim apart from those of the
// other events.
constexpr LocalEventBoard kBossBoard{
    .prefKeyPrefix = "local_weekly_boss_event_",
    .botIdPrefix = "boss_event_ai_",
    .names = {kBossFirstNames, kBossLastNames},
    .calendar = WeeklyBossEventSchedule::Calendar,
    .profileEventId = &PlayerProfile::weeklyBossEventId,
    .profileScore = &PlayerProfile::weeklyBossEventScore,
    .lastClaimedId = &PlayerProfile::weeklyBossEventLastClaimedId,
};

// Shares no key prefix or profile field with the boss board, so a player can take part in both
// events at once and claim each on its own.
constexpr LocalEventBoard kRelicBoard{
    .prefKeyPrefix = "local_weekly_relic_event_",
    .botIdPrefix = "relic_event_ai_",
    .names = {kRelicFirstNames, kRelicLastNames},
    .calendar = WeeklyRelicEventSchedule::Calendar,
    .profileEventId = &PlayerProfile::weeklyRelicEventId,
    .profileScore = &PlayerProfile::weeklyRelicEventScore,
    .lastClaimedId = &PlayerProfile::weeklyRelicEventLastClaimedId,
};

}  // namespace

WeeklyBossEventStatus LocalWeeklyBossEventStats::GetStatus(PlayerProfile* profile) {
    const WeeklyEventWindow window = WeeklyBossEventSchedule::LeaderboardWindow(Clock::UtcNow());
    // Only an active window moves the profile. During the claim window it stays where it is,
    // because the claim still needs the event id and score it holds.
    if (profile && window.isActive) WeeklyBossEventManager::EnsureActiveProfileEvent(*profile, window.eventId);
    auto status = kBossBoard.GetStatus<WeeklyBossEventStatus>(window, WeeklyBossEventSchedule::Title, profile);
    // Set here because the board's shared status code knows nothing of reward schemas.
    status.rewardSchemaVersion = WeeklyBossEventRewardTiers::RebalancedSchemaVersion;
    return status;
}

LadderPage LocalWeeklyBossEventStats::GetPage(const std::string& eventId, int startRank, int count,
                                              const PlayerProfile* profile) {
    // The profile is only read, but the board's store is written, as with each page.
    return kBossBoard.GetPage(eventId, startRank, count, profile);
}

bool LocalWeeklyBossEventStats::Submit(const std::string& eventId, int score, const PlayerProfile* profile) {
    // This changes the board row alone. The profile keeps its own score, and the next page goes
    // back to that.
    return kBossBoard.Submit(eventId, score, profile);
}

WeeklyBossEventClaimResult LocalWeeklyBossEventStats::Claim(const std::string& eventId,
                                                            const std::shared_ptr<PlayerProfile>& profile) {
    // On success the board grants the reward, notes the event as claimed and then saves the
    // profile, so both go out together. A repeated claim answers success with the message that it
    // was already claimed.
    auto result = kBossBoard.Claim<WeeklyBossEventClaimResult, WeeklyBossEventRewardTiers>(eventId, profile);
    // Stamped on refusals as well, so the caller can read the version whatever the outcome.
    result.rewardSchemaVersion = WeeklyBossEventRewardTiers::RebalancedSchemaVersion;
    return result;
}

WeeklyRelicEventStatus LocalWeeklyRelicEventStats::GetStatus(PlayerProfile* profile) {
    const WeeklyEventWindow window = WeeklyRelicEventSchedule::LeaderboardWindow(Clock::UtcNow());
    // The profile has to be on this event before the standing is read, or its score would show as
    // 0.
    if (profile && window.isActive) WeeklyRelicEventManager::EnsureActiveProfileEvent(*profile, window.eventId);
    auto status = kRelicBoard.GetStatus<WeeklyRelicEventStatus>(window, WeeklyRelicEventSchedule::Title, profile);
    status.bossId = WeeklyRelicEventSchedule::BossIdForWindow(window);
    // Takes the end of this claim window as the start of the next hunt. The answer depends on the
    // window, not on the moment of asking, so it stays the same for as long as this window is
    // shown.
    status.nextBossId = WeeklyRelicEventSchedule::BossIdForStart(window.claimUntilUtc);
    return status;
}

LadderPage LocalWeeklyRelicEventStats::GetPage(const std::string& eventId, int startRank, int count,
                                               const PlayerProfile* profile) {
    return kRelicBoard.GetPage(eventId, startRank, count, profile);
}

bool LocalWeeklyRelicEventStats::Submit(const std::string& eventId, int score, const PlayerProfile* profile) {
    // An empty event id is refused here, while a page takes it to mean the current hunt.
    return kRelicBoard.Submit(eventId, score, profile);
}

WeeklyRelicEventClaimResult LocalWeeklyRelicEventStats::Claim(const std::string& eventId,
                                                              const std::shared_ptr<PlayerProfile>& profile) {
    // The board's answer goes out unchanged; unlike the boss claim, it gets no schema version.
    return kRelicBoard.Claim<WeeklyRelicEventClaimResult, WeeklyRelicEventRewardTiers>(eventId, profile);
}

}  // namespace qv
