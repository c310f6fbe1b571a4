// RegisterStarterHero: a new account's first hero, under the instance id that the game chose for it. Only the
// starter hero is given, and only to an account without heroes; asking again for the same hero answers it again.
#include <algorithm>

#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

// Tighter than the 128 that RunFunction allows a request id: an instance id of 65 to 128
// characters passes there and is refused here.
constexpr size_t kMaxInstanceIdLength = 64;

// Compares plain character ranges, so the result does not depend on the locale; spaces, quotes and
// accented letters all fail.
bool IsPlainId(const std::string& id) {
    return !id.empty() && id.size() <= kMaxInstanceIdLength && std::ranges::all_of(id, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

Json Registered(const PlayerProfile& profile, const OwnedHeroData& hero, bool already, DateTime now) {
    return Json::Object({{"success", true},
                         {"alreadyRegistered", already},
                         {"heroId", hero.heroId},
                         {"instanceId", hero.instanceId},
                         {"trustedProfile", TrustedSnapshotJson(profile, now)}});
}

FunctionAnswer RegisterStarterHero(FunctionCall& call) {
    const std::string& heroId = call.parameter["heroId"].AsString();
    const std::string& instanceId = call.parameter["instanceId"].AsString();
    PlayerProfile& profile = call.profile;
    if (!IsPlainId(instanceId) || heroId != kStarterHeroId || !HeroDatabase::GetById(heroId)) {
        return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_request", "Invalid starter registration"));
    }
    // Answers with the instance id already stored, not the one just sent, and changes nothing.
    if (const OwnedHeroData* owned = profile.FindOwnedHero(heroId)) {
        return FunctionAnswer::Result(Registered(profile, *owned, true, call.now));
    }
    // Entries with an empty hero id do not count as heroes, so they do not block the registration.
    if (AnyOf(profile.ownedHeroes, [](const OwnedHeroData& hero) { return !hero.heroId.empty(); })) {
        return FunctionAnswer::Result(
            RefusalRecord(call.parameter, "starter_already_registered", "This account already has its first hero"));
    }
    // A reference into the profile's list, used until the answer is built; adding another hero
    // before then could leave it dangling.
    OwnedHeroData& hero = profile.ownedHeroes.emplace_back();
    hero.heroId = heroId;
    hero.instanceId = instanceId;
    StarterGearGranter::GrantStarterGearAndRelic(profile, heroId);
    AdvanceRevision(profile);
    return FunctionAnswer::Result(Registered(profile, hero, false, call.now));
}

// The instance id doubles as the required request id, so RunFunction replays the kept answer to an
// identical request without running this function again.
const FunctionRegistration registration{{"RegisterStarterHero", RegisterStarterHero, "instanceId", true}};

}  // namespace
}  // namespace qv::service
