#include "virtual_player.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

#include "base/strings.h"

namespace qv::load {

namespace asio = boost::asio;

namespace {

// How long a player keeps trying while the service is down: longer than any restart of a healthy one.
constexpr auto kRetryLimit = std::chrono::seconds(60);
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// Every player fights the campaign's first stage with the starter hero, as a new player does.
constexpr const char* kStage = "1-1";
constexpr const char* kStarterHero = "Archer_01";

// The commands of a fight played on automatic play from its start, as the game records them.
Json AutoFight() {
    return Json::Object(
        {{"version", 1},
         {"commands", Json::Array({Json::Object({{"kind", "AutoOn"}, {"action", 0}, {"slot", 0}, {"target", -1}})})}});
}

std::string FunctionPath(const std::string& name) { return "/v1/functions/" + name; }

// A service that is down, starting or busy; the game's client waits and tries again too. 429 is the limit per
// account, which a player that calls as fast as it can meets now and then.
bool IsRetryable(const Reply& reply) { return !reply.delivered || reply.status == 503 || reply.status == 429; }

}  // namespace

VirtualPlayer::VirtualPlayer(asio::any_io_executor executor, asio::ip::tcp::endpoint endpoint, std::string customId,
                             Tally& tally)
    : _connection(std::move(executor), endpoint),
      _customId(std::move(customId)),
      _tally(tally),
      _random(static_cast<uint32_t>(std::hash<std::string>()(_customId))) {}

void VirtualPlayer::MoveTo(asio::ip::tcp::endpoint endpoint) { _connection.MoveTo(endpoint); }

void VirtualPlayer::Pace(std::chrono::milliseconds meanPause, std::chrono::steady_clock::time_point until) {
    _meanPause = meanPause;
    _pacedUntil = until;
}

asio::awaitable<void> VirtualPlayer::PauseBeforeCall() {
    if (_meanPause.count() <= 0 || std::chrono::steady_clock::now() >= _pacedUntil) co_return;
    std::uniform_int_distribution<int64_t> spread(_meanPause.count() / 2, _meanPause.count() * 3 / 2);
    const auto pause = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(spread(_random)),
                                                                     _pacedUntil - std::chrono::steady_clock::now());
    asio::steady_timer timer(co_await asio::this_coro::executor, pause);
    co_await timer.async_wait(asio::use_awaitable);
}

bool VirtualPlayer::Expect(bool condition, const Reply& reply, const std::string& what) {
    if (!condition) {
        _tally.Fault(fmt::format("{} ({}): {} answered {} {}", _customId, _playerId, what, reply.status,
                                 reply.delivered ? reply.body.Dump() : reply.failure));
    }
    return condition;
}

asio::awaitable<Reply> VirtualPlayer::Call(const std::string& path, const Json& body) {
    co_await PauseBeforeCall();
    const auto limit = std::chrono::steady_clock::now() + kRetryLimit;
    for (;;) {
        const auto sent = std::chrono::steady_clock::now();
        Reply reply = co_await _connection.Post(path, body, _ticket);
        if (reply.delivered) _tally.Call(sent, reply.micros);
        if (!IsRetryable(reply) || _stopRetrying || std::chrono::steady_clock::now() > limit) co_return reply;
        asio::steady_timer pause(co_await asio::this_coro::executor, kRetryPause);
        co_await pause.async_wait(asio::use_awaitable);
    }
}

asio::awaitable<Reply> VirtualPlayer::CallFunction(const std::string& name, const Json& parameter) {
    co_return co_await Call(
        FunctionPath(name),
        Json::Object({{"FunctionName", name}, {"FunctionParameter", parameter}, {"GeneratePlayStreamEvent", false}}));
}

asio::awaitable<void> VirtualPlayer::SignIn() {
    const Reply reply =
        co_await Call("/v1/login/custom-id", Json::Object({{"CustomId", _customId}, {"CreateAccount", true}}));
    const std::string playerId = reply.body["PlayFabId"].AsString();
    const std::string ticket = reply.body["SessionTicket"].AsString();
    if (!Expect(reply.status == 200 && !playerId.empty() && !ticket.empty(), reply, "LoginWithCustomID")) co_return;
    // Signing in again finds the same account.
    if (!_playerId.empty()) Expect(playerId == _playerId, reply, "a second LoginWithCustomID");
    _playerId = playerId;
    _ticket = ticket;
    if (!_wallet) _wallet = co_await ReadWallet();
}

