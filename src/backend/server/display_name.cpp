// The player's name is the account's display name on the service, mirrored into its user data. A change whose answer
// is lost is settled by reading the name back before the caller is told anything.
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/display_name_utility.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// Claims a name for the signed-in account, then copies it into the local profile and the account's
// user data. A player's request enters through TryChangeDisplayName and the automatic first name
// through ClaimInitialDisplayNameAfterBootAsync; both meet in DoUpdateDisplayNameAsync, which
// sends the change, settles doubtful answers by reading back and writes the mirror. A shared
// context records the services, profile, player id and account generation the work began with. It
// is compared with the live state after waits and before the profile is touched, so an answer
// meant for one account is not applied to another.
constexpr int kPublishFrames = 30;
// The warning logged once these run out spells the number as text, so the two have to change
// together.
constexpr int kInitialCandidates = 5;

ChangeNameResult Named(std::string name) { return {.success = true, .finalName = std::move(name)}; }
// The code is more than a label: DoUpdateDisplayNameAsync and the initial claim choose their next
// step by comparing it with "ServerError" and "Taken", so a renamed code changes the control flow.
ChangeNameResult Refused(std::string code, std::string message) {
    return {.errorCode = std::move(code), .errorMessage = std::move(message)};
}
ChangeNameResult AccountChanged() {
    return Refused("AccountChanged", "Name change stopped because the player account changed.");
}
ChangeNameResult Uncertain() {
    return Refused("Uncertain", "We could not verify the name change yet. Please try the same name again.");
}

}  // namespace

std::optional<std::string> PlayFabBackend::CurrentDisplayNameForCloud() {
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    // Trimming only decides whether there is a name at all; the text returned below keeps its
    // outer spaces.
    if (!player || Trim(player->displayName).empty()) return std::nullopt;
    return player->displayName;
}

// Without services the profile is null, and IsCurrentDisplayNameContext then answers false, so
// callers test the new context before using it.
std::shared_ptr<PlayFabBackend::DisplayNameContext> PlayFabBackend::CaptureDisplayNameContext() const {
    const GameServices* services = GameServices::Instance();
    return std::make_shared<DisplayNameContext>(
        DisplayNameContext{services, services ? services->CurrentPlayer() : nullptr, _playerId, _accountGeneration});
}

bool PlayFabBackend::IsCurrentDisplayNameContext(const DisplayNameContext& context) const {
    if (!context.profile || !context.services) return false;
    if (!IsCurrentAccountOperation(context.playerId, context.accountGeneration)) return false;
    const GameServices* services = GameServices::Instance();
    // The pointer comparison has to come first: context.services is known to be non-null, so
    // equality proves that services can be dereferenced. The player id is compared as well as the
    // profile pointer, because the same profile object could have been given another id.
    return services == context.services && services->Backend().get() == this &&
           services->CurrentPlayer() == context.profile && context.profile->playerId == context.playerId;
}

Task<ChangeNameResult> PlayFabBackend::TryChangeDisplayName(std::string newName) {
    ChangeNameResult validation = DisplayNameUtility::Validate(newName);
    if (!validation.success) co_return validation;
    const auto context = CaptureDisplayNameContext();
    if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
    // What goes out is finalName from the validation, not the text the player typed.
    co_return co_await DoUpdateDisplayNameAsync(validation.finalName, context);
}

