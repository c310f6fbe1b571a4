// Neutral bodies for what the server's guild backend does not do yet. Whoever builds one moves it out of here; the file
// goes once it is empty.
#include "guild/service/trusted_play_fab_guild_backend.h"

namespace qv {
namespace {

// Used by the operations below that answer with a GuildOpResult. They fail with NetworkError and a
// text, never with success, so a caller that checks the result learns that nothing was stored.
Task<GuildOpResult> Unavailable() {
    return FromResult(GuildOpResult::Fail(GuildErrorCode::NetworkError, "Guilds are not available yet."));
}

}  // namespace

// An empty list rather than an error, because this return type has no place for an error code or a
// message.
Task<std::vector<GuildPtr>> TrustedPlayFabGuildBackend::ListPublicGuildsAsync() {
    return FromResult(std::vector<GuildPtr>());
}
// The two lookups answer with a default GuildPtr, the same as for a player without a guild, so a
// caller has to test the pointer before using it.
Task<GuildPtr> TrustedPlayFabGuildBackend::GetCurrentGuildAsync() { return FromResult(GuildPtr()); }
Task<GuildPtr> TrustedPlayFabGuildBackend::GetGuildAsync(std::string) { return FromResult(GuildPtr()); }
// The payload has no name because nothing reads it: valid and invalid input get the same answer.
Task<GuildOpResult> TrustedPlayFabGuildBackend::CreateGuildAsync(GuildCreatePayload) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::JoinOrApplyAsync(std::string) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::LeaveCurrentGuildAsync() { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::KickMemberAsync(std::string) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::SetInactivityPolicyAsync(int) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::DonateGoldAsync(int) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::AwardGuildXpAsync(int64_t, std::string, std::string, std::string) {
    return Unavailable();
}
Task<GuildOpResult> TrustedPlayFabGuildBackend::SetAnnouncementAsync(std::string) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::SyncMyPresenceAsync(int64_t) { return Unavailable(); }
Task<GuildOpResult> TrustedPlayFabGuildBackend::PushActivityAsync(GuildActivityKind, std::string, std::string) {
    return Unavailable();
}

}  // namespace qv
