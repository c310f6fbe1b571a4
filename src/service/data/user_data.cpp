/*
 * Reads and writes a player's own key and value texts. A write is checked whole before the store
 * is touched; then one transaction saves the texts and mirrors them into the stored profile, so
 * that both change together or not at all. The mirroring relies on the earlier checks and does not
 * repeat them.
 */
#include <charconv>

#include "service/data/data_operations.h"
#include "service/functions/stored_profile.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxKeyLength = 64;
constexpr size_t kMaxKeysPerRead = 100;
constexpr size_t kMaxValueLength = 256;
constexpr int kMaxTutorialStep = 100'000;

// With a string_view on one side, == compares the characters and not the pointers.
bool IsClientOwned(std::string_view key) {
    return std::any_of(std::begin(kClientOwnedKeys), std::end(kClientOwnedKeys),
                       [&](const char* owned) { return key == owned; });
}

// The whole text must be the number: "12" gives 12, but "12a" stops early, "+5" and " 5" do not
// parse, and "-1" and "100001" fall outside the range. A number too large for an int comes back as
// an error, not as a wrapped value.
std::optional<int> ParseStep(const std::string& text) {
    int step = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), step);
    if (error != std::errc() || end != text.data() + text.size() || step < 0 || step > kMaxTutorialStep) {
        return std::nullopt;
    }
    return step;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative,
// count as below 0x20 and make accented names fail.
bool HasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Lengths are in bytes, so a name in a non-Latin script reaches the limit with fewer than 256
// characters.
void CheckValue(const std::string& key, const Json& value) {
    if (!value.IsString() || value.AsString().size() > kMaxValueLength || HasControlCharacters(value.AsString())) {
        throw ServiceFailure(Errors::InvalidParams, "The value of " + key + " must be a short text");
    }
    const std::string& text = value.AsString();
    if (key == "tutorialComplete" && text != "true" && text != "false") {
        throw ServiceFailure(Errors::InvalidParams, "tutorialComplete must be \"true\" or \"false\"");
    }
    if (key == "tutorialStep" && !ParseStep(text)) {
        throw ServiceFailure(Errors::InvalidParams, "tutorialStep must be a whole number");
    }
}

// Returns a reference into the body, which must outlive it. One bad key or value refuses the whole
// write.
const Json& CheckedWrite(const Json& body) {
    const Json& data = body["Data"];
    if (!data.IsObject()) throw ServiceFailure(Errors::InvalidParams, "Data must be an object");
    if (data.Size() > kMaxKeysPerWrite) throw ServiceFailure(Errors::InvalidParams, "At most 10 keys may be written");
    if (body["KeysToRemove"].HasValue() && body["KeysToRemove"].Size() > 0) {
        throw ServiceFailure(Errors::InvalidParams, "The game's keys cannot be removed");
    }
    for (const Json::Member& member : data.Members()) {
        if (!IsClientOwned(member.key)) {
            throw ServiceFailure(Errors::InvalidParams,
                                 "The key " + member.key.substr(0, kMaxKeyLength) + " belongs to the server");
        }
        CheckValue(member.key, member.value);
    }
    return data;
}

// The profile carries the same values, so that the server's snapshot of it agrees with what the game wrote. A name
// reaches the profile only when it is the account's own, which the display-name operation checked for uniqueness.
void MirrorIntoProfile(PlayerProfile& profile, const AccountRecord& account, const Json& data) {
    for (const Json::Member& member : data.Members()) {
        const std::string& text = member.value.AsString();
        if (member.key == "tutorialComplete") profile.tutorialComplete = text == "true";
        // The dereference is sound only because CheckValue has already parsed this same text; a
        // caller that skips CheckedWrite would break it.
        if (member.key == "tutorialStep") profile.tutorialStep = *ParseStep(text);
        if (member.key == "displayName" && !account.displayName.empty() && text == account.displayName) {
            profile.displayName = text;
        }
    }
}

// An empty result stands both for absent Keys and for an empty list, so LoadUserData gets the same
// argument for either.
std::vector<std::string> RequestedKeys(const Json& body) {
    const Json& keys = body["Keys"];
    if (!keys.HasValue()) return {};
    if (!keys.IsArray() || keys.Size() > kMaxKeysPerRead) {
        throw ServiceFailure(Errors::InvalidParams, "Keys must be a list of at most 100 texts");
    }
    std::vector<std::string> names;
    for (const Json& key : keys.Items()) {
        if (!key.IsString() || key.AsString().size() > kMaxKeyLength) {
            throw ServiceFailure(Errors::InvalidParams, "Keys must be a list of short texts");
        }
        names.push_back(key.AsString());
    }
    return names;
}

}  // namespace

Json GetUserData(OperationCall& call) {
    RequireOwnPlayerId(call, "PlayFabId");
    const std::vector<std::string> keys = RequestedKeys(call.body);
    Json data = Json::Object();
    for (const auto& [key, value] : call.service.store.BeginRead()->LoadUserData(call.playerId, keys)) {
        data.Set(key, Json::Object({{"Value", value}, {"Permission", "Private"}}));
    }
    return Json::Object({{"Data", std::move(data)}, {"DataVersion", 0}});
}

Json UpdateUserData(OperationCall& call) {
    const Json& data = CheckedWrite(call.body);
    // Parsed before the transaction begins, which keeps this work out of the time the player's
    // lock is held; LoadProfileOrNew receives the result inside the transaction.
    std::optional<ParsedProfile> ahead = ParseStoredProfile(call.service.store, call.playerId);
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(call.playerId);
    const std::optional<AccountRecord> account = tx->FindAccount(call.playerId);
    if (!account) throw ServiceFailure(Errors::InvalidSessionTicket, "The account no longer exists");
    for (const Json::Member& member : data.Members()) {
        tx->SaveUserData(call.playerId, member.key, member.value.AsString());
    }
    // LoadProfileOrNew and SaveProfileIfChanged share this record: the first is handed it when the
    // profile is loaded, the second when the changed profile is saved.
    ProfileRecord stored;
    PlayerProfile profile = LoadProfileOrNew(*tx, call.playerId, call.now, stored, std::move(ahead));
    MirrorIntoProfile(profile, *account, data);
    std::optional<std::string> written = SaveProfileIfChanged(*tx, call.playerId, profile, stored);
    tx->Commit();
    // Comes after the commit, so that a commit that throws leaves nothing kept of a profile that
    // was never stored.
    KeepWrittenProfile(call.playerId, std::move(written), profile);
    return Json::Object({{"DataVersion", 0}});
}

}  // namespace qv::service