asio::awaitable<std::optional<Wallet>> VirtualPlayer::ReadWallet() {
    const Reply reply = co_await CallFunction("GetTrustedProfile", Json::Object());
    const Json& snapshot = reply.body["FunctionResult"];
    // A service that does not have the function yet answers it as unknown; there is no wallet to audit then.
    if (reply.status != 200 || !snapshot["success"].AsBool()) co_return std::nullopt;
    co_return Wallet{snapshot["gold"].AsInt64(), snapshot["gems"].AsInt64()};
}

asio::awaitable<void> VirtualPlayer::SaveStep() {
    _sentStep = _acknowledgedStep + 1;
    const Reply reply = co_await Call(
        "/v1/user-data/update", Json::Object({{"Data", Json::Object({{"tutorialStep", std::to_string(_sentStep)}})}}));
    if (Expect(reply.status == 200, reply, "UpdateUserData")) _acknowledgedStep = _sentStep;
}

asio::awaitable<bool> VirtualPlayer::RegisterHero() {
    if (_heroRegistered) co_return true;
    const Reply reply = co_await CallFunction(
        "RegisterStarterHero", Json::Object({{"heroId", kStarterHero}, {"instanceId", "hero-" + _customId}}));
    const Json& result = reply.body["FunctionResult"];
    if (!Expect(reply.status == 200 && result["success"].AsBool(), reply, "RegisterStarterHero")) co_return false;
    // The starter's gear is no currency; asked again, the hero is answered as it was registered.
    Credit(reply, 0, 0, "RegisterStarterHero");
    _heroRegistered = true;
    co_return true;
}

void VirtualPlayer::Credit(const Reply& reply, int64_t gold, int64_t gems, const std::string& what) {
    if (!_wallet) return;
    const Json& snapshot = reply.body["FunctionResult"]["trustedProfile"];
    const Wallet expected{_wallet->gold + gold, _wallet->gems + gems};
    const Wallet shown{snapshot["gold"].AsInt64(), snapshot["gems"].AsInt64()};
    Expect(shown == expected, reply,
           fmt::format("{}: gold {} and gems {} where its grants make {} and {}", what, shown.gold, shown.gems,
                       expected.gold, expected.gems));
    _wallet = shown;
}

