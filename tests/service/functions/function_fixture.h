// Calls the service's cloud-script functions as a signed-in player would, on a store in a scratch folder.
#pragma once

#include <string>

#include "base/json.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "fought.h"
#include "service/functions/new_profile.h"
#include "service/functions/run_function.h"
#include "service/store/store.h"
#include "service/store_fixture.h"

namespace qv::test {

class FunctionTest : public StoreTest {
protected:
    FunctionTest() : player(AddPlayer()) {}

    // The whole answer: {"FunctionResult": ...} or {"Error": ...}.
    Json Run(std::string_view function, Json parameter) {
        const Json request = Json::Object({{"FunctionName", function},
                                           {"FunctionParameter", std::move(parameter)},
                                           {"GeneratePlayStreamEvent", true}});
        return service::RunFunction(*store, player, request, now);
    }
    // The function's result record.
    Json Call(std::string_view function, Json parameter = Json::Object()) {
        return Run(function, std::move(parameter))["FunctionResult"];
    }
    template <class Record>
    Record CallFor(std::string_view function, const auto& request) {
        return FromJson<Record>(Call(function, ToJson(request))).value_or(Record{});
    }

    // The report of the battle that `claim` names (its stage, squad and ticket) as the game makes it: the fight that
    // the start froze, played on automatic play, sent once it could have been played.
    BattleSubmission PlayedOnAuto(BattleSubmission claim) {
        const Fought fought = FightOnAuto(*store, player, claim.ticket, service::StageFightSetup);
        now = now + fought.Length();
        return ReportOf(claim, claim.ticket, fought);
    }

    // The profile as the service keeps it; a new player's until a function saved one.
    PlayerProfile Profile() {
        const auto record = store->BeginRead()->LoadProfile(player);
        if (!record) return service::NewServerProfile(player, now);
        return FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{});
    }
    void SaveProfile(const PlayerProfile& profile) {
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }
    template <class Change>
    void ChangeProfile(Change change) {
        PlayerProfile profile = Profile();
        change(profile);
        SaveProfile(profile);
    }

    std::string player;
    DateTime now{2026, 12, 28, 12};
};

}  // namespace qv::test
