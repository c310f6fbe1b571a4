// A table made from definitions the first time it is asked for: made once, whichever threads ask for it together
// (the others wait until it stands), and read by any number of threads after.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace qv {

template <class T>
class LoadOnce {
public:
    // The table, which `make` makes on the first call. `make` must not ask this table for itself.
    template <class Make>
    const T& Get(Make&& make) {
        if (const T* ready = _ready.load(std::memory_order_acquire)) return *ready;
        const std::lock_guard lock(_making);
        if (const T* ready = _ready.load(std::memory_order_relaxed)) return *ready;
        return Keep(make());
    }

    // Replaces the table (a test's own catalogue): only while no other thread reads it.
    const T& Set(T table) {
        const std::lock_guard lock(_making);
        return Keep(std::move(table));
    }

private:
    const T& Keep(T table) {
        _table = std::make_unique<T>(std::move(table));
        _ready.store(_table.get(), std::memory_order_release);
        return *_table;
    }

    std::mutex _making;
    std::unique_ptr<T> _table;
    std::atomic<const T*> _ready = nullptr;
};

}  // namespace qv
