/*
 * Keeps an entry for each connection, a count for each limited address and a list of idle ids, all
 * under one mutex. Connections enter by Admit and move between idle and busy by the two marks. An
 * entry leaves only by Remove: closing a member just asks it to end. Members are therefore
 * collected under the lock and called after it is released.
 */
#include "service/http/connection_table.h"

#include <algorithm>

#include "service/http/trusted_proxies.h"

namespace qv::service {

ConnectionTable::ConnectionTable(size_t capacity, size_t perAddress, std::vector<std::string> exempt)
    : _capacity(capacity), _perAddress(perAddress), _exempt(std::move(exempt)) {}

ConnectionTable::Admission ConnectionTable::Admit(uint64_t id, const std::string& address,
                                                  std::weak_ptr<TableMember> member) {
    std::shared_ptr<TableMember> evicted;
    {
        std::lock_guard lock(_mutex);
        const bool exempt = std::ranges::find(_exempt, address) != _exempt.end();
        // An exempt address is counted whole, others by what LimitedAddress gives. The entry keeps
        // this key, so that Remove lowers the same count.
        const std::string counted = exempt ? address : LimitedAddress(address);
        // Makes a count of 0 for a new address, which a refusal for lack of room must erase again,
        // or refused addresses would pile up.
        size_t& fromAddress = _byAddress[counted];
        if (_perAddress > 0 && !exempt && fromAddress >= _perAddress) {
            if (fromAddress == 0) _byAddress.erase(counted);
            return Admission::AddressFull;
        }
        if (_entries.size() >= _capacity) {
            evicted = TakeOldestIdle();
            if (!evicted) {
                if (fromAddress == 0) _byAddress.erase(counted);
                return Admission::Full;
            }
        }
        ++fromAddress;
        _entries.emplace(id, Entry{counted, std::move(member), _idle.end(), false});
    }
    // Outside the lock: the member's closing may come back to the table.
    if (evicted) evicted->CloseIfIdle();
    return Admission::Admitted;
}

// Expects the mutex to be held. The member leaves the idle list but keeps its entry until Remove,
// so the next caller takes another one; ids whose member is already gone are skipped.
std::shared_ptr<TableMember> ConnectionTable::TakeOldestIdle() {
    while (!_idle.empty()) {
        Entry& entry = _entries.at(_idle.front());
        Unidle(entry);
        if (std::shared_ptr<TableMember> member = entry.member.lock()) {
            ++_evicted;
            return member;
        }
    }
    return nullptr;
}

void ConnectionTable::Unidle(Entry& entry) {
    if (!entry.isIdle) return;
    _idle.erase(entry.idle);
    entry.idle = _idle.end();
    entry.isIdle = false;
}

void ConnectionTable::Remove(uint64_t id) {
    std::lock_guard lock(_mutex);
    const auto found = _entries.find(id);
    if (found == _entries.end()) return;
    Unidle(found->second);
    const auto address = _byAddress.find(found->second.address);
    if (address != _byAddress.end() && --address->second == 0) _byAddress.erase(address);
    _entries.erase(found);
}

void ConnectionTable::MarkIdle(uint64_t id) {
    std::lock_guard lock(_mutex);
    const auto found = _entries.find(id);
    if (found == _entries.end()) return;
    // Taken off first, so that marking twice leaves one place in the list, now the last.
    Unidle(found->second);
    found->second.idle = _idle.insert(_idle.end(), id);
    found->second.isIdle = true;
}

void ConnectionTable::MarkBusy(uint64_t id) {
    std::lock_guard lock(_mutex);
    const auto found = _entries.find(id);
    if (found != _entries.end()) Unidle(found->second);
}

void ConnectionTable::CloseIdle() {
    // Declared outside the lock's scope: dropping the last reference ends the connection, whose
    // destructor calls Remove and would wait for the mutex held here.
    std::vector<std::shared_ptr<TableMember>> members;
    {
        std::lock_guard lock(_mutex);
        for (const auto& [id, entry] : _entries) {
            if (std::shared_ptr<TableMember> member = entry.member.lock()) members.push_back(std::move(member));
        }
    }
    for (const std::shared_ptr<TableMember>& member : members) member->CloseIfIdle();
}

void ConnectionTable::CloseOldestIdle(size_t count) {
    std::vector<std::shared_ptr<TableMember>> members;
    {
        std::lock_guard lock(_mutex);
        while (members.size() < count) {
            std::shared_ptr<TableMember> member = TakeOldestIdle();
            if (!member) break;
            members.push_back(std::move(member));
        }
    }
    for (const std::shared_ptr<TableMember>& member : members) member->CloseIfIdle();
}

size_t ConnectionTable::Open() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

size_t ConnectionTable::Capacity() const {
    std::lock_guard lock(_mutex);
    return _capacity;
}

void ConnectionTable::LowerCapacity(size_t count) {
    std::lock_guard lock(_mutex);
    // Only ever lowers: from 100, a count of 40 gives 40, 150 leaves 100 and 0 gives 1.
    _capacity = std::clamp<size_t>(count, 1, _capacity);
}

size_t ConnectionTable::Idle() const {
    std::lock_guard lock(_mutex);
    return _idle.size();
}

uint64_t ConnectionTable::Evicted() const {
    std::lock_guard lock(_mutex);
    return _evicted;
}

}  // namespace qv::service
