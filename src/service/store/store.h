// The service's storage: one interface, served by SQLite in the data folder or by PostgreSQL.
//
// Everything happens in a transaction. `BeginForPlayer` locks one player's account row for the transaction's life, as
// PostgreSQL's `SELECT ... FOR UPDATE` does, so that one player's requests run one at a time however many services
// share the database; the profile, the shared rows and the stored answer it writes become durable together when
// `Commit` returns. A transaction dropped without `Commit` rolls back. Times are Unix milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv::service {

// The store could not do what was asked: the database failed or refused. Nothing of the transaction remains.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another transaction got there first (a unique key, a serialisation failure): the same work may be tried again.
class StoreConflict : public StoreError {
public:
    using StoreError::StoreError;
};

// A value that the stores do not keep: a text with a NUL byte in it, which PostgreSQL's text cannot hold and which
// would otherwise name another key than the one it seems to. Both stores refuse it alike, before it is used.
class StoreValueRefused : public StoreError {
public:
    using StoreError::StoreError;
};

struct AccountRecord {
    std::string playerId;
    std::string displayName;  // the title display name; empty while none is chosen
    int64_t createdMs = 0;
};

struct EmailLogin {
    std::string email;     // trimmed and in lower case
    std::string username;  // may be empty
    std::string playerId;
    std::string passwordHash;  // an Argon2id encoding with its own salt and costs, never the password
};

struct SessionRecord {
    std::string playerId;
    int64_t expiresMs = 0;
};

// The player's `PlayerProfile` as its record JSON. `progressionRevision` mirrors the profile's own field, which only
// rises: the store refuses a write that would lower it.
struct ProfileRecord {
    int64_t progressionRevision = 0;
    std::string recordJson;
};

// A function's answer kept under (player, request id), with the digest of the request that produced it.
struct StoredAnswer {
    std::string requestHash;
    std::string answerJson;
    int64_t storedMs = 0;
};

struct PlayerEvent {
    std::string playerId;
    std::string eventName;
    std::string bodyJson;
    int64_t receivedMs = 0;
};

// Boards order by value (highest first), then by who got there first, then by player id.
struct BoardEntry {
    std::string playerId;
    int64_t value = 0;
    int64_t updatedMs = 0;
    std::string extraJson;  // what the board shows beside the value (a name, a squad), as the writer chose
};

// A mail kept until the relay takes it: the outbox. What it tells travels as these fields, composed into a message as
// it leaves; `token` makes its Message-ID, the same on every try.
struct KeptMail {
    int64_t id = 0;  // the store's
    std::string recipient;
    std::string subject;
    std::string body;
    std::string token;
    // The code that it tells, when it tells one: the player's row of `codeTable` whose hash is `codeHash`.
    std::string playerId;
    std::string codeTable;
    std::string codeHash;
    int64_t keptMs = 0;
    int64_t dueMs = 0;  // when it is tried next
    int64_t attempts = 0;
    std::string keptBy;  // the service that kept it, which tries it first
};

// A row of a shared table: ladder, guilds, raids, referrals and what later features add. Tables are created on first
// use; a table's name and a row's key are the writer's (letters, digits, "_", ":", "-" and ".").
struct SharedRow {
    std::string key;
    std::string value;  // usually JSON
};

// One entry of an ordered channel (a guild's chat): sequences rise by one per channel.
struct ChannelEntry {
    int64_t sequence = 0;
    std::string value;
    int64_t appendedMs = 0;
};

class Transaction {
public:
    virtual ~Transaction() = default;

    // Makes every write of the transaction durable, or throws StoreError and keeps none of them.
    virtual void Commit() = 0;
    // The statements that changed, or tried to change, something so far: a caller tells whether a step wrote.
    int64_t WriteCount() const { return _writes; }

    // Accounts. Inserts answer false when the key is taken.
    virtual bool InsertAccount(const AccountRecord& account) = 0;
    virtual std::optional<AccountRecord> FindAccount(const std::string& playerId) = 0;
    // False when another account carries the name; names compare without regard to ASCII case.
    virtual bool SetDisplayName(const std::string& playerId, const std::string& displayName) = 0;
    virtual std::optional<std::string> FindPlayerByCustomId(const std::string& customId) = 0;
    virtual bool InsertCustomId(const std::string& customId, const std::string& playerId) = 0;
    virtual std::optional<EmailLogin> FindEmailLogin(const std::string& email) = 0;
    virtual std::optional<EmailLogin> FindEmailLoginOfPlayer(const std::string& playerId) = 0;
    virtual bool InsertEmailLogin(const EmailLogin& login) = 0;
    // A new password for the player's e-mail login; false when the player has none.
    virtual bool SetPasswordHash(const std::string& playerId, const std::string& passwordHash) = 0;
    // Removes the account and all that is only its own: custom ids, e-mail login, sessions, profile, user data, stored
    // answers, events, board entries and the mail that tells its codes. Shared rows that name the player are their
    // feature's to clear.
    virtual void DeleteAccount(const std::string& playerId) = 0;

