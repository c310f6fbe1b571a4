// Star milestones as instant claims: checked on the device, their rewards frozen and journalled, then applied at once.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/strings.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_outbox.h"
#include "economy/rules/star_claim_rules.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

using ClaimResult = ChapterStarRewardClaimResult;
using Frozen = std::vector<StarRewardGrant>;
namespace Rules = StarClaimRules;
namespace Stars = ChapterStarRewardManager;

// Checks a star reward claim on the device and grants it without waiting for the server. Both
// claim functions verify the account, fix the reward list and derive a request id, then hand a
// StarClaim and an apply callback to JournalAndApply. Online, the claim is written to the outbox
// before the callback changes the profile, and the outbox is drained after success; offline, the
// callback runs without a journal. The request id ties repeated claims to one entry, which must
// match the new claim in full.
constexpr const char* kRefreshing = "Reward state is refreshing. Please try again.";

ClaimResult Unavailable() { return ClaimResult::Refused("reward_unavailable", "Reward unavailable"); }
ClaimResult Unsupported() {
    return ClaimResult::Refused("unsupported_chapter", "Chapter rewards are unavailable for this game mode");
}
ClaimResult ContractInvalid() { return ClaimResult::Refused("reward_contract_invalid", "Reward unavailable"); }

// What a claim is about, as its entry records it.
struct StarClaim {
    std::string kind;
    std::string requestId;
    // Stays 0 for a boss claim, as bossId stays empty for a chapter claim; matching against an
    // entry compares both whatever the kind.
    int chapter = 0;
    std::string bossId;
    int threshold = 0;
    // -1 means that the claim has no dungeon week.
    int dungeonWeek = -1;
    Frozen frozen;
};

// Nothing when the claim may go on: the profile is the signed-in player's, and the server client agrees.
std::optional<ClaimResult> RefuseAccount(const GameServices& services, const PlayerProfile& profile) {
    // Compares addresses, not player ids: a copy or an older profile object of the same player is
    // refused, since changes to it would not reach the current one.
    if (services.CurrentPlayer().get() != &profile) return Stars::AccountContextChangedFailure();
    const auto& backend = services.Backend();
    // Offline there is no server session to compare with, so the check above has to be enough.
    if (backend->IsOffline()) return std::nullopt;
    // A blank id is refused before the comparison, so two blank ids cannot pass as the same
    // player.
    if (!backend->IsAuthenticated() || IsBlank(backend->PlayerId()) || backend->PlayerId() != profile.playerId)
        return Stars::AccountContextChangedFailure();
    return std::nullopt;
}

// An entry journalled for the same request id must be this very claim.
bool EnsureLegacyStarEntryAndMatch(ClaimEntry& entry, const StarClaim& claim) {
    // A difference in any of these means that one request id stands for two claims. The entry is
    // left unchanged and Journal asks the player to try again.
    if (entry.kind != claim.kind || entry.tier != claim.chapter || entry.id != claim.bossId ||
        entry.threshold != claim.threshold || entry.dungeonWeek != claim.dungeonWeek)
        return false;
    if (!entry.frozenRewards.empty()) return LimitedProgressRewardMultisetMatches(entry.frozenRewards, claim.frozen);
    // Journalled before its rewards were frozen.
    if (entry.projectionApplied) return false;
    entry.frozenRewards = CloneFrozenRewards(claim.frozen);
    // A failed save counts as no match, so this call does not go ahead on an unsaved reward list.
    return SaveOutbox();
}

struct Journalled {
    std::optional<ClaimResult> refusal;
    // True when this call added the entry; JournalAndApply may then remove it if applying fails.
    // False without a refusal means that an earlier matching entry is reused.
    bool created = false;
};

Journalled Journal(const StarClaim& claim) {
    if (IsKnownRejected(claim.requestId)) return {ClaimResult::Refused("claim_rejected", kRefreshing)};
    // Has to run before the entry lookup and before State().outbox is dereferenced below.
    EnsureLoaded();
    if (const auto entry = FindEntry(claim.requestId)) {
        if (EnsureLegacyStarEntryAndMatch(*entry, claim)) return {};
        // The conflicting entry stands in the way of this claim, so a refresh and a drain are
        // started before the player is asked to retry.
        RequestTrustedRefresh();
        DrainAsync();
        return {ClaimResult::TryAgain("request_mismatch", kRefreshing)};
    }
    State().outbox->entries.push_back(std::make_shared<ClaimEntry>(ClaimEntry{.kind = claim.kind,
                                                                              .tier = claim.chapter,
                                                                              .requestId = claim.requestId,
                                                                              .id = claim.bossId,
                                                                              .threshold = claim.threshold,
                                                                              .dungeonWeek = claim.dungeonWeek,
                                                                              .frozenRewards = claim.frozen}));
    // Without a stored entry the reward must not be shown, so the entry is dropped from memory and
    // the outbox is saved again to match.
    if (!SaveOutbox()) {
        RemoveEntries(claim.requestId);
        SaveOutbox();
        return {
            ClaimResult::TryAgain("local_journal_unavailable", "Could not safely queue the reward. Please try again.")};
    }
    return {.created = true};
}

// Journals the claim (online), applies it through the manager, and settles the journal with the manager's answer.
template <class Apply>
ClaimResult JournalAndApply(const StarClaim& claim, bool online, Apply apply, PlayerProfile& profile, bool dungeon) {
    Journalled journalled;
    if (online) {
        // Journalling comes before apply(): if the game stops in between, the stored entry still
        // records the claim.
        journalled = Journal(claim);
        if (journalled.refusal) return *journalled.refusal;
    }
    ClaimResult result = apply();
    if (result.success) {
        if (dungeon) DungeonProgressStore::SaveFromProfile(profile);
        if (online) {
            // Marked before draining, because RollBackStarPresentation ignores an entry that is
            // not marked as applied.
            MarkProjectionApplied(claim.requestId);
            DrainAsync();
        }
    } else if (journalled.created) {
        // An entry found from an earlier call stays, as that claim may still be waiting for the
        // server.
        RemoveEntries(claim.requestId);
        SaveOutbox();
    }
    return result;
}

