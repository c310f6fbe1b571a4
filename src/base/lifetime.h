// Knowing whether something still exists: Lifetime for the thing itself, Ref for those who remember it, and Owner for
// callbacks that must end with it.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace qv {

// The base of nodes and components. Any other class that owns subscriptions or tweens derives from it, or holds one.
class Lifetime {
public:
    Lifetime();
    ~Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    bool IsAlive() const { return *_alive; }

protected:
    void EndLifetime() { *_alive = false; }

private:
    friend class Owner;
    std::shared_ptr<bool> _alive;
};

// Names whom a subscription, handler or delayed call belongs to. Pass `this`, or kForever from a static service.
class Owner {
public:
    Owner();  // nobody: never alive
    Owner(const Lifetime* lifetime);
    Owner(const Lifetime& lifetime);
    Owner(const Owner&);
    Owner& operator=(const Owner&);
    ~Owner();

    struct Forever {};
    Owner(Forever);

    bool IsAlive() const { return _flag && *_flag; }
    bool operator==(const Owner& other) const { return _flag == other._flag; }

private:
    std::shared_ptr<bool> _keeper;
    const bool* _flag = nullptr;
};

inline constexpr Owner::Forever kForever;

class DeadReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void ThrowDeadReference();

// A reference that turns false when its target is destroyed; using it then throws. T may be incomplete where a Ref is
// only stored.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(U* target) : _target(target), _owner(target) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(U& target) : Ref(&target) {}
    template <class U>
        requires(!std::same_as<U, T> && std::convertible_to<U*, T*>)
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // Null when there is no target any more. Do not keep the pointer.
    T* Get() const { return _owner.IsAlive() ? _target : nullptr; }
    explicit operator bool() const { return _owner.IsAlive(); }
    T& operator*() const { return *operator->(); }
    T* operator->() const {
        if (!_owner.IsAlive()) ThrowDeadReference();
        return _target;
    }
    const Owner& AsOwner() const { return _owner; }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* _target = nullptr;
    Owner _owner;
};

}  // namespace qv
