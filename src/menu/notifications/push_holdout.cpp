/*
 * Decides whether an account is held out of notifications and keeps that decision in a stored
 * record. EvaluatePushHoldoutAssignment must run first for the account: it reads the server's
 * config, loads or creates the record and sets the key and the flag that the rest relies on. A new
 * record gets its bucket from a hash of salt and player id, so the same inputs give the same group
 * on any device. ReleasePushHoldoutForExplicitOptIn later lifts the holdout through that key.
 */
#include "menu/notifications/push_holdout.h"

#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/records/title_config.h"
#include "menu/energy_notification_manager.h"
#include "menu/notifications/push_kinds.h"

namespace qv {
namespace {

constexpr const char* PushHoldoutAssignmentKeyPrefix = "push.holdout_assignment.v1.";
constexpr const char* kSchema = "qv-push-holdout-v1";
// One percent is 100 buckets.
constexpr int kBuckets = 10'000;

struct PushHoldoutConfig {
    int version = 0;
    bool enabled = false;
    int holdoutPercent = 0;
    std::string experimentId;
    std::string salt;
    QV_RECORD(version, enabled, holdoutPercent, experimentId, salt)

    bool IsValid() const {
        // A config outside these limits counts as no experiment at all, so nobody is held out by
        // it.
        return version == 1 && enabled && holdoutPercent >= 1 && holdoutPercent <= 50 &&
               PushHoldout::IsSafeExperimentToken(experimentId, 3, 64) &&
               PushHoldout::IsSafeExperimentToken(salt, 8, 64);
    }
};

// An override leaves the holdout field as it was, so telemetry can still report the group that was
// drawn beside the one in effect.
struct PushHoldoutAssignment {
    int version = 0;
    std::string experimentId;
    int bucket = 0;
    bool holdout = false;
    bool manualOverride = false;
    QV_RECORD(version, experimentId, bucket, holdout, manualOverride)

    bool IsHeldOut() const { return holdout && !manualOverride; }
};

// A missing or blank config is normal and gives no log line. Text that does not parse is logged; a
// config that parses but fails IsValid is dropped silently.
std::optional<PushHoldoutConfig> LoadConfig() {
    const TitleConfig* title = GameServices::Instance() ? GameServices::Instance()->TitleConfig() : nullptr;
    const std::string* text = title ? Lookup(title->balanceValues, PushHoldout::PushHoldoutTitleDataKey) : nullptr;
    if (!text || IsBlank(*text)) return std::nullopt;
    const auto config = FromJsonText<PushHoldoutConfig>(*text);
    if (!config) Log::Warning("[Notifications] Invalid holdout config ignored: JsonError");
    return config && config->IsValid() ? config : std::nullopt;
}

std::optional<PushHoldoutAssignment> LoadAssignment(const std::string& key) {
    const auto stored = LoadStoredRecord<PushHoldoutAssignment>(key);
    // A record of another version counts as absent, so the caller draws again and overwrites it.
    return stored && stored->version == 1 ? stored : std::nullopt;
}

const char* Variant(bool holdout) { return holdout ? "holdout" : "notifications"; }

EventBody VariantFields(const PushHoldoutAssignment& assignment) {
    return {{"assignment_schema", kSchema},
            {"experiment_id", assignment.experimentId},
            {"variant", Variant(assignment.holdout)},
            {"assigned_variant", Variant(assignment.holdout)},
            {"effective_variant", Variant(assignment.IsHeldOut())},
            {"scheduling_suppressed", assignment.IsHeldOut()}};
}

void TrackOverride(const PushHoldoutAssignment& assignment, const char* reason) {
    Push::TrackPush("push_experiment_override", "experiment",
                    VariantFields(assignment)
                        .Merge({{"manual_override", true}, {"bucket", assignment.bucket}, {"override", reason}}));
}

}  // namespace

int PushHoldout::StablePushExperimentBucket(std::string_view playerId, std::string_view salt) {
    uint32_t hash = 0x811C9DC5;  // FNV-1a
    // The hash takes whole UTF-16 units, not bytes. Changing the schema text, the order of the
    // parts or the encoding would move accounts to other buckets.
    for (const char16_t unit : ToUtf16(fmt::format("{}\n{}\n{}", kSchema, salt, playerId)))
        hash = (hash ^ unit) * 0x01000193;
    return static_cast<int>(hash % kBuckets);
}

bool PushHoldout::IsSafeExperimentToken(std::string_view value, int minimum, int maximum) {
    const int length = Utf16Length(value);
    // The length is counted in UTF-16 units, the signs are checked as code points. An empty value
    // fails even if the minimum is 0.
    return length > 0 && length >= minimum && length <= maximum && AllOf(DecodeUtf8(value), [](char32_t sign) {
               return IsLetter(sign) || IsDigit(sign) || Contains(std::u32string_view(U"-.:_"), sign);
           });
}

void PushHoldout::EvaluatePushHoldoutAssignment(const std::string& playerId) {
    *this = {};
    // The reset above has already cleared the last account's key and flag, so a blank id or an
    // absent experiment leaves this one not held out.
    const std::optional<PushHoldoutConfig> config = IsBlank(playerId) ? std::nullopt : LoadConfig();
    if (!config) return;
    // The key covers account and experiment but not salt or percentage. Changing those two on the
    // server affects new assignments and leaves stored ones alone.
    _assignmentKey = Push::AccountKey(PushHoldoutAssignmentKeyPrefix, "push-holdout-owner:", playerId) + "." +
                     AnalyticsTracker::HashScopedId("push-holdout-experiment:", config->experimentId);

    std::optional<PushHoldoutAssignment> assignment = LoadAssignment(_assignmentKey);
    const bool isNew = !assignment || assignment->experimentId != config->experimentId || assignment->bucket < 0 ||
                       assignment->bucket >= kBuckets;
    if (isNew) {
        const int bucket = StablePushExperimentBucket(Trim(playerId), config->salt);
        // At 5 percent the limit is 500: bucket 499 is held out, bucket 500 is not.
        assignment = {1, config->experimentId, bucket, bucket < config->holdoutPercent * 100, false};
    }
    // The switch reads as on by default, but only a stored "on" is the player's own choice.
    const bool released = assignment->IsHeldOut() && Prefs::GetBool(EnergyNotificationManager::PreferenceKey, false);
    // Keeps an override from an earlier session, even if the switch has been turned off since.
    assignment->manualOverride |= released;
    if (isNew || released) SaveStoredRecord(_assignmentKey, *assignment);
    _heldOut = assignment->IsHeldOut();

    Push::TrackPush("push_experiment_assignment", "experiment",
                    VariantFields(*assignment)
                        .Merge({{"bucket", assignment->bucket},
                                {"configured_holdout_percent", config->holdoutPercent},
                                {"assignment_persisted", true},
                                {"manual_override", assignment->manualOverride}}));
    if (released) TrackOverride(*assignment, "preexisting_explicit_opt_in");
}

void PushHoldout::ReleasePushHoldoutForExplicitOptIn() {
    if (_assignmentKey.empty()) return;
    // Works on the stored record, not on the flag. Without an experiment, or for an account that
    // is not held out, nothing is written or tracked.
    std::optional<PushHoldoutAssignment> assignment = LoadAssignment(_assignmentKey);
    if (!assignment || !assignment->IsHeldOut()) return;
    assignment->manualOverride = true;
    SaveStoredRecord(_assignmentKey, *assignment);
    _heldOut = false;
    TrackOverride(*assignment, "explicit_settings_opt_in");
}

}  // namespace qv
