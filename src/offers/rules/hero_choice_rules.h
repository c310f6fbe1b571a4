// The hero that a buyer of the oldest welcome or hero-ascension pack still has to choose, claimed on the device and on
// the service alike: the chosen Rare hero's shards, and the hero when they unlock it.
#pragma once

#include <string>

#include "core/records/offer_records.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::HeroChoiceRules {

inline constexpr int WelcomeShards = 30;
inline constexpr int WelcomeShardsLeftAfterUnlock = 20;
inline constexpr int AscensionShards = 90;
// Shards that could not unlock a hero that is not owned are taken back, with this code.
inline constexpr const char* UnlockFailed = "hero_unlock_failed";

bool IsValidRequestId(const std::string& requestId);
// Under the ascension's terms: a legacy choice below four stars, or any when none is below and the choice is paid.
bool AscensionCanSelectHero(const PlayerProfile& profile, std::string_view heroName);

WelcomeHeroChoiceResult ClaimWelcome(PlayerProfile& profile, const std::string& heroId, const std::string& requestId);
RuvavirAscensionHeroChoiceResult ClaimAscension(PlayerProfile& profile, const std::string& heroId,
                                                const std::string& requestId);

}  // namespace qv::HeroChoiceRules
