#include "app/boot/boot_step_guard.h"

#include "analytics/analytics_consent.h"
#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv::BootStepGuard {
namespace {

constexpr const char* kActiveKey = "boot_observability_active_v1";
constexpr const char* kVersionKey = "boot_observability_version_v1";
constexpr const char* kBuildKey = "boot_observability_build_v1";
constexpr const char* kStartedTicksKey = "boot_observability_started_ticks_v1";
constexpr int kLongestReportedAgeSeconds = 30 * 24 * 3600;

struct Marker {
    std::string version;
    std::string build;
    std::string startedTicks;
};

std::optional<double> _bootStartedAt;
std::string _bootFlowId;
int _bootAttemptGeneration = 0;
bool _activeMarkerWritten = false;
std::optional<Marker> _previousBootInterrupted;

bool ClearActiveBootMarker() {
    for (const char* key : {kActiveKey, kVersionKey, kBuildKey, kStartedTicksKey}) Prefs::DeleteKey(key);
    return Prefs::Save();
}

bool WriteActiveBootMarker() {
    if (!_previousBootInterrupted && Prefs::GetBool(kActiveKey)) {
        _previousBootInterrupted = {Prefs::GetString(kVersionKey), Prefs::GetString(kBuildKey),
                                    Prefs::GetString(kStartedTicksKey)};
    }
    Prefs::SetBool(kActiveKey, true);
    Prefs::SetString(kVersionKey, Device::AppVersion());
    Prefs::SetString(kBuildKey, Device::Facts().buildGuid);
    Prefs::SetString(kStartedTicksKey, std::to_string(Clock::UtcNow().Ticks()));
    return Prefs::Save();
}

int AgeSeconds(const Marker& marker) {
    const std::optional<int64_t> ticks = ParseInt64(marker.startedTicks);
    if (!ticks || !DateTime::IsValidTicks(*ticks)) return -1;
    const double age = (Clock::UtcNow() - DateTime::FromTicks(*ticks)).TotalSeconds();
    return Clamp(RoundToInt(age), 0, kLongestReportedAgeSeconds);
}

bool IsAttemptCurrent(int generation) { return generation == _bootAttemptGeneration && _bootStartedAt; }
int EffectiveLimitMs(int stepLimitMs) { return Clamp(stepLimitMs, 0, RemainingBudgetMs()); }

std::string Describe(const std::string& typeName, const std::string& message) {
    return typeName + ": " + Utf16Prefix(message, 120);
}

void Observe(const TaskBase& work) {
    work.OnFault([](const std::exception& fault) {
        Log::Warning("[BootStepGuard] abandoned boot task later finished with: {}",
                     Describe(ExceptionTypeName(fault), fault.what()));
    });
}

StepOutcome SupersededResult() { return {.completed = true, .faulted = true, .error = "boot attempt superseded"}; }

StepOutcome Failed(const Step& step, const std::string& error, const std::string& detail) {
    AnalyticsTracker::TrackBootStep(step.stepName, false, detail, step.progress);
    return {.completed = true, .faulted = true, .error = error};
}

StepOutcome TimedOut(const Step& step, const std::string& error, const std::string& detail, int limitMs) {
    AnalyticsTracker::TrackBootStep(step.stepName, false, detail, step.progress, limitMs, step.timeoutRecovery,
                                    step.timeoutNextStep);
    return {.timedOut = true, .error = error};
}

StepOutcome OutOfBudget(const Step& step) {
    return TimedOut(step, "boot budget exhausted", "boot_budget_exhausted", 0);
}

StepOutcome OutcomeOf(const TaskBase& work, const Step& step) {
    if (work.IsCanceled()) return Failed(step, "canceled", "canceled");
    if (work.Succeeded()) return {.completed = true};
    const std::string description = Describe(work.FaultTypeName(), work.FaultMessage());
    Log::Warning("[BootStepGuard] '{}' threw: {}", step.stepName, description);
    return Failed(step, description, "exception_" + description);
}

Task<StepOutcome> RunForAttemptAsync(TaskBase work, Step step, int generation) {
    const int limit = EffectiveLimitMs(step.limitMs);
    const bool raced = IsAttemptCurrent(generation) && work && limit > 0;
    const bool finished = raced && (work.IsCompleted() || co_await WhenAny(work, DelayForegroundAsync(limit)) == 0);
    if (finished && IsAttemptCurrent(generation)) co_return OutcomeOf(work, step);

    Observe(work);
    if (!IsAttemptCurrent(generation)) co_return SupersededResult();
    if (!work) co_return Failed(step, "null task", "null_task");
    if (limit == 0) {
        Log::Warning("[BootStepGuard] '{}' skipped: global boot budget exhausted after {} ms.", step.stepName,
                     ElapsedMs());
        co_return OutOfBudget(step);
    }
    Log::Warning("[BootStepGuard] '{}' timed out after {} ms.", step.stepName, limit);
    co_return TimedOut(step, fmt::format("timed out after {} ms", limit), fmt::format("timeout_{}ms", limit), limit);
}

}  // namespace

