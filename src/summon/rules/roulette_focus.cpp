// The focus hero: one non-legendary hero of the roster whose shards the roulette's focus track pays out.
#include "base/collections.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"

namespace qv::RouletteManager {
namespace {

bool HasFocusRarity(const HeroData* hero) {
    return hero && (hero->rarity == Rarity::Uncommon || hero->rarity == Rarity::Rare || hero->rarity == Rarity::Epic);
}

bool IsOnRoster(const HeroData* hero, const Roster& roster) { return Contains(roster, hero); }

Roster ActiveRoster(const PlayerProfile* profile) { return profile ? GetWheelHeroes(*profile) : GetWheelHeroes(); }

}  // namespace

int FocusRewardAmount(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return FOCUS_SHARDS_UNCOMMON;
        case Rarity::Rare: return FOCUS_SHARDS_RARE;
        case Rarity::Epic: return FOCUS_SHARDS_EPIC;
        default: return 0;
    }
}

int FocusRewardAmount(const HeroData* hero) { return hero ? FocusRewardAmount(hero->rarity) : 0; }

const HeroData* GetFocusHero(const PlayerProfile* profile) {
    if (!profile || profile->rouletteFocusHeroId.empty()) return nullptr;
    return ResolveHero(profile->rouletteFocusHeroId, -1, GetWheelHeroes(*profile));
}

bool IsValidFocusHero(const PlayerProfile* profile, const HeroData* hero) {
    if (!HasFocusRarity(hero)) return false;
    if (!profile) return IsOnRoster(hero, GetWheelHeroes());
    const bool stored = HeroIdentityMatches(hero, profile->rouletteFocusHeroId);
    if (!stored && !IsOnRoster(hero, GetWheelHeroes(*profile))) return false;
    return ShardsNeededForSixStars(profile, hero) > 0;
}

bool IsValidFocusHero(const HeroData* hero) { return IsValidFocusHero(nullptr, hero); }

bool IsSelectableFocusHero(const PlayerProfile* profile, const HeroData* hero, const Roster& roster) {
    if (!HasFocusRarity(hero) || !IsOnRoster(hero, roster)) return false;
    return !profile || ShardsNeededForSixStars(profile, hero) > 0;
}

bool IsSelectableFocusHero(const PlayerProfile* profile, const HeroData* hero) {
    return IsSelectableFocusHero(profile, hero, ActiveRoster(profile));
}

int FocusEligibleHeroCount(const PlayerProfile* profile, const Roster& roster) {
    if (roster.empty()) return 0;
    int count = CountIf(roster, [&](const HeroData* hero) { return IsSelectableFocusHero(profile, hero, roster); });
    const HeroData* focus = GetFocusHero(profile);
    if (focus && !IsOnRoster(focus, roster) && IsValidFocusHero(profile, focus)) ++count;
    return count;
}

int FocusEligibleHeroCount(const PlayerProfile* profile) {
    return FocusEligibleHeroCount(profile, ActiveRoster(profile));
}

bool SetFocusHero(PlayerProfile& profile, const HeroData* hero, const Roster& roster) {
    if (!IsSelectableFocusHero(&profile, hero, roster)) return false;
    profile.rouletteFocusHeroId = hero->name;
    return true;
}

bool SetFocusHero(PlayerProfile& profile, const HeroData* hero) {
    return SetFocusHero(profile, hero, GetWheelHeroes(profile));
}

int FocusProgress(const PlayerProfile* profile) { return profile ? std::max(0, profile->rouletteFocusProgress) : 0; }

int FocusProgressRemaining(const PlayerProfile* profile) {
    return std::max(0, FOCUS_PROGRESS_GOAL - FocusProgress(profile));
}

}  // namespace qv::RouletteManager
