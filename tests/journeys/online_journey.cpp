/*
 * Ties a launched game to a local service through files: the game's data folder holds the address
 * and player id, and a clock file can carry virtual time to the service. Making an account runs
 * one launch, stops the service, edits its store and starts it again. Store access takes the id
 * which that launch saved.
 */
#include "journeys/online_journey.h"

#include <filesystem>
#include <fstream>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/record.h"
#include "service/store/store.h"

namespace qv::test {

namespace {

std::string ClockFileIn(const TempFolder& folder) { return folder.Path() + "/now"; }

}  // namespace

// The comma expression writes the clock file before `service` is constructed with its path. This
// relies on the declaration order in the class: clockFolder, keepsGameTime, service.
OnlineJourney::OnlineJourney(KeepingGameTime)
    : keepsGameTime((ShowTheServiceTheTime(Clock::UtcNow()), true)),
      service({serviceFolder.Path(), "", WithoutAccountRate({"--clock-file", ClockFileIn(clockFolder)})}) {}

OnlineJourney::OnlineJourney(std::vector<std::string> serviceArguments)
    : service({serviceFolder.Path(), "", WithoutAccountRate(std::move(serviceArguments))}) {}

std::vector<std::string> OnlineJourney::WithoutAccountRate(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--account-rate", "0"});
    return arguments;
}

void OnlineJourney::ShowTheServiceTheTime(DateTime now) const {
    const std::string file = ClockFileIn(clockFolder);
    // The temporary stream closes at the end of this statement, so the rename puts a complete file
    // in place and a reader never meets a half-written time.
    std::ofstream(file + ".next", std::ios::trunc) << now.ToIso() << '\n';
    std::filesystem::rename(file + ".next", file);
}

void OnlineJourney::PlayOnline() { PlayOnlineAt(service.Url()); }

void OnlineJourney::PlayOnlineThrough(const DroppingRelay& relay) { PlayOnlineAt(relay.Url()); }

void OnlineJourney::PlayOnlineAt(const std::string& url) {
    std::ofstream(DataPath() + "/server_address", std::ios::trunc) << url << '\n';
    if (!keepsGameTime) return;
    ShowTheServiceTheTime(Clock::UtcNow());
    // `shown` lives in the closure between frames, limiting writes to one per second of game time:
    // after one at 10.0, a frame at 10.9 is skipped and one at 11.0 writes.
    Driver::ObserveFrames([this, shown = DateTime()]() mutable {
        const DateTime now = Clock::UtcNow();
        if (now - shown < TimeSpan::FromSeconds(1)) return;
        ShowTheServiceTheTime(now);
        shown = now;
    });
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
        // A launch runs in its own process, so the id returns through a file.
        std::ofstream(DataPath() + "/player-id") << GameServices::SignedInPlayerId();
    });
    service.Kill();
    ChangeStoredProfile(prepare);
    service.Restart();
}

PlayerProfile OnlineJourney::StoredProfile() {
    auto store = service::OpenStore({serviceFolder.Path(), ""});
    const auto record = store->BeginRead()->LoadProfile(PlayerId());
    // A missing or unreadable record yields a default profile.
    return record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{}) : PlayerProfile{};
}

void OnlineJourney::ChangeStoredProfile(const std::function<void(PlayerProfile&)>& change) {
    auto store = service::OpenStore({serviceFolder.Path(), ""});
    auto transaction = store->BeginForPlayer(PlayerId());
    PlayerProfile player = FromJsonText<PlayerProfile>(transaction->LoadProfile(PlayerId())->recordJson).value();
    change(player);
    // The revision rises in the profile before saving, so the record's number and its JSON agree:
    // 7 becomes 8 in both.
    ++player.progressionRevision;
    transaction->SaveProfile(PlayerId(), {player.progressionRevision, ToJsonText(player)});
    transaction->Commit();
}

PlayerProfile& OnlineJourney::Player() { return *GameServices::Player(); }

void OnlineJourney::ToTheMenu() {
    Boot();
    game.UntilScene("MainMenu");
    game.Wait(2);
}

void OnlineJourney::TapAndWait(const std::string& target, double seconds) {
    game.Tap(target);
    game.Wait(seconds);
}

}  // namespace qv::test
