#include "service/accounts/account_codes.h"

#include <array>

#include "base/hash.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr int kCodeDigits = 8;

// Compares in a time that does not tell how much of a guess was right.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

enum class Judged { Right, Wrong, UsedUp };

Judged Judge(const std::optional<Json>& row, const std::string& email, const std::string& code, int64_t nowMs) {
    if (!row || (*row)["expiresMs"].AsInt64() <= nowMs || (*row)["tries"].AsInt() >= kAccountCodeTries) {
        return Judged::UsedUp;
    }
    const bool right = SameText((*row)["codeHash"].AsString(), Sha256Hex(code)) && (*row)["email"].AsString() == email;
    return right ? Judged::Right : Judged::Wrong;
}

std::optional<Json> ReadRow(const std::optional<std::string>& text) { return text ? Json::Parse(*text) : std::nullopt; }

}  // namespace

AccountCode NewAccountCode() {
    std::array<uint8_t, kCodeDigits * 2> random{};
    FillSecureRandom(random);
    std::string code;
    // Two bytes a digit leave the digits as good as even (65,536 is 6 in 10,000 short of a multiple of ten).
    for (int i = 0; i < kCodeDigits; ++i)
        code += static_cast<char>('0' + ((random[2 * i] << 8) | random[2 * i + 1]) % 10);
    return {code, Sha256Hex(code)};
}

void SaveAccountCode(Transaction& tx, const char* table, const std::string& playerId, const AccountCode& code,
                     Json fields, int64_t nowMs) {
    fields.Set("codeHash", code.hash);
    fields.Set("expiresMs", nowMs + kAccountCodeLifetimeMs);
    fields.Set("tries", 0);
    tx.SaveRow(table, {playerId, fields.Dump()});
}

namespace {

std::string BindingAddressKey(const std::string& email) { return "address:" + Sha256Hex(email); }

}  // namespace

std::string BindingAddressOf(Transaction& tx, const std::string& playerId) {
    const std::optional<Json> binding = ReadRow(tx.FindRow(kEmailBindings, playerId));
    return binding ? (*binding)["email"].AsString() : std::string();
}

namespace {

// Deletes the address's note (read and locked as `note`) when it names the player, whose code for it has ended.
void ForgetNoteOf(Transaction& tx, const std::string& key, const std::optional<std::string>& note,
                  const std::string& playerId) {
    const std::optional<Json> noted = ReadRow(note);
    if (noted && (*noted)["playerId"].AsString() == playerId) tx.DeleteRow(kBindingAddresses, key);
}

// Ends the code of the account that `note` names when it still waits for `email`.
void EndOtherBinding(Transaction& tx, const std::optional<std::string>& note, const std::string& playerId,
                     const std::string& email) {
    const std::optional<Json> noted = ReadRow(note);
    if (!noted) return;
    const std::string other = (*noted)["playerId"].AsString();
    if (other.empty() || other == playerId) return;
    const std::optional<Json> theirs = ReadRow(tx.FindRowForUpdate(kEmailBindings, other));
    if (theirs && (*theirs)["email"].AsString() == email) tx.DeleteRow(kEmailBindings, other);
}

}  // namespace

// An address's note is locked before any account's code, here, in `TakeBindingCode` and in `DeleteAccountCodes`, and
// two notes in the order of their keys, so that two of them never wait for each other in a circle. A code that the
// player asked for another address before ends here, and the note of that address with it.
void SaveBindingCode(Transaction& tx, const std::string& playerId, const AccountCode& code, Json fields,
                     int64_t nowMs) {
    const std::string email = fields["email"].AsString();
    const std::string key = BindingAddressKey(email);
    const std::string before = BindingAddressOf(tx, playerId);
    const std::string beforeKey = before.empty() || before == email ? std::string() : BindingAddressKey(before);
    std::optional<std::string> beforeNote;
    if (!beforeKey.empty() && beforeKey < key) beforeNote = tx.FindRowForUpdate(kBindingAddresses, beforeKey);
    const std::optional<std::string> note = tx.FindRowForUpdate(kBindingAddresses, key);
    if (!beforeKey.empty() && beforeKey > key) beforeNote = tx.FindRowForUpdate(kBindingAddresses, beforeKey);
    if (!beforeKey.empty()) ForgetNoteOf(tx, beforeKey, beforeNote, playerId);
    EndOtherBinding(tx, note, playerId, email);
    SaveAccountCode(tx, kEmailBindings, playerId, code, std::move(fields), nowMs);
    tx.SaveRow(kBindingAddresses,
               {key, Json::Object({{"playerId", playerId}, {"expiresMs", nowMs + kAccountCodeLifetimeMs}}).Dump()});
}

namespace {

void CountTry(Transaction& tx, const char* table, const std::string& playerId, Json& row) {
    row.Set("tries", row["tries"].AsInt() + 1);
    tx.SaveRow(table, {playerId, row.Dump()});
}

}  // namespace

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
    CountTry(tx, table, playerId, *row);
    return std::nullopt;
}

