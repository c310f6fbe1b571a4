// A session lasts a day, and the game may run longer: when the service refuses the session ticket, the client signs
// the same player in again with the device's stored guest id and carries on with the new ticket.
#include "backend/server/play_fab_backend.h"
#include "platform/prefs.h"

namespace qv {

void PlayFabBackend::InstallSessionRenewal() {
    ServiceClient::SetSessionRenewal([weak = std::weak_ptr(Self())](std::function<void(bool)> done) {
        const auto self = weak.lock();
        if (!self) return done(false);
        self->RenewSession(std::move(done));
    });
}

// Only the player who is signed in now, and only while no account change intervenes, takes the new ticket.
void PlayFabBackend::RenewSession(std::function<void(bool)> done) {
    const std::string customId = Prefs::GetString(CUSTOM_ID_KEY);
    if (!_isAuthenticated || !IsValidGuestCustomId(customId)) return done(false);
    const std::function<bool()> fenceHolds = FenceFor(_playerId, _accountGeneration);
    const std::string playerId = _playerId;
    ServiceClient::Get().Call(
        ServiceOperation::LoginWithCustomID, Json::Object({{"CustomId", customId}, {"CreateAccount", false}}),
        [done, fenceHolds, playerId](const Json& response) {
            const std::string ticket = response["SessionTicket"].AsString();
            if (!fenceHolds() || response["PlayFabId"].AsString() != playerId || ticket.empty()) {
                Log::Warning("[PlayFab] Signing in again did not restore the same account");
                return done(false);
            }
            ServiceClient::Get().AdoptSession(playerId, ticket);
            Log::Info("[PlayFab] Signed in again after the session expired");
            done(true);
        },
        [done](const ServiceError& error) {
            Log::Warning("[PlayFab] Signing in again failed: {}", error.report);
            done(false);
        });
}

}  // namespace qv
