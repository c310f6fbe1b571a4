#include "service/accounts/account_codes.h"

#include <array>

#include "base/hash.h"
#include "service/accounts/binding_codes.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr int kCodeDigits = 8;

enum class Judged { Right, Wrong, UsedUp };

Judged Judge(const std::optional<Json>& row, const std::string& email, const std::string& code, int64_t nowMs) {
    if (!row || (*row)["expiresMs"].AsInt64() <= nowMs || (*row)["tries"].AsInt() >= kAccountCodeTries) {
        return Judged::UsedUp;
    }
    const bool right =
        SameCodeHash((*row)["codeHash"].AsString(), Sha256Hex(code)) && (*row)["email"].AsString() == email;
    return right ? Judged::Right : Judged::Wrong;
}

std::optional<Json> ReadRow(const std::optional<std::string>& text) { return ReadCodeRow(text); }

}  // namespace

std::optional<Json> ReadCodeRow(const std::optional<std::string>& text) {
    std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    return row && row->IsObject() ? row : std::nullopt;
}

bool SameCodeHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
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

void CountWrongAccountCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                           const std::string& code, int64_t nowMs) {
    const std::optional<std::string> text = tx.FindRowForUpdate(table, playerId);
    if (!text) return;
    std::optional<Json> row = ReadRow(text);
    const Judged judged = Judge(row, email, code, nowMs);
    if (judged == Judged::UsedUp) tx.DeleteRow(table, playerId);
    if (judged == Judged::Wrong) CountTry(tx, table, playerId, *row);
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
    if (!row || !SameCodeHash((*row)["codeHash"].AsString(), codeHash)) return std::nullopt;
    return row;
}

}  // namespace

std::optional<AccountCode> IssueMailedAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                                  const std::string& email, int64_t nowMs) {
    const bool binding = std::string_view(table) == kEmailBindings;
    if (binding) LockBindingNote(tx, email);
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
    ForgetUnsentBindingCode(tx, playerId, codeHash);
}

// A code asked for again meanwhile replaces the row, which then stays.
int64_t DeleteExpiredAccountCodes(Store& store, int64_t nowMs) {
    constexpr int64_t kBatch = 500;
    int64_t deleted = 0;
    for (const char* table : {kEmailBindings, kBindingRequests, kPasswordResets, kBindingAddresses}) {
        deleted += PruneRows(store, table, kBatch, [nowMs](Transaction&, const SharedRow& row) {
            const std::optional<Json> fields = Json::Parse(row.value);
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
