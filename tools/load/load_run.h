// A run of the benchmark: the service started, the virtual players let loose on it phase by phase, and one figure
// measured by each phase.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service_process.h"
#include "tally.h"
#include "virtual_player.h"

namespace qv::load {

struct LoadOptions {
    int players = 2000;
    double seconds = 20;
    int connections = 10000;
    int kills = 20;
    int threads = 2;
    int pauseMs = 2000;       // a paced player's mean pause before each call
    std::string server;       // the quorvane-server to measure
    std::string databaseUrl;  // PostgreSQL instead of SQLite, and two services on it
    std::string dataDir;      // the services' data folder; the run's scratch folder
    std::string runId;        // in the players' custom ids, so that a database kept from another run serves
};

struct Figures {
    double callsPerSecond = 0;  // the players calling back to back
    double saturatedP99Milliseconds = 0;
    double p99Milliseconds = 0;  // the players pausing between calls as people do
    double pacedCallsPerSecond = 0;
    // How long a battle's result takes to be decided (its fight played again) for the pausing players.
    double decideP50Milliseconds = 0;
    double decideP99Milliseconds = 0;
    int64_t openConnections = 0;
    int64_t lostWrites = 0;
    std::optional<int64_t> doubledGrants;
    double memoryMib = 0;
    int64_t faults = 0;
};

class LoadRun {
public:
    explicit LoadRun(LoadOptions options);
    ~LoadRun();

    Figures Run();
    const Tally& Seen() const { return _tally; }

private:
    using PlayerTask = std::function<boost::asio::awaitable<void>(VirtualPlayer&)>;

    // Runs `task` for every player at once, each on the thread its player belongs to, and waits for them all.
    void ForEachPlayer(const PlayerTask& task);
    // Every player plays rounds for the phase, pausing before each call as `meanPause` says; answers the calls a
    // second and the 99th percentile of their times, and raises `peakBytes` to the service's peak memory.
    std::pair<double, double> PlayRounds(std::chrono::milliseconds meanPause, int64_t& peakBytes);
    void MeasureMixedCalls(Figures& figures);
    void MeasureLostWrites(Figures& figures);
    void MeasureOpenConnections(Figures& figures);
    void MeasureDoubledGrants(Figures& figures);
    boost::asio::ip::tcp::endpoint EndpointOf(const ServiceProcess& service) const;

    LoadOptions _options;
    Tally _tally;
    std::vector<std::unique_ptr<boost::asio::io_context>> _contexts;
    std::vector<std::thread> _threads;
    std::unique_ptr<ServiceProcess> _service;
    std::vector<std::unique_ptr<VirtualPlayer>> _players;
};

}  // namespace qv::load
