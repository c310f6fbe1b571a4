/*
 * Keeps a list of waiting level-ups for each player id in the preferences, stored as JSON text.
 * Load drops entries that the player's level does not bear out and stores the shortened list
 * through Save, which removes the key once the list is empty.
 */
#include "economy/held_level_ups.h"

#include "base/log.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"

namespace qv::HeldLevelUps {
namespace {

constexpr const char* kKeyPrefix = "level_up_popups_held_";

std::string KeyFor(const std::string& playerId) { return kKeyPrefix + playerId; }

}  // namespace

std::vector<PendingLevelUp> Load(const std::string& playerId, int playerLevel) {
    if (playerId.empty() || !Prefs::HasKey(KeyFor(playerId))) return {};
    std::string error;
    std::optional<std::vector<PendingLevelUp>> stored =
        LoadStoredRecord<std::vector<PendingLevelUp>>(KeyFor(playerId), &error);
    if (!stored) {
        Log::Warning("[HeldLevelUps] Unreadable held level-ups set aside: {}", error);
        Prefs::Save();
        return {};
    }
    const size_t before = stored->size();
    // With a player level of 11, an entry for reaching 12 is dropped and one for 11 stays.
    std::erase_if(*stored, [&](const PendingLevelUp& entry) { return entry.summary.newLevel > playerLevel; });
    if (stored->size() != before) Save(playerId, *stored);
    return *stored;
}

void Save(const std::string& playerId, const std::vector<PendingLevelUp>& entries) {
    if (playerId.empty()) return;
    if (entries.empty()) {
        // With no key stored there is nothing to delete, so the preferences are not written.
        if (!Prefs::HasKey(KeyFor(playerId))) return;
        Prefs::DeleteKey(KeyFor(playerId));
    } else {
        Prefs::SetString(KeyFor(playerId), ToJsonText(entries));
    }
    Prefs::Save();
}

}  // namespace qv::HeldLevelUps
