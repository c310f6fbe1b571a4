// Stands between the game and a service that a test started, on a loopback port of its own, and passes every call
// through, except the next call of a function that the test names: that one it drops, once, and then it answers again.
// A call is dropped before the service sees it (the service did nothing) or after the service answered (the service
// did it, and the game never heard); either way the game gets a connection cut in the middle of an answer, so that its
// client cannot take the cut for a stale connection and send the call again by itself.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class DroppingRelay {
public:
    enum class Loses { TheCall, TheAnswer };
    // For a test that runs once with each.
    static auto EitherLoss() { return testing::Values(Loses::TheCall, Loses::TheAnswer); }
    static std::string LossName(const testing::TestParamInfo<Loses>& info) {
        return info.param == Loses::TheCall ? "BeforeTheService" : "AfterItsAnswer";
    }

    explicit DroppingRelay(uint16_t servicePort);
    ~DroppingRelay();
    DroppingRelay(const DroppingRelay&) = delete;

    uint16_t Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // The next call of `function` (as the path /v1/functions/NAME names it) is dropped; the calls after it pass. Armed
    // again before that call came, it drops as many calls in a row, each as it was armed. The relay serves from the
    // test's own process, so it is armed and read there, around a launch.
    void DropNext(std::string function, Loses what);
    // How many calls were dropped so far, and how many of `function` passed with their answer.
    int Dropped() const { return _dropped; }
    int Answered(const std::string& function) const;

private:
    void Accept();
    void Relay(int client);

    uint16_t _servicePort;
    uint16_t _port = 0;
    int _listener = -1;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _dropped{0};
    mutable std::mutex _lock;
    struct Drop {
        std::string function;
        Loses loss;
    };
    std::vector<Drop> _armed;
    std::vector<std::string> _answered;
    std::vector<std::thread> _connections;
    std::thread _acceptor;
};

}  // namespace qv::test
