// One virtual player: an account of its own, and the sequence of calls that the game makes, each answer checked.
// It keeps a ledger of what the service acknowledged, so that what a later read shows can be held against it.
#pragma once

#include <atomic>

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "service_connection.h"
#include "tally.h"

namespace qv::load {

struct Wallet {
    int64_t gold = 0;
    int64_t gems = 0;
    bool operator==(const Wallet&) const = default;
};

// What a read-back found against the ledger.
struct AuditResult {
    int64_t lostWrites = 0;  // acknowledged profile saves that the service no longer shows
    int64_t madeGold = 0;    // gold and gems beyond what the acknowledged rules granted; below zero when lost
    int64_t madeGems = 0;
};

class VirtualPlayer {
public:
    VirtualPlayer(boost::asio::any_io_executor executor, boost::asio::ip::tcp::endpoint endpoint, std::string customId,
                  Tally& tally);

    // Signs in by custom id, making the account on the first call, and reads the wallet it starts with.
    boost::asio::awaitable<void> SignIn();
    // One round of the game's calls: title and user data, the trusted profile, the version report, an analytics
    // event, a battle of the first stage (started and won, while the energy lasts) and a profile save.
    boost::asio::awaitable<void> PlayRound();
    // Sends the last won battle's result again, as a client whose answer was lost does: it must grant nothing more.
    boost::asio::awaitable<void> ResendLastResult();
    // Reads back what the service kept, and holds it against the ledger.
    boost::asio::awaitable<AuditResult> Audit();

    // Sends to another service from now on (one of two on one database).
    void MoveTo(boost::asio::ip::tcp::endpoint endpoint);
    // Until `until`, waits before each call as a person at the game does: a pause drawn evenly between half and one
    // and a half times `meanPause`. A mean of zero calls back to back.
    void Pace(std::chrono::milliseconds meanPause, std::chrono::steady_clock::time_point until);
    bool SignedIn() const { return !_ticket.empty(); }
    // From now on a call that meets a service that is down or busy answers at once instead of trying again: the
    // service is gone for good.
    void StopRetrying() { _stopRetrying = true; }
    const std::string& Ticket() const { return _ticket; }
    // Whether the service answered GetTrustedProfile, so that gold and gems were audited.
    bool HasWallet() const { return _wallet.has_value(); }

private:
    // Sends until an answer is delivered: the service may be down for a while. Counts the answer's time.
    boost::asio::awaitable<Reply> Call(const std::string& path, const Json& body);
    boost::asio::awaitable<Reply> CallFunction(const std::string& name, const Json& parameter);
    boost::asio::awaitable<void> PauseBeforeCall();
    boost::asio::awaitable<void> SaveStep();
    boost::asio::awaitable<bool> RegisterHero();
    boost::asio::awaitable<void> Fight();
    // Sends the battle's result; false when the service asks for it again later.
    boost::asio::awaitable<bool> SubmitResult(const Json& result);
    // Holds the wallet of an acknowledged answer against the last one plus what the answer says its rules granted.
    void Credit(const Reply& reply, int64_t gold, int64_t gems, const std::string& what);
    boost::asio::awaitable<std::optional<Wallet>> ReadWallet();
    bool Expect(bool condition, const Reply& reply, const std::string& what);

    ServiceConnection _connection;
    std::string _customId;
    Tally& _tally;
    std::string _ticket;
    std::atomic<bool> _stopRetrying = false;
    std::string _playerId;
    // The profile save's "tutorialStep": the last value that the service acknowledged, and the last one sent.
    int64_t _acknowledgedStep = 0;
    int64_t _sentStep = 0;
    // None while the service does not answer GetTrustedProfile.
    std::optional<Wallet> _wallet;
    bool _heroRegistered = false;
    // The parameter of the last battle result that the service acknowledged; null before the first.
    Json _lastResult;
    // A result that came before its fight could have been played, and when the service takes it.
    Json _earlyResult;
    std::chrono::steady_clock::time_point _earlyUntil;
    std::chrono::milliseconds _meanPause{0};
    std::chrono::steady_clock::time_point _pacedUntil;
    std::minstd_rand _random;
};

}  // namespace qv::load