// Works in three steps: send the change, settle an answer that does not prove the outcome, then
// update the profile and the mirror. A success means that the service confirmed the name, either
// directly or through a read; the mirror has no say in it.
Task<ChangeNameResult> PlayFabBackend::DoUpdateDisplayNameAsync(std::string name,
                                                                std::shared_ptr<DisplayNameContext> context) {
    // Checked here too, because the initial claim reuses one context for several calls.
    if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
    const CompletionSource<ChangeNameResult> sent;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::UpdateUserTitleDisplayName, Json::Object({{"DisplayName", name}}),
            [sent, name](const Json&) { sent.TrySetResult(Named(name)); },
            [sent](const ServiceError& error) {
                // Only a bad format and a taken name count as clear refusals. Anything else
                // becomes "ServerError", which below means that the outcome is unknown, not that
                // the change failed.
                ChangeNameResult refusal = error.error == ServiceErrorCode::InvalidParams
                                               ? Refused("Invalid", "PlayFab rejected the name format.")
                                           : error.error == ServiceErrorCode::NameNotAvailable
                                               ? Refused("Taken", "That name is already taken.")
                                               : Refused("ServerError", error.report);
                Log::Warning("[PlayFab] UpdateUserTitleDisplayName failed: {}", refusal.errorMessage);
                sent.TrySetResult(std::move(refusal));
            });
    } catch (const std::exception& fault) {
        // A call that throws takes the same route as a lost answer and is settled by reading back.
        sent.TrySetResult(Refused("ServerError", fault.what()));
    }
    const bool answered = co_await CompletesWithin(sent.GetTask(), DISPLAY_NAME_UPDATE_TIMEOUT_MS);
    // The wait may have outlived the account, so this comes before the answer is looked at.
    if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
    ChangeNameResult result = answered ? sent.GetTask().Result() : Refused("ServerError", "timeout");
    // The service may have applied the change although no answer came. If the request times out
    // but the account then shows the requested name, the player gets a success.
    if (result.errorCode == "ServerError") {
        result = co_await ReconcileDisplayNameAsync(name, context);
    } else if (result.errorCode == "Taken") {
        // The holder of the name may be this very account. Say an earlier try was applied but
        // ended as "Uncertain": the player repeats the name, the service answers "Taken", and the
        // read shows the name on this account, so the result becomes a success. If the read fails
        // or shows another name, "Taken" stands.
        const auto read = co_await ReadDisplayNameOnceAsync(context);
        if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
        if (read && read->received && read->displayName == name) result = Named(name);
    }
    if (!result.success) co_return result;
    // The profile changes before the mirror is written, and a failed mirror does not undo it: the
    // service already holds the name.
    context->profile->displayName = result.finalName;
    const bool mirrored = co_await PersistDisplayNameMirrorAsync(result.finalName, context);
    // At this point "AccountChanged" says nothing about the claim itself, which the service has
    // already accepted.
    if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
    if (!mirrored) Log::Warning("[PlayFab] Display name was claimed, but its custom-data mirror was not confirmed");
    co_return result;
}

// Reads at most twice, with the pause only before the second read, so the longest wait is two read
// timeouts and one pause. A different name in the first read is not taken as proof of failure.
// After two reads without a match the answer is "Uncertain", never a plain refusal.
Task<ChangeNameResult> PlayFabBackend::ReconcileDisplayNameAsync(std::string expectedName,
                                                                 std::shared_ptr<DisplayNameContext> context) {
    for (int read = 0; read < 2; ++read) {
        if (read > 0) {
            co_await Delay(DISPLAY_NAME_RECONCILE_PAUSE_MS);
            if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
        }
        const auto shown = co_await ReadDisplayNameOnceAsync(context);
        if (!IsCurrentDisplayNameContext(*context)) co_return AccountChanged();
        if (shown && shown->received && shown->displayName == expectedName) co_return Named(expectedName);
    }
    co_return Uncertain();
}

// Tells three cases apart. An empty optional means that the read could not start, timed out or
// outlived its account; a result without received means that no usable account data came; received
// without a displayName means that the account has no name yet. Callers therefore test the
// optional, then received, then the name.
Task<std::optional<PlayFabBackend::DisplayNameReadResult>> PlayFabBackend::ReadDisplayNameOnceAsync(
    std::shared_ptr<DisplayNameContext> context) {
    using Read = std::optional<DisplayNameReadResult>;
    if (!IsCurrentDisplayNameContext(*context)) co_return Read();
    const CompletionSource<DisplayNameReadResult> read;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::GetAccountInfo, Json::Object({{"PlayFabId", context->playerId}}),
            [read](const Json& response) {
                const Json& titleInfo = response["AccountInfo"]["TitleInfo"];
                DisplayNameReadResult result{.received = titleInfo.IsObject()};
                if (titleInfo["DisplayName"].IsString()) result.displayName = titleInfo["DisplayName"].AsString();
                read.TrySetResult(result);
            },
            [read](const ServiceError&) { read.TrySetResult({}); });
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Display-name reconciliation could not start: {}", fault.what());
        co_return Read();
    }
    const bool answered = co_await CompletesWithin(read.GetTask(), DISPLAY_NAME_RECONCILE_TIMEOUT_MS);
    if (!answered || !IsCurrentDisplayNameContext(*context)) co_return Read();
    co_return read.GetTask().Result();
}

