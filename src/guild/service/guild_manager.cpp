/*
 * Passes guild operations from the game to whichever backend is installed and keeps the player's
 * current guild cached between them. Most operations go through one guard, which remembers the
 * backend it started on and drops the answer if another has been installed by the time it arrives.
 * Reading the current guild and syncing presence also check that the profile is the same and
 * whether its guild id changed during the wait. The installed backend, the cached guild and the
 * latest join are shared by all calls, and replacing the backend empties the cache.
 */
#include "guild/service/guild_manager.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "guild/service/offline/local_guild_backend.h"

namespace qv::GuildManager {
namespace {

using BackendPtr = std::shared_ptr<IGuildBackend>;

// The latest join. It blocks others only while its task is running.
struct JoinFlight {
    // Weak, so that this record does not itself keep a replaced backend alive. Once that backend
    // is gone, lock() gives null, which never equals the installed one.
    std::weak_ptr<IGuildBackend> backend;
    std::string guildId;
    Task<GuildOpResult> task;
};

struct Emblem {
    Color color;
    const char* flag;
};

// The position is the emblem index, 0 to 4. Any other index gets white and the "Purple" flag from
// EmblemAt.
constexpr std::array<Emblem, 5> kEmblems{{
    {{0.90f, 0.25f, 0.25f}, "Red"},
    {{0.30f, 0.55f, 0.95f}, "Blue"},
    {{0.40f, 0.80f, 0.40f}, "Green"},
    {{0.75f, 0.45f, 0.95f}, "Purple"},
    {{0.95f, 0.80f, 0.30f}, "Yellow"},
}};

BackendPtr installedBackend;
GuildPtr cachedCurrentGuild;
JoinFlight activeJoin;

Emblem EmblemAt(int index) {
    return index >= 0 && index < Count(kEmblems) ? kEmblems[index] : Emblem{kWhite, "Purple"};
}

// Without a player profile the id is empty, which callers read as belonging to no guild.
std::string ProfileGuildId() {
    const auto profile = GameServices::Player();
    return profile ? profile->playerGuildId : "";
}

bool IsGuild(const GuildPtr& guild, const std::string& id) { return guild && guild->id == id; }

// Who was asking, and as a member of which guild, when a read began.
struct Asker {
    // These are captured when the object is made, so it must be made before the await. Holding
    // both pointers also keeps their addresses from being reused, so comparing them later is
    // reliable.
    BackendPtr backend = Backend();
    std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    std::string guildId = ProfileGuildId();

