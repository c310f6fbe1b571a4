/*
 * Stores one squad for each player scope in the device preferences, as three ids joined by line
 * breaks. Remember and RecallOnce share the last scope seen, so RecallOnce returns nothing for a
 * scope that either has just handled.
 */
#include "prep/squad/squad_memory.h"

#include <vector>

#include "base/strings.h"
#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"

namespace qv::SquadMemory {
namespace {

constexpr const char* kKeyPrefix = "squad_last_v1_";

std::string& RecalledFor() {
    static std::string scope;
    return scope;
}

}  // namespace

void Remember(const Slots& slots) {
    const std::string scope = Onboarding::CurrentPlayerScope();
    RecalledFor() = scope;
    const std::string text = Join({slots[0], slots[1], slots[2]}, "\n");
    // An unchanged squad costs no write.
    if (Prefs::GetString(kKeyPrefix + scope) == text) return;
    Prefs::SetString(kKeyPrefix + scope, text);
    Prefs::Save();
}

std::optional<Slots> RecallOnce() {
    const std::string scope = Onboarding::CurrentPlayerScope();
    if (RecalledFor() == scope) return std::nullopt;
    RecalledFor() = scope;
    const std::vector<std::string> ids = Split(Prefs::GetString(kKeyPrefix + scope), '\n');
    // A missing entry or one without a leader gives no squad.
    if (ids.size() != 3 || ids[0].empty()) return std::nullopt;
    return Slots{ids[0], ids[1], ids[2]};
}

}  // namespace qv::SquadMemory
