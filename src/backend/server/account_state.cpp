// Who is signed in, the account generation and its fence, and the marker of a fresh account.
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "backend/server/play_fab_backend.h"
#include "core/profile/player_profile.h"
#include "platform/http_service_client.h"
#include "platform/prefs.h"
#include "platform/server_address.h"

namespace qv {

// Null when no address is set. A refused address still gives a backend, but no HTTP client is
// installed for it.
std::shared_ptr<IBackendService> PlayFabBackend::Create() {
    const std::string url = ServerAddress::Get();
    if (url.empty()) return nullptr;
    if (const std::string problem = HttpServiceClient::CheckAddress(url); !problem.empty()) {
        Log::Error("[PlayFab] The server's address is refused: {}", problem);
    } else {
        ServiceClient::Install(std::make_shared<HttpServiceClient>(url));
    }
    return std::make_shared<PlayFabBackend>();
}

PlayFabBackend::PlayFabBackend() = default;
PlayFabBackend::~PlayFabBackend() = default;

// The const cast is needed because a const method sees itself as const. The result is null when no
// shared_ptr owns the backend, so it cannot be used from the constructor.
std::shared_ptr<PlayFabBackend> PlayFabBackend::Self() const {
    return std::static_pointer_cast<PlayFabBackend>(std::const_pointer_cast<IBackendService>(weak_from_this().lock()));
}

// Gives a test that a callback can ask later whether its account is still the active one. It holds
// the backend weakly and answers false once that is gone.
std::function<bool()> PlayFabBackend::FenceFor(std::string ownerPlayerId, int64_t accountGeneration) const {
    return [self = std::weak_ptr(Self()), ownerPlayerId = std::move(ownerPlayerId), accountGeneration] {
        const auto backend = self.lock();
        return backend && backend->IsCurrentAccountOperation(ownerPlayerId, accountGeneration);
    };
}

// The id alone is not enough: a player who signs out and in again has the same id, but work begun
// under generation 7 must not count under 8. While a transition runs, nothing passes.
bool PlayFabBackend::IsCurrentAccountOperation(const std::string& ownerPlayerId, int64_t accountGeneration) const {
    return _isAuthenticated && !_accountTransitionInProgress && !ownerPlayerId.empty() && _playerId == ownerPlayerId &&
           accountGeneration == _accountGeneration;
}

std::shared_ptr<PlayerProfile> PlayFabBackend::CurrentOwnedProfile(const std::string& ownerPlayerId,
                                                                   int64_t accountGeneration) const {
    if (!IsCurrentAccountOperation(ownerPlayerId, accountGeneration)) return nullptr;
    const GameServices* services = GameServices::Instance();
    const std::shared_ptr<PlayerProfile> player = services ? services->CurrentPlayer() : nullptr;
    // The game's current player is held apart from this backend and may still be another
    // account's, so its id is compared too.
    return player && player->playerId == ownerPlayerId ? player : nullptr;
}

// Cuts off the work of the account so far: raising the generation makes its fences fail. The
// caller has to end the transition by adopting a player, forgetting the account or lowering the
// flag after a failed login.
void PlayFabBackend::BeginAccountTransition(bool invalidateGuestLogin) {
    if (invalidateGuestLogin) {
        // The gate guards the two guest login counters; raising them marks a guest login under way
        // as outdated.
        const std::lock_guard lock(_guestLoginGate);
        ++_guestLoginOperationGeneration;
        ++_guestLoginAttemptGeneration;
    }
    _referralHeroInstanceFence.reset();
    _accountTransitionInProgress = true;
    _authenticatedAccountCreatedThisSession = false;
    ++_accountGeneration;
    ++_battleContextGeneration;
    ResetInFlightBattleState();
    PvPContext::ClearAuthoritativeArenaMatchTicket();
}

// Empties the battle tasks together with the owners, generations and tickets kept beside them, so
// that the next account finds no half of a former battle. A new field of this kind has to be reset
// here too.
void PlayFabBackend::ResetInFlightBattleState() {
    _battleStartFlowTask = {};
    _battleStartFlowOwner.clear();
    _battleStartFlowAccountGeneration = 0;
    _battleStartFlowRequestKey.clear();
    _beginBattleTask = {};
    _activeBattleTicket.clear();
    _activeBattleStageId.clear();
    _activeBattlePlausibilitySchemaVersion = 0;
    _activeBattlePartySnapshotId.clear();
    _activeBattleOwner.clear();
    _activeArenaMatch.reset();
    _activeBattleHeroInstanceIds.clear();
    _activeBattleSubmissionTask = {};
    _activeBattleSubmissionTicket.clear();
    _activeBattleSubmissionOwner.clear();
    _activeBattleSubmissionAccountGeneration = 0;
    _activeLadderAttackTask = {};
    _activeLadderAttackTaskOwner.clear();
    _activeLadderAttackTaskAccountGeneration = 0;
    _activeLadderAttackTaskBattleGeneration = 0;
    _activeLadderAttackTaskTicket.clear();
    _activeLadderAttackTaskStageId.clear();
    _activeLadderAttackTaskTargetId.clear();
    _activeLadderAttackTaskWon = false;
}

void PlayFabBackend::AdoptAuthenticatedPlayer(const std::string& playerId) {
    // A login that returns the same player begins no transition, so the generation stays and
    // fences made before still hold. For another player this has to run before the id is set and
    // the flag is lowered, as it raises the flag itself.
    if (playerId != _playerId) BeginAccountTransition(false);
    _playerId = playerId;
    _accountTransitionInProgress = false;
    // An empty id ends the transition but leaves nobody signed in.
    _isAuthenticated = !playerId.empty();
    if (_isAuthenticated) InstallSessionRenewal();
}

// Unlike ForgetSignedInAccount, keeps the player id and the credentials and leaves the transition
// open, so fences fail until a player is adopted.
void PlayFabBackend::InvalidateAccountContextForRestart() {
    BeginAccountTransition(true);
    _isAuthenticated = false;
}

void PlayFabBackend::ForgetSignedInAccount() {
    ServiceClient::Get().ForgetAllCredentials();
    _playerId.clear();
    _isAuthenticated = false;
    _accountTransitionInProgress = false;
}

bool PlayFabBackend::IsFreshAccountBootstrapPending() const {
    const std::string customId = Prefs::GetString(CUSTOM_ID_KEY);
    // The marker counts only for the guest id that the device uses now; one left by another id is
    // ignored. The test for empty keeps two missing keys from passing as a match.
    return !customId.empty() && customId == Prefs::GetString(FRESH_BOOTSTRAP_CUSTOM_ID_KEY);
}

void PlayFabBackend::MarkFreshBootstrapPending(const std::string& customId) {
    if (customId.empty()) return;
    Prefs::SetString(FRESH_BOOTSTRAP_CUSTOM_ID_KEY, customId);
    if (!Prefs::Save()) Log::Warning("[PlayFab] Could not persist fresh-bootstrap marker: the store refused the write");
}

// For callers that need not know whether the marker was cleared on disk.
void PlayFabBackend::CompleteFreshAccountBootstrap(const std::string& ownerPlayerId, int64_t accountGeneration) {
    TryCompleteFreshAccountBootstrap(ownerPlayerId, accountGeneration);
}

bool PlayFabBackend::TryCompleteFreshAccountBootstrap(const std::string& ownerPlayerId, int64_t accountGeneration) {
    // An outdated caller must not clear the marker of the account that followed.
    if (!IsCurrentAccountOperation(ownerPlayerId, accountGeneration)) return false;
    // Lowered before the save, so it stays down even when false is returned; false then means that
    // the marker may be back after a restart.
    _authenticatedAccountCreatedThisSession = false;
    Prefs::DeleteKey(FRESH_BOOTSTRAP_CUSTOM_ID_KEY);
    if (Prefs::Save()) return true;
    Log::Warning("[PlayFab] Could not clear fresh-bootstrap marker: the store refused the write");
    return false;
}

// Sets up the client's settings without a request, so the task is complete when it is returned.
Task<bool> PlayFabBackend::Initialize() {
    ServiceClient::Settings& settings = ServiceClient::ClientSettings();
    if (settings.titleId != RELEASE_TITLE_ID) {
        Log::Warning("[PlayFab] Correcting configured TitleId to the release title");
        settings.titleId = RELEASE_TITLE_ID;
    }
    settings.collectDeviceInformation = false;
    settings.collectFocusTime = false;
    Log::Info("[PlayFab] Backend initialized with TitleId: {}", settings.titleId);
    return FromResult(true);
}

}  // namespace qv
