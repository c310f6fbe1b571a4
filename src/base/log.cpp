#include "base/log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeinfo>

namespace qv {
namespace {

struct State {
    LogLevel minimum = LogLevel::Info;
    LogLevel console = LogLevel::Warning;
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    bool notifying = false;
};

// Never destroyed, so that logging still works while the process ends.
State& TheLog() {
    static State& state = *new State;
    return state;
}

}  // namespace

void Log::Exception(const std::exception& fault) {
    Write(LogLevel::Exception, fmt::format("{}: {}", ExceptionTypeName(fault), fault.what()));
}

void Log::Write(LogLevel level, const std::string& message) {
    // The game logs from one thread; the service from many.
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    std::lock_guard lock(mutex);
    State& log = TheLog();
    if (level < log.minimum) return;
    if (level >= log.console) {
        constexpr const char* kLabels[] = {"info", "warning", "error", "error"};
        std::fprintf(stderr, "%s: %s\n", kLabels[static_cast<int>(level)], message.c_str());
    }
    if (log.notifying) return;
    log.notifying = true;
    for (const auto& entry : std::map(log.listeners)) RunGuarded([&] { entry.second(level, message); });
    log.notifying = false;
}

void Log::WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args) {
    if (level >= TheLog().minimum) Write(level, fmt::vformat(format, args));
}

void Log::SetMinimumLevel(LogLevel level) { TheLog().minimum = level; }
void Log::SetConsoleLevel(LogLevel level) { TheLog().console = level; }

int Log::AddListener(Listener listener) {
    TheLog().listeners[TheLog().nextId] = std::move(listener);
    return TheLog().nextId++;
}

void Log::RemoveListener(int id) { TheLog().listeners.erase(id); }

std::string ExceptionTypeName(const std::exception& fault) {
    char* readable = abi::__cxa_demangle(typeid(fault).name(), nullptr, nullptr, nullptr);
    const std::string name = readable ? readable : typeid(fault).name();
    std::free(readable);
    return name.substr(name.rfind(':') + 1);
}

}  // namespace qv
