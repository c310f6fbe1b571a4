// The bounded waits of the weekly events' requests: a request that does not answer within its limit, fails, answers
// nothing, or outlives the account that sent it becomes a failure record, and one left behind is still watched, so
// that its late fault is logged rather than lost.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>

#include "app/game_services.h"
#include "base/log.h"
#include "engine/async/task.h"

namespace qv::BoundedRequest {

inline constexpr const char* kAccountChanged = "The player account changed. Please retry.";

// A record that says neither success nor why not is no answer at all.
template <class Record>
bool IsEmptyAnswer(const Record& record) {
    return !record.success && record.errorMessage.empty();
}

template <class T>
Task<> ObserveLateOperation(Task<T> operation, std::string logPrefix, std::string label) {
    try {
        co_await operation;
    } catch (const std::exception& fault) {
        Log::Warning("{} Late {} failed safely: {}", logPrefix, label, fault.what());
    }
}

template <class Record>
Task<Record> AwaitBounded(Task<Record> operation, AccountFence context, std::string logPrefix, std::string label,
                          std::function<Record(std::string)> failure, int timeoutMs) {
    if (!operation) co_return failure(label + " could not start. Please retry.");
    if (!co_await CompletesWithin(operation, timeoutMs)) {
        ObserveLateOperation(operation, logPrefix, label);
        co_return failure(label + " timed out. Please retry.");
    }
    if (operation.IsFaulted())
        co_return failure(fmt::format("{} failed. Please retry. ({})", label, operation.FaultMessage()));
    if (!context.IsCurrent()) co_return failure(kAccountChanged);
    if (operation.IsCanceled() || IsEmptyAnswer(operation.Result())) {
        co_return failure(label + " returned no result. Please retry.");
    }
    co_return operation.Result();
}

inline Task<bool> AwaitBoolBounded(Task<bool> operation, AccountFence context, std::string logPrefix, std::string label,
                                   int timeoutMs) {
    if (!operation) co_return false;
    if (!co_await CompletesWithin(operation, timeoutMs)) {
        ObserveLateOperation(operation, logPrefix, label);
        co_return false;
    }
    if (!operation.Succeeded()) {
        Log::Warning("{} {} failed safely: {}", logPrefix, label, operation.FaultMessage());
        co_return false;
    }
    co_return operation.Result() && context.IsCurrent();
}

}  // namespace qv::BoundedRequest
