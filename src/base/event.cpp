#include "base/event.h"

#include <atomic>

#include "base/collections.h"
#include "base/log.h"

namespace qv {

struct EventBase::Entry {
    int id;
    Owner owner;
    Listener listener;
};

EventBase::EventBase() = default;
EventBase::~EventBase() = default;

int EventBase::Add(Owner owner, Listener listener) {
    // Shared by every event, whatever thread subscribes (the service plays fights on many, each with its own events).
    static std::atomic<int> nextId = 1;
    const int id = nextId++;
    std::erase_if(_entries, [](const auto& entry) { return !entry->owner.IsAlive(); });
    _entries.push_back(std::make_shared<Entry>(Entry{id, owner, std::move(listener)}));
    return id;
}

// Removal only disowns an entry, which a running raise sees too; the next Add sweeps it away.
void EventBase::Unsubscribe(const Owner& owner) {
    for (const auto& entry : _entries) {
        if (entry->owner == owner) entry->owner = {};
    }
}

void EventBase::Unsubscribe(int subscription) {
    for (const auto& entry : _entries) {
        if (entry->id == subscription) entry->owner = {};
    }
}

void EventBase::Clear() {
    for (const auto& entry : std::exchange(_entries, {})) entry->owner = {};
}

bool EventBase::HasListeners() const {
    return AnyOf(_entries, [](const auto& entry) { return entry->owner.IsAlive(); });
}

void EventBase::Call(const void* const* arguments, const FaultHandler* onFault) const {
    if (_entries.empty()) return;
    for (const auto& entry : std::vector(_entries)) {
        if (!entry->owner.IsAlive()) continue;
        try {
            entry->listener(arguments);
        } catch (const std::exception& fault) {
            if (!onFault) throw;
            (*onFault)(fault);
        }
    }
}

void EventBase::CallGuarded(const void* const* arguments) const {
    const FaultHandler log = &Log::Exception;
    Call(arguments, &log);
}

}  // namespace qv
