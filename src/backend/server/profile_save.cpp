// Writing the few profile values that the client owns on the server. Saves close together are coalesced into one
// write of the latest profile, only what changed since the last confirmed write is sent, and nothing is sent for an
// account that is no longer signed in.
#include <cmath>

#include "backend/server/play_fab_backend.h"
#include "base/time.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// The texts must suit the loading rules: tutorialComplete is compared with exactly "true", and
// tutorialStep is parsed as a whole number. The keys are the same three that the boot requests, so
// a new one has to be added in both places.
KeyValues ClientOwnedValues(const PlayerProfile& profile) {
    return {{"displayName", profile.displayName.empty() ? "Hero" : profile.displayName},
            {"tutorialComplete", profile.tutorialComplete ? "true" : "false"},
            {"tutorialStep", std::to_string(profile.tutorialStep)}};
}

}  // namespace

Task<bool> PlayFabBackend::SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) {
    const std::string owner = profile ? profile->playerId : "";
    const int64_t generation = _accountGeneration;
    if (!IsCurrentAccountOperation(owner, generation)) return FromResult(false);
    // A queue belongs to one account and generation. After a switch a new one is made, and a loop
    // still running keeps the old queue through its own shared pointer.
    if (!_profileSaveQueue || _profileSaveQueue->ownerPlayerId != owner ||
        _profileSaveQueue->accountGeneration != generation) {
        _profileSaveQueue = std::make_shared<ProfileSaveQueue>(ProfileSaveQueue{owner, generation});
    }
    // Replaces any profile still waiting, and must precede the start of the loop, which ends at
    // once when nothing is pending. Callers that join a running loop share its task and its
    // overall result.
    _profileSaveQueue->pendingProfile = std::move(profile);
    if (!_profileSaveQueue->task || _profileSaveQueue->task.IsCompleted()) {
        _profileSaveQueue->task = RunCoalescedSave(_profileSaveQueue);
    }
    return _profileSaveQueue->task;
}

Task<bool> PlayFabBackend::RunCoalescedSave(std::shared_ptr<ProfileSaveQueue> queue) {
    bool overall = true;
    while (queue->pendingProfile) {
        const double elapsed = Time::RealtimePrecise() - _lastSaveTimestamp;
        // A timestamp of 0 means no save yet, so the first goes out without delay. With 0.25
        // seconds left the wait is 250 ms; 0.01 seconds would give 10 ms and is raised to 50.
        if (_lastSaveTimestamp != 0 && elapsed < SAVE_COALESCE_SECONDS) {
            const auto waitMs = static_cast<int>(std::ceil((SAVE_COALESCE_SECONDS - elapsed) * 1000));
            co_await Delay(std::clamp(waitMs, 50, 2000));
        }
        // Taken after the delay, so saves made meanwhile are included. Clearing the slot lets a
        // save that arrives during the write start another round.
        std::shared_ptr<PlayerProfile> profile = std::exchange(queue->pendingProfile, nullptr);
        if (!IsCurrentAccountOperation(queue->ownerPlayerId, queue->accountGeneration)) {
            overall = false;
            continue;
        }
        _lastSaveTimestamp = Time::RealtimePrecise();
        if (!co_await SendChangedProfileData(profile, queue->ownerPlayerId, queue->accountGeneration)) overall = false;
    }
    co_return overall;
}

Task<bool> PlayFabBackend::SendChangedProfileData(std::shared_ptr<PlayerProfile> profile, std::string ownerPlayerId,
                                                  int64_t accountGeneration) {
    const std::function<bool()> fenceHolds = FenceFor(ownerPlayerId, accountGeneration);
    if (!profile || profile->playerId != ownerPlayerId || !fenceHolds()) co_return false;
    // Values confirmed for another account say nothing about this one, so they are dropped and all
    // keys count as changed.
    if (ownerPlayerId != _lastSaveOwnerId) {
        _lastSentValues.clear();
        _lastSaveOwnerId = ownerPlayerId;
    }
    KeyValues changed;
    for (auto& [key, value] : ClientOwnedValues(*profile)) {
        const auto sent = _lastSentValues.find(key);
        if (sent == _lastSentValues.end() || sent->second != value) changed.emplace_back(key, value);
    }
    if (changed.empty()) co_return true;

    bool allSent = true;
    int batches = 0;
    // With a limit of 2, for example, three changed values would go out as a batch of two and a
    // batch of one.
    for (size_t first = 0; first < changed.size(); first += PROFILE_SAVE_MAX_KEYS_PER_WRITE) {
        if (!fenceHolds()) co_return false;
        const size_t end = std::min(changed.size(), first + PROFILE_SAVE_MAX_KEYS_PER_WRITE);
        Json data = Json::Object();
        for (size_t index = first; index < end; ++index) data.Set(changed[index].first, changed[index].second);
        const size_t keyCount = end - first;
        const CompletionSource<bool> written;
        ServiceClient::Get().Call(
            ServiceOperation::UpdateUserData, Json::Object({{"Data", std::move(data)}}),
            [written](const Json&) { written.TrySetResult(true); },
            [written, keyCount](const ServiceError& error) {
                Log::Error("[PlayFab] SavePlayerProfile batch failed ({} keys): {}", keyCount, error.report);
                written.TrySetResult(false);
            });
        const bool answered = co_await CompletesWithin(written.GetTask(), PROFILE_SAVE_TIMEOUT_MS);
        // Checked before the values are recorded, so that a late confirmation does not enter the
        // record of a different account.
        if (!fenceHolds()) co_return false;
        ++batches;
        // The remaining batches are still tried. The values of this one stay unrecorded, so the
        // next save sends them again, as after a reported error.
        if (!answered) {
            Log::Warning("[PlayFab] SavePlayerProfile timed out.");
            allSent = false;
            continue;
        }
        if (!written.GetTask().Result()) {
            allSent = false;
            continue;
        }
        // Only confirmed values are remembered, since a remembered value is skipped until it
        // changes.
        for (size_t index = first; index < end; ++index) _lastSentValues[changed[index].first] = changed[index].second;
    }
    if (!allSent) co_return false;
    Log::Info("[PlayFab] SavePlayerProfile saved {} keys in {} batch(es)", changed.size(), batches);
    co_return true;
}

}  // namespace qv
