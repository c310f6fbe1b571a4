// The open connections, by address and by how long each has waited for a request, so that the listener can refuse an
// address over its share and close the longest idle connections when descriptors run short. Thread-safe.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::service {

// A connection as the table sees it.
class TableMember {
public:
    virtual ~TableMember() = default;
    // From any thread: close the connection if it still waits for a request (it hands the closing to its own thread).
    virtual void CloseIfIdle() = 0;
};

class ConnectionTable {
public:
    enum class Admission { Admitted, AddressFull, Full };

    // At most `capacity` connections in all and `perAddress` from one address (0: no such cap), IPv6 addresses
    // counted by their /64 (`LimitedAddress`); addresses in `exempt` (the trusted proxies) have no cap of their own.
    ConnectionTable(size_t capacity, size_t perAddress, std::vector<std::string> exempt = {});

    // Admits a new connection as `id` (a connection that is full makes room by closing the longest idle one).
    Admission Admit(uint64_t id, const std::string& address, std::weak_ptr<TableMember> member);
    void Remove(uint64_t id);
    // A connection waits for its next request, or has one to serve.
    void MarkIdle(uint64_t id);
    void MarkBusy(uint64_t id);
    // Asks every connection to close if it is idle; for the drain.
    void CloseIdle();
    // Closes up to `count` of the longest idle connections, to win descriptors back.
    void CloseOldestIdle(size_t count);

    size_t Open() const;
    size_t Idle() const;
    size_t Capacity() const;
    // The descriptors ran out before the capacity was reached (the store or the mail took more of the reserve):
    // from now on the table holds `count` at most, so that a new connection makes room instead of failing.
    void LowerCapacity(size_t count);
    // Idle connections closed to make room.
    uint64_t Evicted() const;

private:
    struct Entry {
        std::string address;
        std::weak_ptr<TableMember> member;
        std::list<uint64_t>::iterator idle;
        bool isIdle = false;
    };
    std::shared_ptr<TableMember> TakeOldestIdle();
    void Unidle(Entry& entry);

    size_t _capacity;
    const size_t _perAddress;
    const std::vector<std::string> _exempt;
    mutable std::mutex _mutex;
    std::unordered_map<uint64_t, Entry> _entries;
    std::unordered_map<std::string, size_t> _byAddress;
    std::list<uint64_t> _idle;  // the longest idle first
    uint64_t _evicted = 0;
};

}  // namespace qv::service
