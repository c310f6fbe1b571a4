// A count of signals that threads wait for, each taken by one of them: a semaphore that wakes any number of sleepers
// in one call to the kernel. A thread that wakes the others one call at a time may lose its processor to the first it
// wakes before it has woken the rest, and they wait with it.
#pragma once

#include <atomic>

namespace qv {

// The kernel's wait on a word, which sleeps only while the word holds `seen`, and its wake of up to `count` threads
// that wait on it, which only needs the word's address.
void WaitWhile(std::atomic<int>& word, int seen);
void WakeWaiting(std::atomic<int>& word, int count);

class Signals {
public:
    // Adds `count` signals, waking as many sleeping threads as there are signals for.
    void Post(int count);
    // Takes a signal, sleeping until there is one.
    void Take();
    // Takes a signal if there is one.
    bool TryTake();

private:
    std::atomic<int> _count = 0;
    std::atomic<int> _waiting = 0;  // the threads that sleep in a take, or are about to
};

}  // namespace qv
