#include "summon/rules/roulette_focus_selection.h"

#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "summon/roulette_manager.h"

namespace qv::RouletteFocusSelection {

Heroes FocusList(const PlayerProfile* profile, const Heroes& roster) {
    Heroes focus;
    for (const HeroData* hero : roster)
        if (hero && RouletteManager::IsSelectableFocusHero(profile, hero, roster)) focus.push_back(hero);
    return focus;
}

const HeroData* Selected(const PlayerProfile* profile, const Heroes& focus) {
    const HeroData* stored = RouletteManager::GetFocusHero(profile);
    if (stored && RouletteManager::IsValidFocusHero(profile, stored)) return stored;
    if (focus.empty()) return nullptr;
    if (profile && !profile->rouletteFocusHeroId.empty())
        for (const HeroData* hero : focus)
            if (RouletteManager::HeroIdentityMatches(hero, profile->rouletteFocusHeroId)) return hero;
    return focus.front();
}

bool EnsureDefault(PlayerProfile* profile, const Heroes& focus, const Heroes& roster) {
    if (!profile) return false;
    if (RouletteManager::IsValidFocusHero(profile, RouletteManager::GetFocusHero(profile))) return false;
    if (focus.empty()) {
        profile->rouletteFocusHeroId.clear();
        return false;
    }
    for (const HeroData* hero : focus)
        if (RouletteManager::HeroIdentityMatches(hero, profile->rouletteFocusHeroId)) return false;
    return RouletteManager::SetFocusHero(*profile, focus.front(), roster);
}

const HeroData* CycleTarget(const PlayerProfile* profile, const Heroes& focus, int direction) {
    if (focus.empty()) return nullptr;
    const int n = Count(focus);
    const int at = IndexOf(focus, Selected(profile, focus));
    if (at < 0) return focus[direction < 0 ? n - 1 : 0];
    return focus[(at + (direction < 0 ? -1 : 1) + n) % n];
}

bool HasChoice(const Heroes& focus, const HeroData* selected) {
    return focus.size() >= 2 || (focus.size() == 1 && focus.front() != selected);
}

}  // namespace qv::RouletteFocusSelection