std::optional<Json> TakeBindingCode(Transaction& tx, const std::string& playerId, const std::string& email,
                                    const std::string& code, int64_t nowMs) {
    const std::string waitedFor = BindingAddressOf(tx, playerId);
    if (waitedFor.empty()) return std::nullopt;
    const std::string key = BindingAddressKey(waitedFor);
    const std::optional<std::string> note = tx.FindRowForUpdate(kBindingAddresses, key);
    std::optional<Json> taken = TakeAccountCode(tx, kEmailBindings, playerId, email, code, nowMs);
    if (!tx.FindRow(kEmailBindings, playerId)) ForgetNoteOf(tx, key, note, playerId);
    return taken;
}

void CountWrongAccountCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                           const std::string& code, int64_t nowMs) {
    const std::optional<std::string> text = tx.FindRowForUpdate(table, playerId);
    if (!text) return;
    std::optional<Json> row = ReadRow(text);
    const Judged judged = Judge(row, email, code, nowMs);
    if (judged == Judged::UsedUp) tx.DeleteRow(table, playerId);
    if (judged == Judged::Wrong) CountTry(tx, table, playerId, *row);
}

void NoteCodeAsker(Json& fields, const std::string& address) {
    if (!address.empty()) fields.Set("askedBy", Sha256Hex(address));
}

bool CodeAskedFrom(Transaction& tx, const char* table, const std::string& playerId, const std::string& address) {
    const std::optional<Json> row = ReadRow(tx.FindRow(table, playerId));
    return row && !address.empty() && SameText((*row)["askedBy"].AsString(), Sha256Hex(address)) &&
           (*row)["askerTries"].AsInt() < kAccountCodeTries;
}

void CountWrongAskerCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                         const std::string& code, int64_t nowMs) {
    const std::optional<std::string> text = tx.FindRowForUpdate(table, playerId);
    if (!text) return;
    std::optional<Json> row = ReadRow(text);
    if (Judge(row, email, code, nowMs) != Judged::Wrong) return;
    row->Set("askerTries", (*row)["askerTries"].AsInt() + 1);
    tx.SaveRow(table, {playerId, row->Dump()});
}

bool AccountCodeMatches(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                        const std::string& code, int64_t nowMs) {
    return Judge(ReadRow(tx.FindRow(table, playerId)), email, code, nowMs) == Judged::Right;
}

namespace {

// The player's row in `table` when it holds the code of `codeHash`, locked.
std::optional<Json> RowOfCode(Transaction& tx, const char* table, const std::string& playerId,
                              const std::string& codeHash) {
    std::optional<Json> row = ReadRow(tx.FindRowForUpdate(table, playerId));
    if (!row || !SameText((*row)["codeHash"].AsString(), codeHash)) return std::nullopt;
    return row;
}

}  // namespace

std::optional<AccountCode> IssueMailedAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                                  const std::string& email, int64_t nowMs) {
    const bool binding = std::string_view(table) == kEmailBindings;
    // The address's note first, as every change of a binding takes it.
    if (binding) tx.FindRowForUpdate(kBindingAddresses, BindingAddressKey(email));
    std::optional<Json> row = ReadRow(tx.FindRowForUpdate(table, playerId));
    if (!row || (*row)["email"].AsString() != email) return std::nullopt;
    const AccountCode code = NewAccountCode();
    if (binding) {
        SaveBindingCode(tx, playerId, code, std::move(*row), nowMs);
    } else {
        SaveAccountCode(tx, table, playerId, code, std::move(*row), nowMs);
    }
    return code;
}

void ForgetUnsentAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                             const std::string& codeHash) {
    if (std::string_view(table) != kEmailBindings) {
        if (RowOfCode(tx, table, playerId, codeHash)) tx.DeleteRow(table, playerId);
        return;
    }
    // The address's note first, as every change of a binding takes it.
    const std::string waitedFor = BindingAddressOf(tx, playerId);
    if (waitedFor.empty()) return;
    const std::string key = BindingAddressKey(waitedFor);
    const std::optional<std::string> note = tx.FindRowForUpdate(kBindingAddresses, key);
    if (!RowOfCode(tx, table, playerId, codeHash)) return;
    tx.DeleteRow(table, playerId);
    ForgetNoteOf(tx, key, note, playerId);
}

// A code asked for again meanwhile replaces the row, which then stays.
int64_t DeleteExpiredAccountCodes(Store& store, int64_t nowMs) {
    constexpr int64_t kBatch = 500;
    int64_t deleted = 0;
    for (const char* table : {kEmailBindings, kPasswordResets, kBindingAddresses}) {
        deleted += PruneRows(store, table, kBatch, [nowMs](Transaction&, const SharedRow& row) {
            const std::optional<Json> fields = Json::Parse(row.value);
            return !fields || (*fields)["expiresMs"].AsInt64() <= nowMs;
        });
    }
    return deleted;
}

void DeleteAccountCodes(Transaction& tx, const std::string& playerId) {
    if (const std::string waitedFor = BindingAddressOf(tx, playerId); !waitedFor.empty()) {
        const std::string key = BindingAddressKey(waitedFor);
        ForgetNoteOf(tx, key, tx.FindRowForUpdate(kBindingAddresses, key), playerId);
    }
    tx.DeleteRow(kEmailBindings, playerId);
    tx.DeleteRow(kPasswordResets, playerId);
}

}  // namespace qv::service
