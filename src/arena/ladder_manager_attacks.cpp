#include <map>

#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "events/weekly_arena_event_manager.h"

namespace qv {
namespace {

constexpr double TemporarilyUnavailableTargetSeconds = 120;

// By owner and target.
std::map<std::pair<std::string, std::string>, double> unavailableUntil;

LadderAttackResult AccountChanged(const char* message) {
    return {.errorMessage = message, .errorCode = "account_changed"};
}

}  // namespace

void LadderManager::MarkAttackTargetTemporarilyUnavailable(const std::string& ownerPlayerId,
                                                           const std::string& targetPlayerId) {
    if (ownerPlayerId.empty() || targetPlayerId.empty()) return;
    unavailableUntil[{Trim(ownerPlayerId), Trim(targetPlayerId)}] =
        Time::RealtimePrecise() + TemporarilyUnavailableTargetSeconds;
}

bool LadderManager::IsAttackTargetTemporarilyUnavailable(const std::string& targetPlayerId) {
    const auto player = GameServices::Player();
    if (!player) return false;
    const double* deadline = Lookup(unavailableUntil, std::pair(Trim(player->playerId), Trim(targetPlayerId)));
    return deadline && Time::RealtimePrecise() < *deadline;
}

Task<LadderAttackResult> LadderManager::SubmitAttackResult(bool attackerWon) {
    const AccountFence account = AccountFence::Capture();
    if (!account.IsCurrent()) co_return AccountChanged("Arena service is unavailable for the active account");
    const std::shared_ptr<LadderEntry> target =
        PvPContext::IsLadderMatch() ? PvPContext::LadderTarget() : AttackTarget();
    if (!target || target->playerId.empty()) co_return {.errorMessage = "Arena opponent was lost"};

    Log::Info("[Arena] Submitting verified result for {}: won={}", target->playerId, BoolText(attackerWon));
    const LadderAttackResult result = co_await account.backend->SubmitLadderAttack(target->playerId, attackerWon);
    if (!account.IsCurrent()) co_return AccountChanged("The Arena result belongs to the previous account");
    if (!result.success) {
        Log::Warning("[Arena] Result rejected: {}", OrElse(result.errorMessage, "no response"));
        co_return result;
    }

    PlayerProfile& profile = *account.profile;
    WeeklyArenaEventManager::RecordAcceptedResult(result, *account.backend, profile);
    if (result.newRank > 0) {
        profile.ladderRank = result.newRank;
        if (profile.ladderBestRank == 0 || result.newRank < profile.ladderBestRank)
            profile.ladderBestRank = result.newRank;
    }
    RefreshArenaState(true);
    ArenaStateChanged().Raise();
    Log::Info("[Arena] Result accepted: won={} oldRank={} newRank={} swapped={}", BoolText(result.attackerWon),
              result.oldRank, result.newRank, BoolText(result.positionsSwapped));
    co_return result;
}

}  // namespace qv
