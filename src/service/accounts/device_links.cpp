#include "service/accounts/device_links.h"

#include <optional>

#include "base/json.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// A reset makes a new generation of links: the account's own row counts them, and a proved device's row names the
// one that it was linked in.
int64_t GenerationIn(const std::optional<std::string>& text) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    return row && row->IsObject() ? (*row)["generation"].AsInt64() : 0;
}

std::string DeviceKey(const std::string& playerId, const std::string& customId) { return playerId + ":" + customId; }

std::string GenerationRow(int64_t generation) { return Json::Object({{"generation", generation}}).Dump(); }

}  // namespace

void CutDeviceLinks(Transaction& tx, const std::string& playerId) {
    const int64_t generation = GenerationIn(tx.FindRowForUpdate(kDeviceLinks, playerId)) + 1;
    tx.SaveRow(kDeviceLinks, {playerId, GenerationRow(generation)});
}

void NoteProvedDeviceLink(Transaction& tx, const std::string& playerId, const std::string& customId) {
    const int64_t generation = GenerationIn(tx.FindRow(kDeviceLinks, playerId));
    if (generation > 0) tx.SaveRow(kDeviceLinks, {DeviceKey(playerId, customId), GenerationRow(generation)});
}

bool IsDeviceLinkCut(Transaction& tx, const std::string& playerId, const std::string& customId) {
    const int64_t generation = GenerationIn(tx.FindRow(kDeviceLinks, playerId));
    return generation > 0 && GenerationIn(tx.FindRow(kDeviceLinks, DeviceKey(playerId, customId))) != generation;
}

}  // namespace qv::service