void BeginBoot() {
    ++_bootAttemptGeneration;
    _bootFlowId = Guid::New();
    _bootStartedAt = Time::Foreground();
    _activeMarkerWritten = AnalyticsConsent::IsOptedIn();
    if (!_activeMarkerWritten) _previousBootInterrupted.reset();
    if (!(_activeMarkerWritten ? WriteActiveBootMarker() : ClearActiveBootMarker())) {
        Log::Warning("[BootStepGuard] Observability marker unavailable: save failed");
    }
}

void EndBoot() {
    ++_bootAttemptGeneration;
    _bootStartedAt.reset();
    _bootFlowId.clear();
    if (std::exchange(_activeMarkerWritten, false) && !ClearActiveBootMarker()) {
        Log::Warning("[BootStepGuard] Could not clear observability marker: save failed");
    }
}

void ReportPreviousInterruptedBootAfterAuthentication() {
    const std::optional<Marker> marker = std::exchange(_previousBootInterrupted, std::nullopt);
    if (!marker) return;
    AnalyticsTracker::Track("boot_previous_run_interrupted",
                            {{"classification", "interrupted_unknown"},
                             {"previous_app_version", marker->version},
                             {"previous_build_guid", marker->build},
                             {"same_app_version", marker->version == Device::AppVersion()},
                             {"age_seconds", AgeSeconds(*marker)},
                             {"current_boot_elapsed_ms", ElapsedMs()},
                             {"marker_schema_version", 1}});
}

int ElapsedMs() { return _bootStartedAt ? RoundToInt((Time::Foreground() - *_bootStartedAt) * 1000) : 0; }
const std::string& CurrentBootFlowId() { return _bootFlowId; }
int RemainingBudgetMs() { return std::max(0, GLOBAL_BUDGET_MS - ElapsedMs()); }
bool BudgetExhausted() { return RemainingBudgetMs() < 1; }
double CaptureForegroundTimestamp() { return Time::Foreground(); }

int RemainingForegroundMilliseconds(double startedTimestamp, int budgetMs) {
    const int elapsedMs = CeilToInt(std::max(0.0, Time::Foreground() - startedTimestamp) * 1000);
    return std::max(0, std::max(0, budgetMs) - elapsedMs);
}

Task<> DelayForegroundAsync(int delayMs) {
    const double started = CaptureForegroundTimestamp();
    while (const int remaining = RemainingForegroundMilliseconds(started, delayMs)) co_await Delay(remaining);
}

Task<StepOutcome> RunAsync(TaskBase work, Step step) { return RunForAttemptAsync(work, step, _bootAttemptGeneration); }

Task<StepOutcome> StartAndRunAsync(std::function<TaskBase()> workFactory, Step step) {
    const int generation = _bootAttemptGeneration;
    if (!IsAttemptCurrent(generation)) return FromResult(SupersededResult());
    if (EffectiveLimitMs(step.limitMs) < 1) return FromResult(OutOfBudget(step));
    try {
        return RunForAttemptAsync(workFactory(), step, generation);
    } catch (const std::exception& fault) {
        if (!IsAttemptCurrent(generation)) return FromResult(SupersededResult());
        return FromResult(Failed(step, ExceptionTypeName(fault) + ": " + fault.what(), "factory_exception"));
    }
}

}  // namespace qv::BootStepGuard
