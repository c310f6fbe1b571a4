#include "load_run.h"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <future>

namespace qv::load {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kSamplePause = std::chrono::milliseconds(100);
// Connections are opened this many at a time, within the listen queue of the kernel.
constexpr int kConnectionWave = 1000;
constexpr int kDoubledRounds = 4;

std::chrono::duration<double> Seconds(double seconds) { return std::chrono::duration<double>(seconds); }

// A coroutine's parameters live in its frame; a lambda's captures would die with the lambda.
asio::awaitable<void> AskTime(ServiceConnection& connection, std::string ticket, std::atomic<int64_t>& answered) {
    const Reply reply = co_await connection.Post("/v1/time", Json::Object(), ticket);
    if (reply.status == 200) ++answered;
}

}  // namespace

LoadRun::LoadRun(LoadOptions options) : _options(std::move(options)) {
    for (int i = 0; i < std::max(1, _options.threads); ++i) {
        _contexts.push_back(std::make_unique<asio::io_context>(1));
        asio::io_context& context = *_contexts.back();
        _threads.emplace_back([&context] {
            auto work = asio::make_work_guard(context);
            context.run();
        });
    }
    _service = std::make_unique<ServiceProcess>(ServiceSettings{_options.server, _options.dataDir + "/first",
                                                                _options.databaseUrl, _options.dataDir + "/first.log"});
}

LoadRun::~LoadRun() {
    _players.clear();
    for (auto& context : _contexts) context->stop();
    for (std::thread& thread : _threads) thread.join();
}

asio::ip::tcp::endpoint LoadRun::EndpointOf(const ServiceProcess& service) const {
    return {asio::ip::address_v4::loopback(), static_cast<unsigned short>(service.Port())};
}

void LoadRun::ForEachPlayer(const PlayerTask& task) {
    std::atomic<size_t> left = _players.size();
    std::promise<void> done;
    if (_players.empty()) return;
    for (size_t i = 0; i < _players.size(); ++i) {
        asio::co_spawn(*_contexts[i % _contexts.size()], task(*_players[i]), [&](std::exception_ptr fault) {
            if (fault) _tally.Fault("a player stopped on an exception");
            if (--left == 0) done.set_value();
        });
    }
    done.get_future().wait();
}

Figures LoadRun::Run() {
    Figures figures;
    _service->Start();
    for (int i = 0; i < _options.players; ++i) {
        _players.push_back(
            std::make_unique<VirtualPlayer>(_contexts[i % _contexts.size()]->get_executor(), EndpointOf(*_service),
                                            fmt::format("load-{}-player-{}", _options.runId, i), _tally));
    }
    ForEachPlayer([](VirtualPlayer& player) { return player.SignIn(); });
    MeasureMixedCalls(figures);
    MeasureOpenConnections(figures);
    MeasureLostWrites(figures);
    if (!_options.databaseUrl.empty()) MeasureDoubledGrants(figures);
    figures.faults = _tally.Faults();
    return figures;
}

std::pair<double, double> LoadRun::PlayRounds(std::chrono::milliseconds meanPause, int64_t& peakBytes) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(Seconds(_options.seconds));
    // A paced round runs past the end of the phase; its calls after the end are not counted.
    _tally.Reset(meanPause.count() > 0 ? end : Clock::time_point::max());
    for (auto& player : _players) player->Pace(meanPause, end);
    auto playing = std::async(std::launch::async, [&] {
        ForEachPlayer([end](VirtualPlayer& player) -> asio::awaitable<void> {
            while (Clock::now() < end) co_await player.PlayRound();
        });
    });
    while (playing.wait_for(kSamplePause) != std::future_status::ready) {
        peakBytes = std::max(peakBytes, _service->ResidentBytes());
    }
    playing.get();
    for (auto& player : _players) player->Pace(std::chrono::milliseconds(0), start);
    const auto counted = meanPause.count() > 0 ? end : Clock::now();
    const double elapsed = std::chrono::duration<double>(counted - start).count();
    return {static_cast<double>(_tally.Calls()) / elapsed, _tally.P99Milliseconds()};
}

// The players first call back to back, which measures what the service can answer (and, at that rate, its queue);
// then they pause between calls as people at the game do, which measures what a player waits.
void LoadRun::MeasureMixedCalls(Figures& figures) {
    int64_t peakBytes = 0;
    std::tie(figures.callsPerSecond, figures.saturatedP99Milliseconds) =
        PlayRounds(std::chrono::milliseconds(0), peakBytes);
    std::tie(figures.pacedCallsPerSecond, figures.p99Milliseconds) =
        PlayRounds(std::chrono::milliseconds(_options.pauseMs), peakBytes);
    figures.decideP50Milliseconds = _tally.DecisionMilliseconds(50);
    figures.decideP99Milliseconds = _tally.DecisionMilliseconds(99);
    figures.memoryMib = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
}

