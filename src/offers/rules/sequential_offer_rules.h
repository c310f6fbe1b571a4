// The rules of the welcome offer and the hero-ascension offer that the device and the service share: who may be sold
// which, and the purchase windows that a start opens. Contract 1 let the buyer choose a hero; contracts 2 and 3 sell
// the fixed hero Vaelith with a guaranteed number of stars.
#pragma once

#include <array>
#include <string_view>

#include "base/date_time.h"
#include "core/records/offer_records.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::SequentialOfferRules {

inline constexpr const char* FixedHero = "Vaelith";
inline constexpr std::array<std::string_view, 3> LegacyHeroChoices = {"Divov", "Ruvo", "Ruvavir"};
inline constexpr int ChoiceVersion = 1;
inline constexpr int FixedV2Version = 2;
inline constexpr int FixedV3Version = 3;
inline constexpr TimeSpan WelcomeWindow = TimeSpan::FromHours(48);
inline constexpr TimeSpan AscensionWindow = TimeSpan::FromHours(72);
inline constexpr int WelcomeMinimumLevel = 3;
inline constexpr int AscensionMinimumLevel = 10;
inline constexpr int AscensionTargetStars = 4;

bool IsFixedHero(std::string_view heroName);
bool IsValidHeroChoice(std::string_view heroName);
int WelcomeStarFloor(int contract);
int AscensionStarFloor(int contract);

// The welcome offer of today's contract, bought or over by the server's clock.
bool WelcomeHasCurrentContract(const PlayerProfile& profile);
bool WelcomeHasExpiredCurrentOffer(const PlayerProfile& profile, TimeSpan window);
bool WelcomeIsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile, TimeSpan window);

bool AscensionUsesFixedHeroContract(const PlayerProfile& profile);
bool AscensionIsWelcomeResolved(const PlayerProfile& profile);
bool AscensionHasChoiceBelowTarget(const PlayerProfile& profile);
bool AscensionHasSelectableHeroChoice(const PlayerProfile& profile);

// The answers to a start, which opens a window the first time it is asked for and records it on the profile.
WelcomeOfferStateResult StartWelcome(PlayerProfile& profile, int requestedVersion, DateTime now);
RuvavirAscensionOfferStateResult StartAscension(PlayerProfile& profile, int requestedVersion, DateTime now);

}  // namespace qv::SequentialOfferRules
