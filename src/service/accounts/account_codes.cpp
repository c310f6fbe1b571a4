/*
 * Makes numeric codes for mailing, keeps only their hashes in one row per player and table, and
 * judges the codes that come back. A row carries its newest code, the earlier ones still good and
 * one count of tries for them all. Saving a code resets that count, a wrong try raises it, and
 * taking a right code deletes the row. Functions that change a player's row work in the caller's
 * transaction and lock the row before they judge it, so parallel tries cannot share one count.
 */
#include "service/accounts/account_codes.h"

#include <array>
#include <vector>

#include "base/hash.h"
#include "service/accounts/binding_codes.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr int kCodeDigits = 8;

// UsedUp covers a missing row, a row without a live code and one out of tries. Only Wrong costs a
// try.
enum class Judged { Right, Wrong, UsedUp };

// The mails of an hour to one mailbox, with room to spare: each mail's code stays good for its hour.
constexpr size_t kMostLiveCodes = 16;

struct LiveCode {
    std::string hash;
    int64_t expiresMs = 0;
};

// The row's codes that are still good: its newest ("codeHash", "expiresMs") and those of its earlier mails.
std::vector<LiveCode> LiveCodes(const Json& row, int64_t nowMs) {
    std::vector<LiveCode> live;
    for (const Json& earlier : row["earlier"].Items())
        live.push_back({earlier["codeHash"].AsString(), earlier["expiresMs"].AsInt64()});
    // The newest code goes last. SaveAccountCode relies on this order to drop the oldest from the
    // front, and ForgetCode to pick the next newest from the back.
    live.push_back({row["codeHash"].AsString(), row["expiresMs"].AsInt64()});
    std::erase_if(live, [nowMs](const LiveCode& code) { return code.expiresMs <= nowMs || code.hash.empty(); });
    return live;
}

// Every code is compared, so that the time tells nothing of which one matched.
bool HoldsCode(const Json& row, const std::string& hash, int64_t nowMs) {
    bool held = false;
    // The comparison stands left of `||`; the other way round it would be skipped after the first
    // match.
    for (const LiveCode& code : LiveCodes(row, nowMs)) held = SameCodeHash(code.hash, hash) || held;
    return held;
}

// The tries are checked first, so even the right code fails once they are spent. A right code with
// another address is Wrong and costs a try.
Judged Judge(const std::optional<Json>& row, const std::string& email, const std::string& code, int64_t nowMs) {
    if (!row || LiveCodes(*row, nowMs).empty() || (*row)["tries"].AsInt() >= kAccountCodeTries) {
        return Judged::UsedUp;
    }
    const bool right = HoldsCode(*row, Sha256Hex(code), nowMs) && (*row)["email"].AsString() == email;
    return right ? Judged::Right : Judged::Wrong;
}

std::optional<Json> ReadRow(const std::optional<std::string>& text) { return ReadCodeRow(text); }

}  // namespace

std::optional<Json> ReadCodeRow(const std::optional<std::string>& text) {
    // Text that is absent, does not parse or is not an object all end as nullopt, which Judge
    // treats as used up.
    std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    return row && row->IsObject() ? row : std::nullopt;
}

bool SameCodeHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered over the whole length instead of stopping at the first; only
    // unequal lengths return early.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

AccountCode NewAccountCode() {
    std::array<uint8_t, kCodeDigits * 2> random{};
    FillSecureRandom(random);
    std::string code;
    // Two bytes a digit leave the digits as good as even (65,536 is 6 in 10,000 short of a multiple of ten).
    for (int i = 0; i < kCodeDigits; ++i)
        code += static_cast<char>('0' + ((random[2 * i] << 8) | random[2 * i + 1]) % 10);
    // The plain code goes to the caller for the mail, and the hash is what rows keep. As text, a
    // code keeps its leading zeros.
    return {code, Sha256Hex(code)};
}

// The codes of the row's earlier mails to the same address stay good, but the one that `replacing` names: a try of the
// same mail makes the code that it tells anew.
void SaveAccountCode(Transaction& tx, const char* table, const std::string& playerId, const AccountCode& code,
                     Json fields, int64_t nowMs, const std::string& replacing) {
    std::vector<LiveCode> earlier;
    // With a different address the list stays empty, so codes mailed to the former address end
    // here.
    if (const std::optional<Json> before = ReadRow(tx.FindRowForUpdate(table, playerId));
        before && (*before)["email"].AsString() == fields["email"].AsString()) {
        earlier = LiveCodes(*before, nowMs);
    }
    std::erase_if(earlier, [&](const LiveCode& live) { return live.hash == replacing || live.hash == code.hash; });
    // Leaves the 15 newest, which makes 16 with the new code: of 16 earlier ones, the oldest goes.
    if (earlier.size() >= kMostLiveCodes) earlier.erase(earlier.begin(), earlier.end() - (kMostLiveCodes - 1));
    Json codes = Json::Array();
    for (const LiveCode& live : earlier)
        codes.Push(Json::Object({{"codeHash", live.hash}, {"expiresMs", live.expiresMs}}));
    fields.Set("earlier", std::move(codes));
    fields.Set("codeHash", code.hash);
    fields.Set("expiresMs", nowMs + kAccountCodeLifetimeMs);
    // The count belongs to the row, so a new mail gives the earlier codes fresh tries too.
    fields.Set("tries", 0);
    tx.SaveRow(table, {playerId, fields.Dump()});
}

bool RowHoldsCode(const Json& row, const std::string& hash, int64_t nowMs) { return HoldsCode(row, hash, nowMs); }

