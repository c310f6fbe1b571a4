#include "engine/async/signals.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv {

void WaitWhile(std::atomic<int>& word, int seen) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeWaiting(std::atomic<int>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// A waiter counts itself before its wait checks the count, and a post adds to the count before it looks for waiters:
// either the post sees the waiter and wakes it, or the waiter's wait sees the signal and does not sleep.
void Signals::Post(int count) {
    if (count <= 0) return;
    _count.fetch_add(count);
    if (_waiting.load() > 0) WakeWaiting(_count, count);
}

void Signals::Take() {
    while (!TryTake()) {
        _waiting.fetch_add(1);
        // A system signal that cuts the wait short, or a wake that another thread's take answered, waits again.
        WaitWhile(_count, 0);
        _waiting.fetch_sub(1);
    }
}

bool Signals::TryTake() {
    int count = _count.load();
    while (count > 0) {
        if (_count.compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

}  // namespace qv
