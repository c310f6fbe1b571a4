// The account: signing in, the profile, the title configuration and the display name.
#include "backend/offline/local_mock_backend.h"

#include "app/game_services.h"
#include "backend/offline/arena/local_arena_matches.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "backend/offline/local_profile_store.h"
#include "base/asset_files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/display_name_utility.h"
#include "core/profile/player_profile.h"
#include "core/records/title_config.h"
#include "economy/player_level_manager.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv {
namespace {

constexpr int kGuestIdDigits = 12;
constexpr const char* kMinimumVersion = "0.1.0";

}  // namespace

LocalMockBackend::LocalMockBackend() : _arena(std::make_unique<LocalArenaMatches>()) {}

// Defined here because the header only declares LocalArenaMatches, and unique_ptr needs the
// complete type to delete it.
LocalMockBackend::~LocalMockBackend() = default;

ProfileRecovery LocalMockBackend::TakeProfileRecovery() {
    // Reading also resets the value to None, so a second call reports nothing.
    return std::exchange(_profileRecovery, ProfileRecovery::None);
}

void LocalMockBackend::KeepRecovery(ProfileRecovery recovery) {
    if (recovery != ProfileRecovery::None) _profileRecovery = recovery;
}

void LocalMockBackend::DropCachedStores() { LocalLadderSim::DropCachedStore(); }

Task<bool> LocalMockBackend::Initialize() {
    Log::Info("[Backend] Local mock backend initialized");
    return FromResult(true);
}

Task<AuthResult> LocalMockBackend::LoginAsGuest() {
    // The game does not start on another player's profile, so where the two differ the profile's id holds.
    const std::string storedId = Prefs::GetString(PLAYER_ID_KEY);
    _playerId = OrElse(LocalProfileStore::StoredPlayerId(), storedId);
    const bool isNew = _playerId.empty();
    // LoadProfile passes this on, so it must be settled before a new id is made and _playerId
    // stops being empty.
    _knownPlayer = !isNew;
    // Twelve characters of a fresh GUID follow the prefix, 18 in all. From here on IsAuthenticated
    // answers true.
    if (isNew) _playerId = "guest_" + Guid::New().substr(0, kGuestIdDigits);
    if (_playerId != storedId) {
        Prefs::SetAside(PLAYER_ID_KEY);
        Prefs::SetString(PLAYER_ID_KEY, _playerId);
        // A new player's id goes to the disk with their first profile, in one commit: a kill between the two would
        // leave the device knowing a player with no profile, and tell them on the next launch that it was lost.
        if (isNew) {
            KeepRecovery(LocalProfileStore::Load(_playerId).recovery);
        } else {
            // This player is known already and just the id differed, so there is no first profile
            // to wait for and the id is saved alone.
            Prefs::Save();
        }
    }
    // Comes last because the journal belongs to the id settled above.
    _arena->LoadJournal(_playerId);
    return FromResult(
        AuthResult{.success = true, .playerId = _playerId, .sessionToken = "local", .isNewPlayer = isNew});
}

// The token is not looked at: on the device each way of signing in leads to the same local
// account.
Task<AuthResult> LocalMockBackend::LoginWithApple(std::string) { return LoginAsGuest(); }

Task<AuthResult> LocalMockBackend::LoginWithGoogle(std::string) { return LoginAsGuest(); }

std::shared_ptr<PlayerProfile> LocalMockBackend::LoadProfile() {
    const auto [profile, recovery] = LocalProfileStore::Load(_playerId, _knownPlayer);
    KeepRecovery(recovery);
    // Called for its effect. An arena attack still waiting in the journal is written into the
    // freshly loaded profile before anyone sees it.
    ArenaOf(*profile);
    // Saves when the level manager reports true, so an ordinary load does not write the profile
    // here.
    if (PlayerLevelManager::EnsureCurrentXpCurve(*profile)) LocalProfileStore::Save(*profile);
    return profile;
}

std::shared_ptr<PlayerProfile> LocalMockBackend::ActiveProfile() {
    const std::shared_ptr<PlayerProfile> current = GameServices::Player();
    return current ? current : LoadProfile();
}

LocalArenaMatches& LocalMockBackend::ArenaOf(PlayerProfile& profile) {
    // The signed-in id comes first, then the profile's own, then the ladder's fixed id, so that
    // the journal has an owner even before a login.
    _arena->LoadJournal(OrElse(_playerId, OrElse(profile.playerId, LocalLadderSim::YOU_ID)));
    // Needs the journal loaded above, since the pending attack is read from there.
    _arena->ApplyPendingCommit(profile);
    return *_arena;
}

Task<std::shared_ptr<PlayerProfile>> LocalMockBackend::LoadPlayerProfile() { return FromResult(LoadProfile()); }

Task<bool> LocalMockBackend::SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) {
    // A null profile answers false without reaching the store.
    return FromResult(profile && LocalProfileStore::Save(*profile));
}

// The account reset that follows wipes the whole preference store.
Task<bool> LocalMockBackend::DeleteMyAccount() { return FromResult(true); }

// Accepts whatever it is given and sends the ids back; nothing is stored here.
Task<StarterRegistrationResult> LocalMockBackend::RegisterStarterHero(std::string heroId, std::string instanceId) {
    return FromResult(StarterRegistrationResult{.success = true, .heroId = heroId, .instanceId = instanceId});
}

Task<std::optional<TitleConfig>> LocalMockBackend::FetchTitleConfig() {
    TitleConfig config;
    config.gameVersion = Device::AppVersion();
    // The running version is reported as the latest for both platforms, so comparing the two finds
    // no update to offer.
    config.latestVersion = config.androidLatestVersion = config.iosLatestVersion = config.gameVersion;
    config.minRequiredVersion = config.androidMinRequiredVersion = config.iosMinRequiredVersion = kMinimumVersion;
    config.announcement = "Welcome to Quorvane!";
    // The news that the service also serves, from the same file.
    if (const auto text = AssetFiles::Read("data/Service/title_data.json")) {
        // Text that does not parse is replaced by an empty object, and notes that are not a string
        // are skipped, so a bad file costs the player the news and not the configuration.
        const Json notes = Json::Parse(*text).value_or(Json::Object())["patch_notes"];
        if (notes.IsString()) config.balanceValues["patch_notes"] = notes.AsString();
    }
    return FromResult(std::optional(std::move(config)));
}

Task<ChangeNameResult> LocalMockBackend::TryChangeDisplayName(std::string newName) {
    // Runs before the profile is looked up, so a bad name is reported as such even when no player
    // is active.
    const ChangeNameResult result = DisplayNameValidator::Validate(newName);
    if (!result.success) return FromResult(result);
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) {
        return FromResult(
            ChangeNameResult{.errorCode = "NotAuthenticated", .errorMessage = "No active player profile."});
    }
    // Takes the validator's finalName rather than the text that was typed, so the profile and the
    // answer agree.
    profile->displayName = result.finalName;
    LocalProfileStore::Save(*profile);
    return FromResult(result);
}

}  // namespace qv
