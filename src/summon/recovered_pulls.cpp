/*
 * Keeps a short list of spin answers, each tagged with its player, as one stored record. Each call
 * loads the record afresh, edits the list and writes it back, so nothing is held in memory between
 * calls.
 */
#include "summon/recovered_pulls.h"

#include <algorithm>
#include <memory>

#include "core/profile/trusted_profile_snapshot.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"

namespace qv::RecoveredPulls {
namespace {

struct KeptPull {
    std::string ownerPlayerId;
    RouletteSpinResult answer;

    QV_RECORD(ownerPlayerId, answer)
};

struct KeptPulls {
    std::vector<KeptPull> pulls;

    QV_RECORD(pulls)
};

KeptPulls Load() { return LoadStoredRecord<KeptPulls>(PrefKey).value_or(KeptPulls{}); }

void Store(const KeptPulls& kept) {
    // An emptied list drops the key, so the HasKey checks in Take and Forget spare a load when
    // nothing waits.
    if (kept.pulls.empty()) {
        Prefs::DeleteKey(PrefKey);
    } else {
        SaveStoredRecord(PrefKey, kept);
    }
    Prefs::Save();
}

}  // namespace

void Keep(const std::string& playerId, const RouletteSpinResult& answer) {
    if (playerId.empty() || answer.requestId.empty()) return;
    KeptPulls kept = Load();
    // The request id alone identifies a pull: a second Keep for it changes nothing.
    if (std::ranges::any_of(kept.pulls,
                            [&](const KeptPull& pull) { return pull.answer.requestId == answer.requestId; }))
        return;
    // The profile took the snapshot already; the pull is shown from the rest of the answer.
    KeptPull pull{.ownerPlayerId = playerId, .answer = answer};
    // The copied answer still shares its snapshot with the caller's, so a new one is put in its
    // place. It is marked successful because DescribeRecoveredResult refuses an answer without a
    // successful snapshot.
    pull.answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
    pull.answer.trustedProfile->success = true;
    kept.pulls.push_back(std::move(pull));
    // The limit spans all players: a sixth pull drops the front one, whoever owns it.
    if (static_cast<int>(kept.pulls.size()) > MaxKept) kept.pulls.erase(kept.pulls.begin());
    Store(kept);
}

std::vector<RouletteSpinResult> Take(const std::string& playerId) {
    if (playerId.empty() || !Prefs::HasKey(PrefKey)) return {};
    KeptPulls kept = Load();
    std::vector<RouletteSpinResult> taken;
    std::vector<KeptPull> others;
    for (KeptPull& pull : kept.pulls) {
        if (pull.ownerPlayerId == playerId) {
            taken.push_back(std::move(pull.answer));
        } else {
            others.push_back(std::move(pull));
        }
    }
    if (taken.empty()) return taken;
    kept.pulls = std::move(others);
    Store(kept);
    return taken;
}

void Forget(const std::string& requestId) {
    if (!Prefs::HasKey(PrefKey)) return;
    KeptPulls kept = Load();
    if (std::erase_if(kept.pulls, [&](const KeptPull& pull) { return pull.answer.requestId == requestId; }) > 0)
        Store(kept);
}

}  // namespace qv::RecoveredPulls