    // Sessions, by the SHA-256 of their ticket.
    virtual void InsertSession(const std::string& ticketHash, const SessionRecord& session) = 0;
    virtual std::optional<SessionRecord> FindSession(const std::string& ticketHash) = 0;
    virtual void DeleteSession(const std::string& ticketHash) = 0;
    // Every session of the player (a password's reset), on every service at once.
    virtual void DeleteSessionsOfPlayer(const std::string& playerId) = 0;

    // The profile.
    virtual std::optional<ProfileRecord> LoadProfile(const std::string& playerId) = 0;
    virtual void SaveProfile(const std::string& playerId, const ProfileRecord& profile) = 0;

    // The client-owned user data: key to text. No keys reads them all.
    virtual std::map<std::string, std::string> LoadUserData(const std::string& playerId,
                                                            const std::vector<std::string>& keys) = 0;
    virtual void SaveUserData(const std::string& playerId, const std::string& key, const std::string& value) = 0;

    // Idempotent answers.
    virtual std::optional<StoredAnswer> FindAnswer(const std::string& playerId, const std::string& requestId) = 0;
    virtual void SaveAnswer(const std::string& playerId, const std::string& requestId, const StoredAnswer& answer) = 0;

    virtual void AppendPlayerEvent(const PlayerEvent& event) = 0;
    // The player's events received at `sinceMs` or later.
    virtual int64_t CountPlayerEvents(const std::string& playerId, int64_t sinceMs) = 0;

    // Retention. Each prune deletes at most `limit` rows and answers how many it deleted, so that a long prune is many
    // short transactions. Events received before `beforeMs`, and then those of an id up to `upToId`:
    virtual int64_t PruneEvents(int64_t beforeMs, int64_t upToId, int64_t limit) = 0;
    // The newest event's id that is not among the newest `keep`; 0 when there are no more than those.
    virtual int64_t EventIdBeyondNewest(int64_t keep) = 0;
    // Answers stored before `beforeMs`:
    virtual int64_t PruneAnswers(int64_t beforeMs, int64_t limit) = 0;
    // Sessions expired at `nowMs`:
    virtual int64_t PruneSessions(int64_t nowMs, int64_t limit) = 0;

    // The outbox. Kept mail, in the order in which it is due (then kept); at most `limit`.
    virtual void KeepMail(const KeptMail& mail) = 0;
    virtual std::vector<KeptMail> MailByDue(int64_t limit) = 0;
    virtual int64_t CountMail() = 0;
    // Moves the mail's next try from `seenDueMs` to `dueMs`; false when another service moved it first or it is gone.
    virtual bool ClaimMail(int64_t id, int64_t seenDueMs, int64_t dueMs) = 0;
    virtual void RescheduleMail(int64_t id, int64_t dueMs, int64_t attempts) = 0;
    // The hash of the code that the mail's next try tells.
    virtual void SetMailCodeHash(int64_t id, const std::string& codeHash) = 0;
    virtual void DeleteMail(int64_t id) = 0;
    // Mail kept before `beforeMs`:
    virtual int64_t PruneMail(int64_t beforeMs, int64_t limit) = 0;

    // Leaderboards.
    virtual void SaveScore(const std::string& board, const BoardEntry& entry) = 0;
    virtual std::optional<BoardEntry> FindScore(const std::string& board, const std::string& playerId) = 0;
    // From the first place, `offset` places in; at most `count` entries.
    virtual std::vector<BoardEntry> TopScores(const std::string& board, int64_t offset, int64_t count) = 0;
    // The 0-based place of the player's entry; none without one.
    virtual std::optional<int64_t> PlaceOf(const std::string& board, const std::string& playerId) = 0;
    virtual int64_t CountScores(const std::string& board) = 0;
    virtual void DeleteScore(const std::string& board, const std::string& playerId) = 0;

    // Shared tables. `FindRowForUpdate` also locks the row until the transaction ends (a guild that two members
    // change).
    virtual std::optional<std::string> FindRow(const std::string& table, const std::string& key) = 0;
    virtual std::optional<std::string> FindRowForUpdate(const std::string& table, const std::string& key) = 0;
    virtual void SaveRow(const std::string& table, const SharedRow& row) = 0;
    virtual void DeleteRow(const std::string& table, const std::string& key) = 0;
    // Deletes the row only while it still holds `value`, judged in the same statement: a row that another transaction
    // changed since it was read stays. Answers whether it deleted.
    virtual bool DeleteRowIfUnchanged(const std::string& table, const SharedRow& row) = 0;
    // The rows of every table that are the player's own: keyed by the player's id, or by it and ":" or a line break
    // before the rest of the key. Rows that only name the player in their value are their feature's to change.
    virtual void DeleteRowsOfPlayer(const std::string& playerId) = 0;
    // Rows whose key starts with `prefix` and sorts after `afterKey`, in key order; at most `limit`.
    virtual std::vector<SharedRow> ScanRows(const std::string& table, const std::string& prefix,
                                            const std::string& afterKey, int64_t limit) = 0;