    // The guild id is left out on purpose of this test: a membership may change during a request,
    // and each caller judges that itself.
    bool IsCurrent() const { return backend == Backend() && profile == GameServices::Player(); }
};

GuildOpResult AccountChanged() {
    return GuildOpResult::Fail(GuildErrorCode::NetworkError, "The active account changed. Please try again.");
}

// The cache is emptied only when the backend states that there is no membership and either the
// operation succeeded without a guild or the profile names none. A failed answer with that
// statement, while the profile still holds a guild id, leaves the cache alone.
void CacheFromResult(const GuildOpResult& result) {
    const auto profile = GameServices::Player();
    const bool hasLeft = (result.success && !result.guild) || (profile && profile->playerGuildId.empty());
    if (result.authoritativeNoMembership && hasLeft) {
        cachedCurrentGuild = nullptr;
    } else if (result.success && result.guild) {
        cachedCurrentGuild = result.guild;
    }
}

void CacheAndAnnouncePresence(const GuildOpResult& result) {
    CacheFromResult(result);
    if (result.success && result.guild && GameServices::Instance())
        GameServices::Instance()->RequestGuildPresenceHeartbeat();
}

// Here success alone empties the cache, while CacheFromResult would also ask for the backend's
// statement that there is no membership.
void ForgetGuildIfLeft(const GuildOpResult& result) {
    if (result.success || result.authoritativeNoMembership) cachedCurrentGuild = nullptr;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// `owner` keeps the backend alive until it has answered.
Task<GuildOpResult> AwaitGuarded(BackendPtr owner, Task<GuildOpResult> operation,
                                 void (*accept)(const GuildOpResult&)) {
    const GuildOpResult result = co_await operation;
    // Only the answer is dropped here: the operation may still have taken effect on the backend
    // that ran it.
    if (owner != Backend()) co_return AccountChanged();
    accept(result);
    co_return result;
}

// Starts an operation on the installed backend, and takes its answer only if that backend is still installed then.
template <auto Accept = CacheFromResult, class Operation, class... Arguments>
Task<GuildOpResult> Guarded(Operation operation, const Arguments&... arguments) {
    // The owner is read once, so the backend that runs the operation is the one compared
    // afterwards. std::invoke calls the member function through the shared pointer, and the call
    // stays virtual.
    const BackendPtr owner = Backend();
    return AwaitGuarded(owner, std::invoke(operation, owner, arguments...), Accept);
}

// Never waits: an unfinished task gives a default-constructed value.
template <class T>
T ResultIfReady(const Task<T>& task) {
    return task.IsCompleted() ? task.Result() : T{};
}

}  // namespace

// Never returns null: the offline backend is created on first use, and again after SetBackend was
// given null.
BackendPtr Backend() {
    if (!installedBackend) installedBackend = std::make_shared<LocalGuildBackend>();
    return installedBackend;
}

// A join still running on the former backend needs no reset, since JoinGuildAsync compares
// backends before it lets one block.
void SetBackend(BackendPtr backend) {
    installedBackend = std::move(backend);
    cachedCurrentGuild = nullptr;
}

GuildPtr CachedCurrentGuild() { return cachedCurrentGuild; }

Task<std::vector<GuildPtr>> GetAvailableGuildsAsync() {
    const BackendPtr backend = Backend();  // kept alive until it has answered
    co_return co_await backend->ListPublicGuildsAsync();
}

Task<GuildPtr> GetCurrentGuildAsync() {
    const Asker asker;
    const GuildPtr answer = co_await asker.backend->GetCurrentGuildAsync();
    if (!asker.IsCurrent()) co_return nullptr;

    // Read again after the await, since the profile may have moved on. If the read began in guild
    // A and a join to B finished meanwhile, an answer about A is not cached; the caller gets B
    // from the cache, or null if it is not there.
    const std::string currentId = ProfileGuildId();
    const bool movedMeanwhile = !currentId.empty() && currentId != asker.guildId;
    // A null answer is stored as well, which empties the cache.
    if (!movedMeanwhile || IsGuild(answer, currentId)) co_return cachedCurrentGuild = answer;
    co_return IsGuild(cachedCurrentGuild, currentId) ? cachedCurrentGuild : nullptr;
}

Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload) {
    return Guarded<CacheAndAnnouncePresence>(&IGuildBackend::CreateGuildAsync, payload);
}

Task<GuildOpResult> JoinGuildAsync(std::string guildId) {
    const BackendPtr backend = Backend();
    // Asking again for the guild being joined shares the running task, so one request is sent.
    // Another guild is refused without reaching the backend. A finished join blocks nothing, and
    // repeating it sends a new request.
    if (activeJoin.task.IsRunning() && activeJoin.backend.lock() == backend) {
        if (activeJoin.guildId == guildId) return activeJoin.task;
        return FromResult(GuildOpResult::Fail(GuildErrorCode::PendingVerification,
                                              "Please wait for the current guild join to finish."));
    }
    const Task<GuildOpResult> join = Guarded<CacheAndAnnouncePresence>(&IGuildBackend::JoinOrApplyAsync, guildId);
    activeJoin = {backend, guildId, join};
    return join;
}

Task<GuildOpResult> LeaveGuildAsync() { return Guarded<ForgetGuildIfLeft>(&IGuildBackend::LeaveCurrentGuildAsync); }

Task<GuildOpResult> KickMemberAsync(std::string targetPlayerId) {
    return Guarded(&IGuildBackend::KickMemberAsync, targetPlayerId);
}

Task<GuildOpResult> SetInactivityPolicyAsync(int days) {
    return Guarded(&IGuildBackend::SetInactivityPolicyAsync, days);
}
Task<GuildOpResult> DonateGoldAsync(int amount) { return Guarded(&IGuildBackend::DonateGoldAsync, amount); }

Task<GuildOpResult> AwardGuildXpAsync(int64_t amount, std::string source, std::string actor, std::string message) {
    return Guarded(&IGuildBackend::AwardGuildXpAsync, amount, source, actor, message);
}

Task<GuildOpResult> SetAnnouncementAsync(std::string text) {
    return Guarded(&IGuildBackend::SetAnnouncementAsync, text);
}

Task<GuildOpResult> PushActivityAsync(GuildActivityKind kind, std::string actor, std::string message) {
    return Guarded(&IGuildBackend::PushActivityAsync, kind, actor, message);
}

Task<GuildOpResult> ReviewApplicationAsync(std::string applicantPlayerId, bool approve) {
    return Guarded(&IGuildBackend::ReviewApplicationAsync, applicantPlayerId, approve);
}

Task<GuildOpResult> SyncMyPresenceAsync(int64_t power) {
    const Asker asker;
    const GuildOpResult result = co_await asker.backend->SyncMyPresenceAsync(power);
    if (!asker.IsCurrent()) co_return AccountChanged();

    const std::string currentId = ProfileGuildId();
    // A guild id that changed during the sync is accepted only if the answer explains it: no
    // membership and an empty id, or success with the very guild the profile now names. Starting
    // in A and ending in B with an answer about A fails and leaves the cache untouched.
    const bool confirmsChange =
        (result.authoritativeNoMembership && currentId.empty()) || (result.success && IsGuild(result.guild, currentId));
    if (currentId != asker.guildId && !confirmsChange) {
        co_return GuildOpResult::Fail(GuildErrorCode::NetworkError,
                                      "Guild membership changed while presence was syncing.");
    }
    CacheFromResult(result);
    co_return result;
}

std::optional<GuildCreatePayload> TryGetPendingGuildCreation() { return Backend()->TryGetPendingGuildCreation(); }

// These synchronous forms suit a backend that finishes within the call. With one that does not, a
// null guild or an empty list may only mean that the answer is not there yet.
GuildPtr GetCurrentGuild() { return ResultIfReady(GetCurrentGuildAsync()); }
std::vector<GuildPtr> GetAvailableGuilds() { return ResultIfReady(GetAvailableGuildsAsync()); }
bool JoinGuild(std::string guildId) { return ResultIfReady(JoinGuildAsync(std::move(guildId))).success; }
void LeaveGuild() { ResultIfReady(LeaveGuildAsync()); }
bool DonateGold(int amount) { return ResultIfReady(DonateGoldAsync(amount)).success; }

Color GetEmblemColor(int index) { return EmblemAt(index).color; }

std::string GetEmblemFlagSpritePath(int index) {
    // The flag word from the table becomes part of the file name, as in "Title_Flag_01_Blue.Png"
    // for index 1, so changing a word there changes which sprite is requested.
    return fmt::format(
        "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Sptites/Components/Title/Title_Flag_01_{}.Png",
        EmblemAt(index).flag);
}

}  // namespace qv::GuildManager
