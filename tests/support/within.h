// Waiting for what a test can see (a line in a log, a figure of /metrics) instead of sleeping and hoping.
#pragma once

#include <chrono>
#include <thread>

namespace qv::test {

// Waits until `done`, for at most `limit`; answers whether it was.
template <class Done>
bool Within(std::chrono::milliseconds limit, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace qv::test
