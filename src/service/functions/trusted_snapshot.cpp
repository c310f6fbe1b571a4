#include "service/functions/trusted_snapshot.h"

#include <array>
#include <cstdint>
#include <limits>

#include "base/hash.h"
#include "base/record.h"
#include "battle/rules/fight_replay.h"
#include "campaign/rules/dungeon_week_progress.h"
#include "core/profile/player_profile.h"

namespace qv::service {

// The snapshot shares the profile's key names, so the fields of the same names are copied across; the few fields
// that the snapshot names otherwise are copied by hand.
TrustedProfileSnapshot TrustedSnapshotOf(const PlayerProfile& profile, DateTime now) {
    TrustedProfileSnapshot snapshot;
    try {
        CopySharedFields(profile, snapshot);
    } catch (const JsonError&) {
        snapshot = {};
    }
    snapshot.success = true;
    snapshot.errorCode.clear();
    snapshot.errorMessage.clear();
    snapshot.retryAfterMs = 0;
    snapshot.serverUtcMs = now.UnixMilliseconds();
    snapshot.version = kTrustedSnapshotVersion;
    snapshot.dungeonProgressWeek = profile.trustedDungeonProgressWeek;
    snapshot.dungeonEarnedStars = profile.trustedDungeonStars;
    snapshot.sunkenSunDungeonEarnedStars = profile.trustedSunkenSunDungeonStars;
    snapshot.dungeonClearedStages = DungeonWeekProgress::ClearedStages(profile);
    snapshot.dungeonStageStars = DungeonWeekProgress::StageStars(profile);
    snapshot.focusEligibleHeroCount = profile.rouletteFocusEligibleHeroCount;
    snapshot.focusActive = profile.rouletteFocusActive;
    snapshot.welcomeChoiceVersion = profile.welcomeOfferContractVersion;
    snapshot.ruvavirAscensionChoiceVersion = profile.ruvavirAscensionOfferContractVersion;
    return snapshot;
}

Json TrustedSnapshotJson(const PlayerProfile& profile, DateTime now) { return ToJson(TrustedSnapshotOf(profile, now)); }

// A revision only rises; one that a damaged store left at the largest figure stays there.
void AdvanceRevision(PlayerProfile& profile) {
    if (profile.progressionRevision < std::numeric_limits<int64_t>::max()) ++profile.progressionRevision;
}

std::string NewFightSeed() {
    std::array<uint8_t, 8> bytes{};
    FillSecureRandom(bytes);
    uint64_t seed = 0;
    for (const uint8_t byte : bytes) seed = seed << 8 | byte;
    return FightSeedText(seed);
}

std::string NewOpaqueId() {
    std::array<uint8_t, 16> bytes{};
    FillSecureRandom(bytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (const uint8_t byte : bytes) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 15];
    }
    return id;
}

}  // namespace qv::service
