/*
 * Answers static questions about the signed-in account, and lets asynchronous work check that the
 * account has not changed under it. The static calls read through the one live instance, while the
 * two events are function statics that can be subscribed to before it exists. AdoptAccount raises
 * the generation that AccountFence compares, which makes fences taken earlier stale.
 */
#include "app/game_services.h"

#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// The rules ask core for the current player; this root is where the game keeps it.
[[maybe_unused]] const bool kCurrentPlayerSupplied =
    (CurrentPlayer::Supply(&GameServices::Player, &GameServices::IsOffline), true);

}  // namespace

std::shared_ptr<PlayerProfile> GameServices::Player() { return Instance() ? Instance()->_currentPlayer : nullptr; }
std::shared_ptr<IBackendService> GameServices::ActiveBackend() { return Instance() ? Instance()->_backend : nullptr; }
std::string GameServices::SignedInPlayerId() { return ActiveBackend() ? ActiveBackend()->PlayerId() : ""; }
// Without a backend both this and IsOnline are false, so one must not be used as the negation of
// the other.
bool GameServices::IsOffline() { return ActiveBackend() && ActiveBackend()->IsOffline(); }
bool GameServices::IsOnline() { return ActiveBackend() && !ActiveBackend()->IsOffline(); }

std::shared_ptr<IServerSession> GameServices::Server() {
    return std::dynamic_pointer_cast<IServerSession>(ActiveBackend());
}

Task<bool> GameServices::SavePlayer() {
    return Player() && ActiveBackend() ? ActiveBackend()->SavePlayerProfile(Player()) : FromResult(false);
}

Event<>& GameServices::AuthoritativeProfileApplied() {
    static Event<> event;
    return event;
}

Event<>& GameServices::AccountChanging() {
    static Event<> event;
    return event;
}

void GameServices::UseBackend(std::shared_ptr<IBackendService> backend) {
    _backend = std::move(backend);
    // From here on EnsureBackendServices keeps this backend, even if its kind differs from
    // backendType.
    _backendGiven = true;
}

void GameServices::AdoptAccount(std::shared_ptr<IBackendService> backend, std::shared_ptr<PlayerProfile> profile,
                                std::shared_ptr<const qv::TitleConfig> titleConfig) {
    UseBackend(std::move(backend));
    _currentPlayer = std::move(profile);
    _titleConfig = std::move(titleConfig);
    _initialized = true;
    ++_accountLifecycleGeneration;
}

AccountFence AccountFence::Capture() {
    const GameServices* services = GameServices::Instance();
    if (!services) return {};
    return {services->AccountLifecycleGeneration(), services->Backend(), services->CurrentPlayer(),
            GameServices::SignedInPlayerId(), GameServices::Server() ? GameServices::Server()->AccountGeneration() : 0};
}

bool AccountFence::IsCurrent() const {
    const AccountFence now = Capture();
    // Pointers compare by identity, so the same player reloaded into a new profile object is no
    // longer current. The fence shares ownership of both objects, so a new one cannot reuse their
    // address and match by accident.
    return backend && profile && generation == now.generation && backend == now.backend && profile == now.profile &&
           playerId == now.playerId && serverGeneration == now.serverGeneration;
}

bool AccountFence::OwnsProfile() const { return profile && !playerId.empty() && profile->playerId == playerId; }

}  // namespace qv