// Started, fought on automatic play and settled; a player out of energy is refused by the rule and waits. The service
// plays the fight again from the commands: a result that its run does not reach is settled with nothing paid, and
// one sent sooner than the fight could be played is sent again after the wait that the service names.
asio::awaitable<void> VirtualPlayer::Fight() {
    if (!co_await RegisterHero()) co_return;
    if (_earlyResult.IsObject()) {
        if (std::chrono::steady_clock::now() < _earlyUntil) co_return;
        co_await SubmitResult(_earlyResult);
        co_return;
    }
    // The game names its squad by hero id.
    const Json squad = Json::Array({kStarterHero});
    const Reply start =
        co_await CallFunction("BeginBattle", Json::Object({{"stageId", kStage}, {"heroInstanceIds", squad}}));
    const Json& approval = start.body["FunctionResult"];
    if (start.status == 200 && approval["errorCode"].AsString() == "not_enough_energy") co_return;
    if (!Expect(start.status == 200 && approval["success"].AsBool(), start, "BeginBattle")) co_return;
    const Json result = Json::Object({{"stageId", kStage},
                                      {"heroInstanceIds", squad},
                                      {"serverPartySnapshotId", approval["serverPartySnapshotId"]},
                                      {"victory", true},
                                      {"turnsTaken", 9},
                                      {"livingHeroes", 1},
                                      {"clientElapsedMs", 30'000},
                                      {"ticket", approval["ticket"]},
                                      {"fightLog", AutoFight()}});
    co_await SubmitResult(result);
}

asio::awaitable<bool> VirtualPlayer::SubmitResult(const Json& result) {
    const Reply settled = co_await CallFunction("SubmitBattleResult", result);
    const Json& verdict = settled.body["FunctionResult"];
    const std::string code = verdict["errorCode"].AsString();
    if (settled.delivered) {
        _tally.Decision(std::chrono::steady_clock::now() - std::chrono::microseconds(settled.micros), settled.micros);
    }
    _earlyResult = Json();
    if (settled.status == 200 && code == "battle_result_too_early") {
        _earlyResult = result;
        _earlyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(verdict["retryAfterMs"].AsInt64());
        co_return false;
    }
    // The run's own outcome that the claim missed: the battle is settled, and nothing is paid.
    if (settled.status == 200 && (code == "battle_integrity_review" || code == "invalid_victory")) {
        _lastResult = result;
        co_return true;
    }
    if (!Expect(settled.status == 200 && verdict["success"].AsBool() && verdict["validated"].AsBool(), settled,
                "SubmitBattleResult")) {
        co_return true;
    }
    const Json& level = verdict["levelReward"];
    Credit(settled, verdict["goldEarned"].AsInt64() + level["gold"].AsInt64(), level["gems"].AsInt64(),
           "SubmitBattleResult");
    _lastResult = result;
    co_return true;
}

asio::awaitable<void> VirtualPlayer::ResendLastResult() {
    if (!SignedIn() || !_lastResult.IsObject()) co_return;
    const Reply again = co_await CallFunction("SubmitBattleResult", _lastResult);
    Expect(again.status == 200 && again.body["FunctionResult"]["alreadyProcessed"].AsBool(), again,
           "SubmitBattleResult sent again");
}

asio::awaitable<void> VirtualPlayer::PlayRound() {
    if (!SignedIn()) co_await SignIn();
    if (!SignedIn()) co_return;
    const Reply title = co_await Call("/v1/title-data", Json::Object());
    Expect(title.status == 200 && title.body["Data"].IsObject(), title, "GetTitleData");
    const Reply data = co_await Call("/v1/user-data/get", Json::Object({{"Keys", Json::Array({"tutorialStep"})}}));
    Expect(data.status == 200 && data.body["Data"].IsObject(), data, "GetUserData");
    if (_wallet) {
        const std::optional<Wallet> wallet = co_await ReadWallet();
        Expect(wallet == _wallet, data, "GetTrustedProfile's gold and gems");
    }
    const Reply version = co_await CallFunction(
        "ReportClientVersion",
        Json::Object({{"app_version", "1.0.24"}, {"platform", "linux"}, {"install_mode", "load"}}));
    Expect(version.status == 200 && version.body["FunctionResult"]["success"].AsBool(), version, "ReportClientVersion");
    const Reply event = co_await Call(
        "/v1/events", Json::Object({{"EventName", "load_round"}, {"Body", Json::Object({{"step", _sentStep}})}}));
    Expect(event.status == 200, event, "WritePlayerEvent");
    if (_wallet) co_await Fight();
    co_await SaveStep();
}

asio::awaitable<AuditResult> VirtualPlayer::Audit() {
    AuditResult result;
    if (!SignedIn()) co_return result;
    const Reply data = co_await Call("/v1/user-data/get", Json::Object({{"Keys", Json::Array({"tutorialStep"})}}));
    if (!Expect(data.status == 200, data, "GetUserData after the kills")) co_return result;
    const int64_t kept = ParseInt64(data.body["Data"]["tutorialStep"]["Value"].AsString()).value_or(0);
    // An unacknowledged write may have landed; nothing beyond it can have.
    Expect(kept <= _sentStep, data, fmt::format("tutorialStep {} beyond the {} sent", kept, _sentStep));
    result.lostWrites = std::max<int64_t>(0, _acknowledgedStep - kept);
    if (_wallet) {
        const std::optional<Wallet> wallet = co_await ReadWallet();
        if (Expect(wallet.has_value(), data, "GetTrustedProfile after the kills")) {
            result.madeGold = wallet->gold - _wallet->gold;
            result.madeGems = wallet->gems - _wallet->gems;
        }
    }
    co_return result;
}

}  // namespace qv::load
