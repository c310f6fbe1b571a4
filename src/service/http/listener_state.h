// What the listener's connections share: the settings, the router, the table of connections, the metrics and the
// threads. Only the listener's own files include it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "service/http/connection_table.h"
#include "service/http/listener.h"
#include "service/http/router.h"
#include "service/http/trusted_proxies.h"

namespace qv::service {

struct Listener::State {
    State(const ListenerSettings& settings, Router& router, ServiceMetrics& metrics)
        : settings(settings),
          router(router),
          metrics(metrics),
          proxies(settings.trustedProxies),
          table(ConnectionCapacity(), settings.connectionsPerAddress, proxies.Addresses()),
          io(settings.ioThreads),
          accepting(boost::asio::make_strand(io)),
          acceptor(accepting),
          acceptPause(accepting),
          drainWait(io),
          workers(settings.workerThreads),
          health(2),
          timeCalls(4),
          metricsCalls(2) {}

    ListenerSettings settings;
    Router& router;
    ServiceMetrics& metrics;
    TrustedProxies proxies;
    // Before the threads, which end first: a connection that they drop leaves the table.
    ConnectionTable table;
    std::atomic<bool> draining = false;
    std::atomic<uint64_t> nextConnection = 1;
    std::atomic<uint64_t> nextCall = 1;
    boost::asio::io_context io;
    // The acceptor, its pause and the drain's closing of it run here, one at a time, whichever I/O thread runs them.
    boost::asio::strand<boost::asio::io_context::executor_type> accepting;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer acceptPause;
    boost::asio::steady_timer drainWait;
    std::unique_ptr<boost::asio::ssl::context> tls;
    boost::asio::thread_pool workers;
    // For the calls that never wait on the store without a short bound (Router::LaneOf), so that they are answered
    // while every worker waits on a store that hangs: the health check, the time and the metrics, each on its own.
    boost::asio::thread_pool health;
    boost::asio::thread_pool timeCalls;
    boost::asio::thread_pool metricsCalls;
    // Answers that wait for the disk to sync what they were made of, for the store to hand on (DurabilityAwaited):
    // counted so that the listener ends only once the store has handed on every one.
    void AwaitDurability(bool begins) {
        std::lock_guard lock(durabilityMutex);
        awaitingDurability += begins ? 1 : -1;
        if (awaitingDurability == 0) durabilityDone.notify_all();
    }
    void AwaitEveryDurability() {
        std::unique_lock lock(durabilityMutex);
        durabilityDone.wait(lock, [this] { return awaitingDurability == 0; });
    }
    std::mutex durabilityMutex;
    std::condition_variable durabilityDone;
    int awaitingDurability = 0;
    // Picks the pool of a call's lane.
    boost::asio::thread_pool& PoolOf(Lane lane) {
        switch (lane) {
            case Lane::Health: return health;
            case Lane::Time: return timeCalls;
            case Lane::Metrics: return metricsCalls;
            case Lane::Workers: break;
        }
        return workers;
    }
};

}  // namespace qv::service
