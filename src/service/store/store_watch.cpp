/*
 * Tests the store on a thread of its own and keeps the last result, which callers read under a
 * mutex instead of touching the store. The mutex is released while a check runs, so a store that
 * hangs holds up that thread and not the callers of Latest or Fresh. The counters _begun and
 * _ended tie the two sides together: they differ exactly while a check of the thread is under way,
 * and its age then tells a hang.
 */
#include "service/store/store_watch.h"

#include "base/log.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

int64_t WallMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StoreWatch::StoreWatch(Store& store, Settings settings) : _store(store), _settings(settings) {
    // This first check runs before the thread exists and so needs no lock. Since _state starts as
    // up, Note logs here only if the store is down.
    const State first = Check();
    Note(first);
    _state = first;
    _thread = std::thread([this] { Watch(); });
}

// The join waits for a check under way, however long the store takes over it.
StoreWatch::~StoreWatch() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

StoreWatch::State StoreWatch::Latest() {
    std::lock_guard lock(_mutex);
    const Clock::time_point now = Clock::now();
    if (_begun > _ended && now - _begunAt >= _settings.hangsAfter) return Silent(now);
    return _state;
}

StoreWatch::State StoreWatch::Fresh(std::chrono::milliseconds wait) {
    std::unique_lock lock(_mutex);
    // No check begins before the one that hangs ends, so none is waited for meanwhile.
    const Clock::time_point now = Clock::now();
    if (_begun > _ended && now - _begunAt >= _settings.hangsAfter) return Silent(now);
    // A check under way may have read the store before this call, so its result does not count:
    // with 8 begun and 7 ended, this waits for the 9th.
    const uint64_t wanted = _begun + 1;
    _wanted = true;
    _changed.notify_all();
    if (_changed.wait_for(lock, wait, [&] { return _ended >= wanted || _stopping; })) return _state;
    return Silent(Clock::now());
}

// A read of one row, then a write of one, unless the store's own commits show lately that it answers and writes: a
// store whose disk is full still reads. A store that is damaged or lost its files is down whatever it answers.
StoreWatch::State StoreWatch::Check() {
    if (_settings.alongside) _settings.alongside();
    if (std::string fault = _store.Fault(); !fault.empty()) return {false, false, std::move(fault)};
    if (_store.CommittedLately(_settings.interval)) return {};
    try {
        const std::unique_ptr<Transaction> read = _store.BeginRead();
        read->FindAccount("");
        read->Commit();
    } catch (const std::exception& fault) {
        return {false, false, fault.what()};
    }
    try {
        const std::unique_ptr<Transaction> write = _store.Begin();
        write->NoteStoreCheck(WallMilliseconds());
        write->Commit();
    } catch (const std::exception& fault) {
        return {true, false, fault.what()};
    }
    return {};
}

void StoreWatch::Watch() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        _changed.wait_for(lock, _settings.interval, [&] { return _stopping || _wanted; });
        if (_stopping) return;
        // Cleared before the check begins, so that a request made during it sets the flag again
        // and the next wait ends at once.
        _wanted = false;
        const uint64_t check = ++_begun;
        _begunAt = Clock::now();
        lock.unlock();
        const State found = Check();
        lock.lock();
        // Note compares with the old _state, so it must come before the assignment.
        Note(found);
        _state = found;
        _ended = check;
        _changed.notify_all();
    }
}

StoreWatch::State StoreWatch::Silent(Clock::time_point now) const {
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - _begunAt);
    return {false, false, fmt::format("the store has not answered for {} ms", silent.count())};
}

void StoreWatch::Note(const State& found) {
    if (found.answers == _state.answers && found.writes == _state.writes) return;
    if (!found.answers) {
        Log::Error("[Service] The store does not answer: {}", found.fault);
    } else if (!found.writes) {
        Log::Error("[Service] The store cannot write: {}", found.fault);
    } else {
        Log::Warning("[Service] The store answers and writes again");
    }
}

}  // namespace qv::service
