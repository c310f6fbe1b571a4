// Bounds the start-up. Each step runs under the smaller of its own limit and what is left of the boot's budget, counted
// in foreground time, and whatever becomes of it is a result. A marker in the store tells the next start about a boot
// that never finished.
#pragma once

#include <functional>
#include <string>

#include "engine/async/task.h"

namespace qv::BootStepGuard {

inline constexpr int GLOBAL_BUDGET_MS = 45'000;
inline constexpr int BACKEND_INITIALIZE_MS = 10'000;
inline constexpr int LOGIN_MS = 15'000;
inline constexpr int TITLE_CONFIG_MS = 10'000;
inline constexpr int PROFILE_LOAD_MS = 15'000;
inline constexpr int STARTER_GEAR_MS = 10'000;
inline constexpr int ECONOMY_RECOVERY_MS = 10'000;
inline constexpr int DURABLE_RECOVERY_MS = 10'000;
inline constexpr int BATTLE_RECOVERY_MS = 8'000;

// All but the limit only label the step's telemetry.
struct Step {
    int limitMs = 0;
    std::string stepName;
    float progress = 0;
    std::string timeoutRecovery = "manual_retry_required";
    std::string timeoutNextStep = "retry_boot";
};

struct StepOutcome {
    bool completed = false;
    bool timedOut = false;
    bool faulted = false;
    std::string error;
    bool Ok() const { return completed && !faulted; }
};

template <class T>
struct StepResult : StepOutcome {
    T value{};
};

void BeginBoot();
void EndBoot();
void ReportPreviousInterruptedBootAfterAuthentication();

// 0, empty and the whole budget while no boot runs.
int ElapsedMs();
const std::string& CurrentBootFlowId();
int RemainingBudgetMs();
bool BudgetExhausted();

double CaptureForegroundTimestamp();
int RemainingForegroundMilliseconds(double startedTimestamp, int budgetMs);
Task<> DelayForegroundAsync(int delayMs);

// Work that loses the race runs on; the guard never cancels it.
Task<StepOutcome> RunAsync(TaskBase work, Step step);
// The work is not started when there is no time left for it.
Task<StepOutcome> StartAndRunAsync(std::function<TaskBase()> workFactory, Step step);

template <class T>
Task<StepResult<T>> RunAsync(std::function<Task<T>()> workFactory, Step step) {
    Task<T> work;
    StepResult<T> result{co_await StartAndRunAsync([&] { return work = workFactory(); }, std::move(step))};
    if (result.Ok()) result.value = work.Result();
    co_return result;
}

}  // namespace qv::BootStepGuard
