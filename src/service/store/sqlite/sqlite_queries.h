// The store's reads and writes as SQL on one connection; how a transaction begins and ends is its subclass's.
#pragma once

#include "service/store/sqlite/sqlite_connection.h"
#include "service/store/store.h"

namespace qv::service {

// Implements Transaction over a borrowed connection. Nothing here begins, commits or rolls back,
// so a method made of several statements, such as DeleteAccount, is all-or-nothing only inside the
// transaction its subclass has open. Results are returned by value and stay valid when later calls
// reuse the statements.
class SqliteQueries : public Transaction {
public:
    // Keeps a reference without owning it: the connection must outlive this object. `writable`
    // begins no transaction, it only sets what Write will allow.
    SqliteQueries(SqliteConnection& connection, bool writable) : _db(connection), _writable(writable) {}

    // For the Insert methods that answer a bool, false is an ordinary outcome and not an error:
    // the row clashed and the stored data is as before.
    bool InsertAccount(const AccountRecord& account) override;
    std::optional<AccountRecord> FindAccount(const std::string& playerId) override;
    bool SetDisplayName(const std::string& playerId, const std::string& displayName) override;
    std::optional<std::string> FindPlayerByCustomId(const std::string& customId) override;
    bool InsertCustomId(const std::string& customId, const std::string& playerId) override;
    std::optional<EmailLogin> FindEmailLogin(const std::string& email) override;
    std::optional<EmailLogin> FindEmailLoginOfPlayer(const std::string& playerId) override;
    bool InsertEmailLogin(const EmailLogin& login) override;
    bool SetPasswordHash(const std::string& playerId, const std::string& passwordHash) override;
    void DeleteAccount(const std::string& playerId) override;

    void InsertSession(const std::string& ticketHash, const SessionRecord& session) override;
    std::optional<SessionRecord> FindSession(const std::string& ticketHash) override;
    void DeleteSession(const std::string& ticketHash) override;
    void DeleteSessionsOfPlayer(const std::string& playerId) override;

    std::optional<ProfileRecord> LoadProfile(const std::string& playerId) override;
    void SaveProfile(const std::string& playerId, const ProfileRecord& profile) override;

    std::map<std::string, std::string> LoadUserData(const std::string& playerId,
                                                    const std::vector<std::string>& keys) override;
    void SaveUserData(const std::string& playerId, const std::string& key, const std::string& value) override;

    std::optional<StoredAnswer> FindAnswer(const std::string& playerId, const std::string& requestId) override;
    void SaveAnswer(const std::string& playerId, const std::string& requestId, const StoredAnswer& answer) override;

    void AppendPlayerEvent(const PlayerEvent& event) override;
    int64_t CountPlayerEvents(const std::string& playerId, int64_t sinceMs) override;
    // The Prune methods work in batches and answer how many rows they removed. With a positive
    // limit, an answer equal to it means that more may be waiting.
    int64_t PruneEvents(int64_t beforeMs, int64_t upToId, int64_t limit) override;
    int64_t EventIdBeyondNewest(int64_t keep) override;
    int64_t PruneAnswers(int64_t beforeMs, int64_t limit) override;
    int64_t PruneSessions(int64_t nowMs, int64_t limit) override;

    void KeepMail(const KeptMail& mail) override;
    // A sender lists mails here, takes one with ClaimMail using the due time it read, and
    // afterwards calls DeleteMail or RescheduleMail.
    std::vector<KeptMail> MailByDue(int64_t limit) override;
    int64_t CountMail() override;
    bool ClaimMail(int64_t id, int64_t seenDueMs, int64_t dueMs) override;
    void RescheduleMail(int64_t id, int64_t dueMs, int64_t attempts) override;
    void SetMailCodeHash(int64_t id, const std::string& codeHash) override;
    void DeleteMail(int64_t id) override;
    int64_t PruneMail(int64_t beforeMs, int64_t limit) override;

    void SaveScore(const std::string& board, const BoardEntry& entry) override;
    std::optional<BoardEntry> FindScore(const std::string& board, const std::string& playerId) override;
    std::vector<BoardEntry> TopScores(const std::string& board, int64_t offset, int64_t count) override;
    // Counts from 0, like the offset of TopScores, so a place can be passed there to start the
    // list at that player. Empty when the player has no score on the board.
    std::optional<int64_t> PlaceOf(const std::string& board, const std::string& playerId) override;
    int64_t CountScores(const std::string& board) override;
    void DeleteScore(const std::string& board, const std::string& playerId) override;

    std::optional<std::string> FindRow(const std::string& table, const std::string& key) override;
    // The value read can be changed and saved back without another writer in between only while
    // the same write transaction stays open.
    std::optional<std::string> FindRowForUpdate(const std::string& table, const std::string& key) override;
    void SaveRow(const std::string& table, const SharedRow& row) override;
    void DeleteRow(const std::string& table, const std::string& key) override;
    bool DeleteRowIfUnchanged(const std::string& table, const SharedRow& row) override;
    void DeleteRowsOfPlayer(const std::string& playerId) override;
    std::vector<SharedRow> ScanRows(const std::string& table, const std::string& prefix, const std::string& afterKey,
                                    int64_t limit) override;

    int64_t AppendToChannel(const std::string& channel, const std::string& value, int64_t nowMs) override;
    std::vector<ChannelEntry> ReadChannel(const std::string& channel, int64_t afterSequence, int64_t limit) override;
    void TrimChannel(const std::string& channel, int64_t beforeSequence) override;
    void ReplaceChannelEntry(const std::string& channel, int64_t sequence, const std::string& value) override;

    void NoteStoreCheck(int64_t nowMs) override;

protected:
    // Changes must start here and not at _db.Prepare, or they skip both the check and the count.
    // The statement comes back unexecuted: bind its values, then call Run.
    SqliteStatement& Write(const char* sql);
    // Preparing the same literal again resets its one shared statement, so do not call a method
    // again while still stepping through that method's query.
    SqliteConnection& _db;

private:
    // Tested in Write alone; reads work either way.
    bool _writable;
};

}  // namespace qv::service
