// A list of listeners, each ending with its owner. It may be changed, or destroyed, while it is raised: a listener
// added meanwhile waits for the next raise, and one removed meanwhile is skipped.
//
//     static Event<int>& OnEnergyChanged();
//     EnergyManager::OnEnergyChanged().Subscribe(this, &ResourceBar::Refresh);
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/lifetime.h"

namespace qv {

using Action = std::function<void()>;
using FaultHandler = std::function<void(const std::exception&)>;

// The part of an event that does not depend on its arguments.
class EventBase {
public:
    EventBase();
    ~EventBase();
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;

    // Removes every listener of that owner.
    void Unsubscribe(const Owner& owner);
    void Unsubscribe(int subscription);
    void Clear();
    bool HasListeners() const;

protected:
    // Receives an array of pointers to the arguments.
    using Listener = std::function<void(const void* const*)>;

    int Add(Owner owner, Listener listener);
    // With no handler, the first exception ends the raise and reaches the caller.
    void Call(const void* const* arguments, const FaultHandler* onFault) const;
    void CallGuarded(const void* const* arguments) const;

private:
    struct Entry;
    std::vector<std::shared_ptr<Entry>> _entries;
};

template <class... Args>
class Event : public EventBase {
    template <class T>
    using Argument = std::conditional_t<std::is_reference_v<T>, T, const T&>;

public:
    // The listener takes the event's arguments, or none. Returns a number for Unsubscribe.
    template <class Callable>
    int Subscribe(Owner owner, Callable listener) {
        return Add(owner, [listener = std::move(listener)](const void* const* arguments) mutable {
            if constexpr (std::is_invocable_v<Callable&, Argument<Args>...>) {
                Unpack(listener, arguments, std::index_sequence_for<Args...>{});
            } else {
                listener();
            }
        });
    }

    template <class Self, class Result, class Class, class... Parameters>
    int Subscribe(Self* self, Result (Class::*method)(Parameters...)) {
        return Subscribe(Owner(self), [self, method](Parameters... values) {
            (self->*method)(std::forward<Parameters>(values)...);
        });
    }

    // Every listener runs; an exception in one is logged.
    void Raise(Argument<Args>... arguments) const {
        const void* const packed[] = {static_cast<const void*>(std::addressof(arguments))..., nullptr};
        CallGuarded(packed);
    }

    // Every listener runs; an exception in one goes to the handler.
    void RaiseReporting(const FaultHandler& onFault, Argument<Args>... arguments) const {
        const void* const packed[] = {std::addressof(arguments)..., nullptr};
        Call(packed, &onFault);
    }

    // Stops at the first exception, which reaches the caller.
    void RaiseOrThrow(Argument<Args>... arguments) const {
        const void* const packed[] = {std::addressof(arguments)..., nullptr};
        Call(packed, nullptr);
    }

private:
    template <class Callable, size_t... Index>
    static void Unpack(Callable& listener, [[maybe_unused]] const void* const* arguments,
                       std::index_sequence<Index...>) {
        listener(*static_cast<std::remove_reference_t<Argument<Args>>*>(const_cast<void*>(arguments[Index]))...);
    }
};

}  // namespace qv
