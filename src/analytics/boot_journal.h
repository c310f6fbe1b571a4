// The stored record of the boot attempt in progress, and of finished attempts whose outcome is not delivered yet.
// Without consent it is deleted instead of written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/record.h"

namespace qv {

struct BootPlayableAttempt {
    int schemaVersion = 2;
    std::string attemptId;
    int64_t startedUtcTicks = 0;
    std::string lastStep;
    std::string nextStep;
    std::string bootFlowId;
    std::string ownerKey;  // of the first player known while it ran
    int pauseCount = 0;
    bool paused = false;
    bool recoveredFromPause = false;
    bool timedOut = false;
    std::string timeoutStep;
    int timeoutBudgetMs = 0;
    std::string timeoutRecovery;
    int timeoutCount = 0;

    QV_RECORD(schemaVersion, attemptId, startedUtcTicks, lastStep, nextStep, bootFlowId, ownerKey, pauseCount, paused,
              recoveredFromPause, timedOut, timeoutStep, timeoutBudgetMs, timeoutRecovery, timeoutCount)
};

// Lower case, with an underscore for anything but letters, digits and "-._:". The fallback stands for an empty value.
std::string SafeTelemetryAtom(std::string_view value, std::string_view fallback = {}, int maxLength = 64);

namespace BootJournal {

// An attempt that is still open was interrupted, and is closed as that.
void OpenAttempt();
// False, without calling `edit`, when no attempt is open.
bool EditAttempt(const std::function<void(BootPlayableAttempt&)>& edit);
void CloseAttempt(std::string_view outcome, bool success, std::string_view destination);

}  // namespace BootJournal
}  // namespace qv
