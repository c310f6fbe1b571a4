/*
 * Writes an account, its custom id if there is one, and its profile in a single transaction.
 */
#include "support/veteran_account.h"

#include "base/record.h"
#include "core/profile/player_profile.h"
#include "service/functions/new_profile.h"
#include "service/store/store.h"

namespace qv::test {

void AddVeteran(service::Store& store, const std::string& playerId, const std::string& customId, DateTime now,
                Veteran standing) {
    auto tx = store.BeginForPlayer(playerId);
    // Dated back from `now`: an ageDays of 30 gives a creation time 30 days earlier.
    tx->InsertAccount({playerId, "", (now - TimeSpan::FromDays(standing.ageDays)).UnixMilliseconds()});
    if (!customId.empty()) tx->InsertCustomId(customId, playerId);
    PlayerProfile profile = service::NewServerProfile(playerId, now);
    profile.playerLevel = standing.level;
    profile.tutorialComplete = true;
    // The revision stored beside the JSON comes from the same profile, so the two agree.
    tx->SaveProfile(playerId, {profile.progressionRevision, ToJsonText(profile)});
    tx->Commit();
}

}  // namespace qv::test