    // Ordered channels. Append answers the entry's sequence.
    virtual int64_t AppendToChannel(const std::string& channel, const std::string& value, int64_t nowMs) = 0;
    // Entries after `afterSequence`, oldest first; at most `limit`.
    virtual std::vector<ChannelEntry> ReadChannel(const std::string& channel, int64_t afterSequence, int64_t limit) = 0;
    // Forgets the entries before `sequence`.
    virtual void TrimChannel(const std::string& channel, int64_t beforeSequence) = 0;
    // Writes an entry again with another value (a deleted player's message, anonymised).
    virtual void ReplaceChannelEntry(const std::string& channel, int64_t sequence, const std::string& value) = 0;

    // Writes the one row that the service's check of its store writes, which no player's data is.
    virtual void NoteStoreCheck(int64_t nowMs) = 0;

protected:
    int64_t _writes = 0;
};

// What an answer made on this thread still waits for before it may leave. While one lives on a thread, a commit there
// (or a read's) returns once it is in the database, and notes here the sync that it still needs instead of waiting for
// it, so that the thread goes on to other calls meanwhile; the caller sends its answer once `Store::WhenDurable` has
// called back. A thread without one waits in `Commit` as ever. Only a store whose commit is durable later than it is
// visible (SQLite under `SyncMode::Full`) notes anything.
class DurabilityAwaited {
public:
    DurabilityAwaited() : _outer(std::exchange(current, this)) {}
    ~DurabilityAwaited() { current = _outer; }
    DurabilityAwaited(const DurabilityAwaited&) = delete;
    DurabilityAwaited& operator=(const DurabilityAwaited&) = delete;

    static DurabilityAwaited* OnThisThread() { return current; }
    void Note(int64_t mark) {
        _first = _first == 0 ? mark : std::min(_first, mark);
        _last = std::max(_last, mark);
    }
    bool Awaits() const { return _last != 0; }
    int64_t First() const { return _first; }
    int64_t Last() const { return _last; }

private:
    static inline thread_local DurabilityAwaited* current = nullptr;
    DurabilityAwaited* _outer;
    int64_t _first = 0;
    int64_t _last = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // A transaction that locks no player (sign-in, shared reads and writes).
    virtual std::unique_ptr<Transaction> Begin() = 0;
    // A transaction that holds the player's lock until it ends; it waits while another holds it.
    virtual std::unique_ptr<Transaction> BeginForPlayer(const std::string& playerId) = 0;
    // The session of the ticket's hash as committed now, which every signed-in call asks: a read of its own, in one
    // statement where the store can (PostgreSQL: one round trip, where a read transaction takes three).
    virtual std::optional<SessionRecord> FindSession(const std::string& ticketHash) {
        return BeginRead()->FindSession(ticketHash);
    }
    // A transaction that only reads what was committed before it began; a write throws StoreError. Its `Commit`
    // returns once all that it may have read is durable.
    virtual std::unique_ptr<Transaction> BeginRead() = 0;
    // True when every transaction that writes holds one writer, which then holds every player's lock at once.
    virtual bool HasOneWriter() const { return false; }
    // True when a commit succeeded within `within` and none failed since, which is what a write of the store's
    // check would find. A store that cannot tell answers false, and is checked with a write.
    virtual bool CommittedLately(std::chrono::milliseconds) const { return false; }
    // Why the store must not be taken as healthy even while it answers (its files damaged, or no longer the ones in
    // its folder), or nothing.
    virtual std::string Fault() { return ""; }
    // Calls `then` once everything from `first` to `last` (as a `DurabilityAwaited` noted them) is durable, with
    // false when some of it could not be made so; at once when it is already. From any thread, and `then` may run on
    // the store's own: it should only hand the answer on.
    virtual void WhenDurable(int64_t first, int64_t last, std::function<void(bool durable)> then) { then(true); }
};

// When SQLite's commit counts as done. `Normal`: once the commit is in the log file, which `kill -9` cannot lose;
// `Full`: once the log file is synced to the disk, which a power cut cannot lose either.
enum class SyncMode { Normal, Full };

struct StoreSettings {
    std::string dataDir;             // the SQLite database lives here, as "quorvane.db"
    std::string databaseUrl;         // "postgresql://..." chooses PostgreSQL instead
    SyncMode sync = SyncMode::Full;  // the service's; a tool that opens the store chooses its own
    // What the service's other parts keep in the data folder, by name: any of them there tells a start on SQLite that
    // the folder has served a store.
    std::vector<std::string> folderTraces;
};

// What makes the settings unusable (a database that is not a postgresql:// address); empty when they can be tried.
std::string StoreSettingsFault(const StoreSettings& settings);
// Throws StoreError when the database cannot be opened or prepared.
std::unique_ptr<Store> OpenStore(const StoreSettings& settings);

}  // namespace qv::service
