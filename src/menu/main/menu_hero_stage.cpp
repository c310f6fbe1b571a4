/*
 * Fills the menu's spots with the player's owned heroes, strongest first, one animated rig to a
 * spot. Refresh does the whole job from scratch: it sorts the heroes, loads a rig for each spot
 * and hides the spots left over. It runs once on creation, then again whenever a hero is activated
 * or a profile is applied.
 */
#include "menu/main/menu_hero_stage.h"

#include <tuple>

#include "app/game_services.h"
#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "engine/rig/rig_view.h"
#include "engine/scene_file/component_type.h"
#include "heroes/hero_auto_activation.h"

namespace qv {
namespace {

std::vector<OwnedHero> StrongestFirst() {
    const auto player = GameServices::Player();
    // With no player signed in the list is empty, and Refresh then hides every spot.
    std::vector<OwnedHero> heroes = player ? HeroDatabase::ResolveOwnedHeroes(*player) : std::vector<OwnedHero>();
    const auto rank = [](const OwnedHero& hero) {
        // Tuples compare from the left: level 12 with 1 star stands before level 11 with 5 stars,
        // and rarity only settles a tie of both.
        return std::tuple(hero.level, hero.stars, RarityRank(hero.data->rarity));
    };
    // Stable, so that heroes of equal rank do not swap places from one refresh to the next while
    // their incoming order is the same.
    StableSort(heroes, [&](const OwnedHero& a, const OwnedHero& b) { return rank(a) > rank(b); });
    return heroes;
}

// The spots beside the place of honour stand smaller, and show the rig baked for that size.
std::optional<Rig> LoadFor(size_t spot, const std::string& figure) {
    // A figure without a small rig falls back to the full one.
    std::optional<Rig> small = spot > 0 ? Rig::Load("small/" + figure) : std::nullopt;
    return small ? small : Rig::Load(figure);
}

}  // namespace

QV_COMPONENT(MenuHeroStage);

void MenuHeroStage::OnCreate() {
    HeroAutoActivation::HeroActivated().Subscribe(this, &MenuHeroStage::Refresh);
    GameServices::AuthoritativeProfileApplied().Subscribe(this, &MenuHeroStage::Refresh);
    Refresh();
}

void MenuHeroStage::Refresh() {
    const std::vector<OwnedHero> heroes = StrongestFirst();
    for (size_t i = 0; i < spots.size(); ++i) {
        std::optional<Rig> rig = i < heroes.size() ? LoadFor(i, heroes[i].data->battlePrefab) : std::nullopt;
        // Out of step, so that they do not breathe as one.
        if (rig) rig->Play("Idle", static_cast<float>(i) / static_cast<float>(spots.size()));
        spots[i].Active(rig.has_value());
        // An empty rig is passed on too, so that a hidden spot does not keep the figure of an
        // earlier refresh.
        spots[i]["Figure"].With<RigView>().SetRig(std::move(rig));
    }
}

}  // namespace qv
