#include "journeys/online_journey.h"

#include <fstream>

#include "app/game_services.h"
#include "base/record.h"
#include "service/store/store.h"

namespace qv::test {

void OnlineJourney::PlayOnline() {
    std::ofstream(DataPath() + "/server_address", std::ios::trunc) << service.Url() << '\n';
}

std::string OnlineJourney::PlayerId() const {
    std::string id;
    std::ifstream(DataPath() + "/player-id") >> id;
    return id;
}

void OnlineJourney::MakeAccountOnTheService(const std::function<void(PlayerProfile&)>& prepare) {
    PlayOnline();
    Launch([&] {
        Boot();
        game.UntilScene("Battle");
        std::ofstream(DataPath() + "/player-id") << GameServices::SignedInPlayerId();
    });
    service.Kill();
    ChangeStoredProfile(prepare);
    service.Restart();
}

PlayerProfile OnlineJourney::StoredProfile() {
    auto store = service::OpenStore({serviceFolder.Path(), ""});
    const auto record = store->BeginRead()->LoadProfile(PlayerId());
    return record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{}) : PlayerProfile{};
}

void OnlineJourney::ChangeStoredProfile(const std::function<void(PlayerProfile&)>& change) {
    auto store = service::OpenStore({serviceFolder.Path(), ""});
    auto transaction = store->BeginForPlayer(PlayerId());
    PlayerProfile player = FromJsonText<PlayerProfile>(transaction->LoadProfile(PlayerId())->recordJson).value();
    change(player);
    ++player.progressionRevision;
    transaction->SaveProfile(PlayerId(), {player.progressionRevision, ToJsonText(player)});
    transaction->Commit();
}

PlayerProfile& OnlineJourney::Player() { return *GameServices::Player(); }

void OnlineJourney::TapAndWait(const std::string& target, double seconds) {
    game.Tap(target);
    game.Wait(seconds);
}

}  // namespace qv::test
