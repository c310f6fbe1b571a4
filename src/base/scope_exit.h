// Runs an action when the scope ends, however it ends:  const ScopeExit done([&] { _busy = false; });
#pragma once

#include <utility>

#include "base/log.h"

namespace qv {

template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : _action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ~ScopeExit() { RunGuarded(_action); }

private:
    Action _action;
};

}  // namespace qv