// True only when the service confirmed the write in time and the account is still the same. False
// can also follow a write that did arrive but was answered late.
Task<bool> PlayFabBackend::PersistDisplayNameMirrorAsync(std::string name,
                                                         std::shared_ptr<DisplayNameContext> context) {
    if (!IsCurrentDisplayNameContext(*context)) co_return false;
    const CompletionSource<bool> written;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::UpdateUserData, Json::Object({{"Data", Json::Object({{"displayName", name}})}}),
            [written](const Json&) { written.TrySetResult(true); },
            [written](const ServiceError&) { written.TrySetResult(false); });
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Display-name mirror could not start: {}", fault.what());
        co_return false;
    }
    const bool answered = co_await CompletesWithin(written.GetTask(), DISPLAY_NAME_MIRROR_TIMEOUT_MS);
    co_return answered&& written.GetTask().Result() && IsCurrentDisplayNameContext(*context);
}

Task<> PlayFabBackend::ClaimInitialDisplayNameAfterBootAsync(std::shared_ptr<PlayerProfile> profile) {
    // Only the exact placeholder "Hero" starts a claim, so a profile that has a name of its own is
    // left alone.
    if (!profile || profile->displayName != "Hero") co_return;
    // Copied before the first wait, so that a later account switch shows up as a difference from
    // these values.
    const std::string owner = _playerId;
    const int64_t generation = _accountGeneration;
    const GameServices* services = nullptr;
    for (int frame = 0; frame < kPublishFrames; ++frame) {
        co_await NextFrame();
        if (!IsCurrentAccountOperation(owner, generation) || profile->playerId != owner) co_return;
        services = GameServices::Instance();
        // The profile may not be published yet, so the loop looks again on the next frame. A
        // different published profile ends the claim on the line after.
        if (!services || services->Backend().get() != this || !services->CurrentPlayer()) continue;
        if (services->CurrentPlayer() != profile) co_return;
        break;
    }
    const auto context = std::make_shared<DisplayNameContext>(DisplayNameContext{services, profile, owner, generation});
    // Also catches the loop running out: after 30 frames without a published player this check
    // fails and nothing is sent.
    if (!IsCurrentDisplayNameContext(*context)) co_return;

    const auto read = co_await ReadDisplayNameOnceAsync(context);
    const std::string shown = read && read->received ? Trim(read->displayName.value_or("")) : "";
    // A name already held on the service wins over the placeholder: it is copied into the profile
    // and the mirror, and no new one is claimed.
    if (!shown.empty() && shown != "Hero") {
        if (!IsCurrentDisplayNameContext(*context)) co_return;
        profile->displayName = shown;
        co_await PersistDisplayNameMirrorAsync(shown, context);
        co_return;
    }
    for (int candidate = 0; candidate < kInitialCandidates; ++candidate) {
        const std::string name = DisplayNameUtility::GenerateRandomHeroName();
        const ChangeNameResult result = co_await DoUpdateDisplayNameAsync(name, context);
        if (!IsCurrentDisplayNameContext(*context)) co_return;
        if (result.success) {
            Log::Info("[PlayFab] Claimed initial display name: {}", name);
            co_return;
        }
        // Only a collision justifies another candidate. After "Uncertain" the name may already be
        // set, and a further claim could replace it.
        if (result.errorCode != "Taken") {
            Log::Warning("[PlayFab] Initial name claim aborted: {}", result.errorMessage);
            co_return;
        }
    }
    // The range gives six digits, as in "Hero_482913", which makes another collision unlikely. The
    // result is not examined: if this claim fails too, the profile keeps "Hero".
    const std::string fallback = "Hero_" + std::to_string(Random::Range(100'000, 999'999));
    Log::Warning("[PlayFab] 5 collisions in a row — falling back to long suffix: {}", fallback);
    co_await DoUpdateDisplayNameAsync(fallback, context);
}

}  // namespace qv