struct ChapterRules {
    std::optional<ClaimResult> refusal;
    bool dungeon = false;
    int dungeonWeek = -1;
};

ChapterRules CheckChapter(const ChapterData& chapter, const PlayerProfile& profile, int threshold, bool hard,
                          bool online) {
    const int number = chapter.chapterNumber;
    // Hard difficulty wins: a dungeon chapter claimed as hard follows the hard rules and carries
    // no week.
    const bool dungeon = !hard && DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    const bool supported =
        hard ? CampaignDifficultyProgression::SupportsChapter(&chapter) : Stars::SupportsChapterStarRewards(&chapter);
    if (!supported) return {Unsupported()};
    if (!hard && online && Stars::IsFactionCampaignChapter(number))
        return {
            ClaimResult::Refused("faction_server_claim_required", "Faction rewards must be verified by the server")};
    // The condition is `hard || dungeon` as a whole. Those two use the ten-step rule, while other
    // chapters are checked against their own star maximum.
    const bool valid = hard || dungeon ? Rules::IsValidTenStepThreshold(threshold)
                                       : Rules::IsValidMainThreshold(threshold, Stars::GetMaxStars(&chapter));
    if (!valid) return {Stars::InvalidRequestFailure()};
    if (!dungeon) return {};
    // The week becomes part of the request id, so a negative one is not accepted online. Offline
    // nothing is journalled and the claim goes on with it.
    if (profile.trustedDungeonProgressWeek < 0 && online)
        return {ClaimResult::TryAgain("dungeon_profile_stale", "Refresh the Dungeon before claiming this reward")};
    return {.dungeon = true, .dungeonWeek = profile.trustedDungeonProgressWeek};
}

}  // namespace

bool LimitedProgressRewardMultisetMatches(const std::vector<StarRewardGrant>& expected,
                                          const std::vector<StarRewardGrant>& actual) {
    return Rules::RewardMultisetMatches(expected, actual);
}

ClaimResult ClaimChapterStarInstant(const ChapterData* chapter, PlayerProfile& profile, int threshold,
                                    ContentDifficultyTier difficulty) {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !chapter) return Unavailable();
    if (const auto refusal = RefuseAccount(*services, profile)) return *refusal;
    const bool online = !services->Backend()->IsOffline();
    const bool hard = difficulty == ContentDifficultyTier::Tier2;
    const ChapterRules rules = CheckChapter(*chapter, profile, threshold, hard, online);
    if (rules.refusal) return *rules.refusal;

    const int number = chapter->chapterNumber;
    // Frozen before journalling, so that the entry, and later the comparison with the server's
    // answer, use the list promised at this moment. An unusable list ends the claim before
    // anything is stored.
    const auto frozen =
        Rules::TryFreezeStarRewards(hard ? Stars::GetHardCampaignRewards(number, threshold)
                                         : Stars::GetRewards(number, threshold, Stars::GetMaxStars(chapter)));
    if (!frozen) return ContractInvalid();
    // Built from chapter, threshold and, for dungeons, the week, so a repeated claim can find its
    // earlier entry. Threshold 20 of one dungeon in weeks 5 and 6 is thus two claims, not one.
    const std::string requestId = hard            ? Rules::HardChapterRequestId(number, threshold)
                                  : rules.dungeon ? Rules::DungeonRequestId(number, rules.dungeonWeek, threshold)
                                                  : Rules::ChapterRequestId(number, threshold);
    const StarClaim claim{.kind = hard ? "star_hard_chapter" : "star_chapter",
                          .requestId = requestId,
                          .chapter = number,
                          .threshold = threshold,
                          .dungeonWeek = rules.dungeonWeek,
                          .frozen = *frozen};
    // The callback captures by reference, which holds because JournalAndApply runs it before
    // returning.
    return JournalAndApply(
        claim, online,
        [&] {
            return hard ? Stars::ClaimHardCampaignInstant(chapter, profile, threshold)
                        : Stars::Claim(chapter, profile, threshold, true);
        },
        profile, rules.dungeon);
}

ClaimResult ClaimBossStarInstant(const BossDefinition* boss, PlayerProfile& profile, int threshold) {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !boss) return Unavailable();
    if (const auto refusal = RefuseAccount(*services, profile)) return *refusal;
    const bool online = !services->Backend()->IsOffline();
    const std::string requestId = Rules::BossRequestId(boss->bossId, threshold);
    // Journal repeats this check; made here, it answers before the reward list is looked up.
    if (online && IsKnownRejected(requestId)) return ClaimResult::Refused("claim_rejected", kRefreshing);
    const auto frozen = Rules::TryFreezeStarRewards(
        BossStarRewardManager::GetRewards(boss, threshold, BossStarRewardManager::GetMaxStars(boss)));
    if (!frozen) return ContractInvalid();
    // chapter and dungeonWeek keep their defaults, 0 and -1, and the entry records them so.
    const StarClaim claim{
        .kind = "star_boss", .requestId = requestId, .bossId = boss->bossId, .threshold = threshold, .frozen = *frozen};
    return JournalAndApply(
        claim, online, [&] { return BossStarRewardManager::Claim(boss, profile, threshold, true); }, profile, false);
}

}  // namespace qv::OptimisticClaimCoordinator
