// One purchase in the upgrade queue: it changes the profile at once (its projection), is sent to the server when it
// reaches the head, and is then confirmed exactly or settled against the server's canonical profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "core/records/upgrade_records.h"
#include "engine/async/task.h"

namespace qv {

class IBackendService;
struct PlayerProfile;
struct TrustedProfileSnapshot;

// The outcome of one server call for a transaction.
struct ValidationAttempt {
    bool exact = false;            // confirmed exactly, and the displayed balances agree
    bool confirmedIntent = false;  // confirmed what the player asked for, if not exactly
    bool needsCanonicalReconcile = false;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;
    int64_t progressionRevision = 0;
    std::shared_ptr<TrustedProfileSnapshot> canonicalSnapshot;
};

// What an upgrade that the server has not confirmed needs to be queued again after a restart, under the request id of
// its first send.
struct DurableUpgradeIntent {
    std::string requestId;
    std::string action;  // "gear_upgrade", "skill_upgrade", "leader_upgrade", "level_up", "level_max" or "star_up"
    std::string heroId;
    int skillIndex = -1;
    std::string gearInstanceId;
    int fallback = 0;       // the tome of a skill, the rarity of a leader, for a hero that no table knows
    int previousLevel = 0;  // of a hero's stars for "star_up"
    int targetLevel = 0;
    QV_RECORD(requestId, action, heroId, skillIndex, gearInstanceId, fallback, previousLevel, targetLevel)
};

// How the pump treats a transaction: gear, skills and leader abilities absorb repeated taps.
enum class UpgradeKind { Coalescing, Hero, Mission };

class UpgradeTransaction {
public:
    UpgradeTransaction(std::shared_ptr<PlayerProfile> profile, int intentLevels);
    virtual ~UpgradeTransaction() = default;
    UpgradeTransaction(const UpgradeTransaction&) = delete;
    UpgradeTransaction& operator=(const UpgradeTransaction&) = delete;

    virtual UpgradeKind Kind() const { return UpgradeKind::Coalescing; }
    // The same across every send; only a rebase before the first send may change it.
    virtual std::string RequestId() const { return Request.requestId; }
    // Merges the unsent transaction right behind this one; true when the queue may drop it.
    virtual bool TryAbsorb(UpgradeTransaction& next) { return false; }
    // False, with `ErrorMessage` set, refuses and leaves the profile as it was.
    virtual bool TryApplyProjection() = 0;
    // Projects again on a freshly applied canonical profile; false drops the transaction.
    virtual bool TryRebaseProjection() = 0;
    virtual bool IsExactConfirmation(const TrustedUpgradeResult& result) const { return false; }
    // No snapshot has overwritten the projection.
    virtual bool IsProjectionVisible() const = 0;
    // Once, when the server has confirmed it.
    virtual void TrackConfirmed() = 0;
    virtual bool IsAccountContextCurrent() const;
    virtual void OnCanonicalReconciled(bool confirmedIntent, const std::string& errorCode) {}
    virtual void OnRebaseRejected() {}
    // What the player bought, as a notice names it ("Helmet Lv.1"); empty for a kind that tells the player itself.
    virtual std::string Subject() const { return {}; }
    // One server call: the trusted upgrade Request unless a kind has its own.
    virtual Task<ValidationAttempt> ValidateAsync(std::shared_ptr<IBackendService> backend);

    // What the projection took from the displayed balances; negative for what it credited.
    virtual int64_t GoldReserved() const { return std::max(0, GoldSpent); }
    virtual int EnergyCredit() const { return 0; }
    virtual std::vector<std::string> ReservedItemKeys() const { return {}; }
    virtual int GetReservedItem(std::string_view itemKey) const { return 0; }
    // Nothing for a kind that does not survive a restart, or has a journal of its own.
    virtual std::optional<DurableUpgradeIntent> DurableIntent() const { return std::nullopt; }
    // After a restart, the request goes again under the id of its first send.
    virtual void AdoptRequestId(std::string requestId) { Request.requestId = std::move(requestId); }

    const std::shared_ptr<PlayerProfile>& Profile() const { return _profile; }

    int IntentLevels = 1;
    int PreviousLevel = 0;
    int NewLevel = 0;
    int GoldSpent = 0;
    int TomesSpent = 0;
    std::string ErrorMessage;
    TrustedUpgradeRequest Request;
    bool HasBeenSent = false;

protected:
    void BuildRequest(std::string action, std::string heroId, int skillIndex, std::string gearInstanceId);
    // The backend may change what it is given, so it only ever gets a copy.
    TrustedUpgradeRequest RequestCopy() const;
    int ResolveAuthorizedTarget(int level, int maximumLevel);
    void ExtendAuthorizedTarget(int targetLevel);
    bool MatchesCommon(const TrustedUpgradeResult& result) const;
    bool Refuse(std::string message);

    int _authorizedTargetLevel = -1;

private:
    std::shared_ptr<PlayerProfile> _profile;
};

}  // namespace qv