// Opens the connections in waves, each with a call, then calls once more on every one of them while all are open.
void LoadRun::MeasureOpenConnections(Figures& figures) {
    if (_players.empty()) return;
    // Spread over the players, so that no account meets its own limit.
    auto TicketFor = [&](size_t i) { return _players[i % _players.size()]->Ticket(); };
    std::vector<std::unique_ptr<ServiceConnection>> connections;
    std::atomic<int64_t> answered = 0;
    auto callAll = [&](size_t from, size_t to) {
        std::atomic<size_t> left = to - from;
        std::promise<void> done;
        if (from == to) return;
        for (size_t i = from; i < to; ++i) {
            asio::co_spawn(*_contexts[i % _contexts.size()], AskTime(*connections[i], TicketFor(i), answered),
                           [&](std::exception_ptr) {
                               if (--left == 0) done.set_value();
                           });
        }
        done.get_future().wait();
    };
    for (int i = 0; i < _options.connections; ++i) {
        connections.push_back(std::make_unique<ServiceConnection>(_contexts[i % _contexts.size()]->get_executor(),
                                                                  EndpointOf(*_service)));
    }
    for (size_t from = 0; from < connections.size(); from += kConnectionWave) {
        callAll(from, std::min(connections.size(), from + kConnectionWave));
    }
    answered = 0;
    callAll(0, connections.size());
    figures.openConnections = answered;
    // Closed on their own threads, which are idle now.
    for (auto& connection : connections) connection->Close();
}

// The service is killed in the middle of the players' saves, again and again; afterwards every save that it
// acknowledged must still be there.
void LoadRun::MeasureLostWrites(Figures& figures) {
    std::atomic<bool> stop = false;
    auto playing = std::async(std::launch::async, [&] {
        ForEachPlayer([&stop](VirtualPlayer& player) -> asio::awaitable<void> {
            while (!stop) co_await player.PlayRound();
        });
    });
    const auto pause = std::chrono::duration_cast<Clock::duration>(Seconds(std::max(0.2, _options.seconds / 20)));
    for (int kill = 0; kill < _options.kills; ++kill) {
        std::this_thread::sleep_for(pause);
        _service->Kill();
        try {
            _service->Start();
        } catch (const std::exception&) {
            // The run fails with the service: its players stop rather than wait for it, and the failure is told.
            for (auto& player : _players) player->StopRetrying();
            stop = true;
            playing.get();
            throw;
        }
    }
    std::this_thread::sleep_for(pause);
    stop = true;
    playing.get();
    std::atomic<int64_t> lost = 0;
    ForEachPlayer([&lost](VirtualPlayer& player) -> asio::awaitable<void> {
        const AuditResult audit = co_await player.Audit();
        lost += audit.lostWrites;
    });
    figures.lostWrites = lost;
}

// Two services on one database, each player's rounds going to one and the other in turn; afterwards no player may
// own more than its acknowledged grants gave it.
void LoadRun::MeasureDoubledGrants(Figures& figures) {
    ServiceProcess second(ServiceSettings{_options.server, _options.dataDir + "/second", _options.databaseUrl,
                                          _options.dataDir + "/second.log"});
    second.Start();
    const asio::ip::tcp::endpoint endpoints[] = {EndpointOf(*_service), EndpointOf(second)};
    std::atomic<int> turn = 0;
    ForEachPlayer([&](VirtualPlayer& player) -> asio::awaitable<void> {
        int side = turn++ % 2;
        for (int round = 0; round < kDoubledRounds; ++round) {
            player.MoveTo(endpoints[side]);
            co_await player.PlayRound();
            side = 1 - side;
            // The other service hears the result again, as after an answer lost behind a load balancer.
            player.MoveTo(endpoints[side]);
            co_await player.ResendLastResult();
        }
    });
    std::atomic<int64_t> doubled = 0;
    ForEachPlayer([&doubled](VirtualPlayer& player) -> asio::awaitable<void> {
        const AuditResult audit = co_await player.Audit();
        if (audit.madeGold > 0 || audit.madeGems > 0) ++doubled;
    });
    figures.doubledGrants = doubled;
    ForEachPlayer([this](VirtualPlayer& player) -> asio::awaitable<void> {
        player.MoveTo(EndpointOf(*_service));
        co_return;
    });
}

}  // namespace qv::load