void ForgetCode(Transaction& tx, const char* table, const std::string& playerId, Json row, const std::string& hash) {
    // Time 0 keeps expired codes in the list as well, so only the named one is taken out.
    std::vector<LiveCode> live = LiveCodes(row, 0);
    std::erase_if(live, [&](const LiveCode& code) { return SameCodeHash(code.hash, hash); });
    if (live.empty()) {
        tx.DeleteRow(table, playerId);
        return;
    }
    Json codes = Json::Array();
    for (size_t i = 0; i + 1 < live.size(); ++i)
        codes.Push(Json::Object({{"codeHash", live[i].hash}, {"expiresMs", live[i].expiresMs}}));
    row.Set("earlier", std::move(codes));
    // The latest of the codes left moves up to be the row's newest, with its own expiry; the count
    // of tries is unchanged.
    row.Set("codeHash", live.back().hash);
    row.Set("expiresMs", live.back().expiresMs);
    tx.SaveRow(table, {playerId, row.Dump()});
}

namespace {

void CountTry(Transaction& tx, const char* table, const std::string& playerId, Json& row) {
    row.Set("tries", row["tries"].AsInt() + 1);
    tx.SaveRow(table, {playerId, row.Dump()});
}

}  // namespace

// A right code works once: the row is deleted with all its other codes, and its fields go back to
// the caller. A used-up row is deleted too, but gives nullopt.
std::optional<Json> TakeAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                    const std::string& email, const std::string& code, int64_t nowMs) {
    const std::optional<std::string> text = tx.FindRowForUpdate(table, playerId);
    if (!text) return std::nullopt;
    std::optional<Json> row = ReadRow(text);
    const Judged judged = Judge(row, email, code, nowMs);
    if (judged != Judged::Wrong) {
        tx.DeleteRow(table, playerId);
        return judged == Judged::Right ? row : std::nullopt;
    }
    // Judge answers Wrong only for a row that was read, so `row` holds a value here.
    CountTry(tx, table, playerId, *row);
    return std::nullopt;
}

// Counts as TakeAccountCode does, but a right code leaves the row as it is, so it can still be
// taken later.
void CountWrongAccountCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                           const std::string& code, int64_t nowMs) {
    const std::optional<std::string> text = tx.FindRowForUpdate(table, playerId);
    if (!text) return;
    std::optional<Json> row = ReadRow(text);
    const Judged judged = Judge(row, email, code, nowMs);
    if (judged == Judged::UsedUp) tx.DeleteRow(table, playerId);
    if (judged == Judged::Wrong) CountTry(tx, table, playerId, *row);
}

// Only looks: the row is read without a lock, no try is counted and nothing is deleted, so a match
// here does not spend the code.
bool AccountCodeMatches(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                        const std::string& code, int64_t nowMs) {
    return Judge(ReadRow(tx.FindRow(table, playerId)), email, code, nowMs) == Judged::Right;
}

namespace {

// The player's row in `table` when it holds the code of `codeHash`, locked.
std::optional<Json> RowOfCode(Transaction& tx, const char* table, const std::string& playerId,
                              const std::string& codeHash) {
    std::optional<Json> row = ReadRow(tx.FindRowForUpdate(table, playerId));
    // Time 0 lets an expired code match too, so a late report of an unsent mail still finds it.
    if (!row || !HoldsCode(*row, codeHash, 0)) return std::nullopt;
    return row;
}

}  // namespace

std::optional<AccountCode> IssueMailedAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                                  const std::string& email, int64_t nowMs,
                                                  const std::string& replacing) {
    const bool binding = std::string_view(table) == kEmailBindings;
    // The note is locked before the player's row. Code that took the same two locks in the
    // opposite order could deadlock with this.
    if (binding) LockBindingNote(tx, email);
    std::optional<Json> row = ReadRow(tx.FindRowForUpdate(table, playerId));
    // If the row has gone or now names another address, no code is made and the row stays
    // untouched.
    if (!row || (*row)["email"].AsString() != email) return std::nullopt;
    const AccountCode code = NewAccountCode();
    if (binding) {
        // The present row is passed on as the fields of the new one, so its other values are kept.
        SaveBindingCode(tx, playerId, code, std::move(*row), nowMs, replacing);
    } else {
        SaveAccountCode(tx, table, playerId, code, std::move(*row), nowMs, replacing);
    }
    return code;
}

void ForgetUnsentAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                             const std::string& codeHash) {
    if (std::string_view(table) != kEmailBindings) {
        if (std::optional<Json> row = RowOfCode(tx, table, playerId, codeHash)) {
            ForgetCode(tx, table, playerId, std::move(*row), codeHash);
        }
        return;
    }
    ForgetUnsentBindingCode(tx, playerId, codeHash);
}

// A code asked for again meanwhile replaces the row, which then stays.
int64_t DeleteExpiredAccountCodes(Store& store, int64_t nowMs) {
    constexpr int64_t kBatch = 500;
    int64_t deleted = 0;
    for (const char* table : {kEmailBindings, kBindingRequests, kPasswordResets, kBindingAddresses}) {
        deleted += PruneRows(store, table, kBatch, [nowMs](Transaction&, const SharedRow& row) {
            const std::optional<Json> fields = Json::Parse(row.value);
            // The newest code's expiry decides for the whole row, and a row that does not parse is
            // deleted as well.
            return !fields || (*fields)["expiresMs"].AsInt64() <= nowMs;
        });
    }
    return deleted;
}

void DeleteAccountCodes(Transaction& tx, const std::string& playerId) {
    DeleteBindingCodes(tx, playerId);
    tx.DeleteRow(kPasswordResets, playerId);
}

}  // namespace qv::service
