/*
 * Points the guide at a hero's tile to lead into a lesson. Both routines first let a few frames
 * pass. PointAtUpgradeHero then looks once, while PointAtTalentHero keeps trying until its guide
 * is shown or the lesson can no longer come due. Either way the strip must first bring the tile
 * into view, and without that no guide appears.
 */
#include "heroes/collection/collection_pointers.h"

#include "base/collections.h"
#include "base/log.h"
#include "core/heroes/hero_talent_system.h"
#include "heroes/collection/hero_strip.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv::CollectionPointers {
namespace {

// Later than the pointers of the hero's page, which opens on arrival and may already show the right hero.
constexpr int kFramesBeforePointing = 5;
constexpr float kTileHighlight = 340;

void PointAt(HeroStrip& strip, const std::string& heroId, const char* sequenceId, const char* message) {
    const Widget tile = strip.TileOf(heroId);
    if (!strip.EnsureVisible(tile)) return;
    TutorialPopup::ShowGuide(
        sequenceId,
        {{.message = message, .highlight = tile, .highlightSize = kTileHighlight, .advanceOnAction = "hero_opened"}});
}

// Returns true only once the guide is shown. Each false leaves the lesson untouched, so the
// caller's loop can simply try again.
bool TryPointAtTalentHero(HeroStrip& strip) {
    using namespace FactionTalentOnboarding;
    const auto intro = TryCaptureTalentIntro();
    // While that hero is open, its page leads the lesson.
    if (!intro || !PresentationSurfaceIsClear() || strip.IsSelected(intro->heroId)) return false;
    const Widget tile = strip.TileOf(intro->heroId);
    // The order matters: the fence is checked after the strip has moved, so a lesson that changed
    // since the capture is neither announced nor shown.
    if (!strip.EnsureVisible(tile) || !IsCurrent(intro->fence)) return false;
    NotifyPresentationStarted(intro->fence);
    const std::string message =
        fmt::format("Your <color=#FFD64A>{}</color> strengthens {} heroes. Open <color=#FFD64A>{}</color>.",
                    HeroTalentSystem::TokenDisplayName(intro->tokenKey), TalentFactionDisplayName(intro->heroId),
                    TalentHeroDisplayName(intro->heroId));
    TutorialPopup::ShowGuide("faction_talent_card_pointer", {{.message = message,
                                                              .highlight = tile,
                                                              .highlightSize = kTileHighlight,
                                                              .advanceOnAction = TalentHeroOpenedAction,
                                                              .requiredButton = tile}});
    return true;
}

}  // namespace

Routine PointAtUpgradeHero(Ref<HeroStrip> strip) {
    co_await Frames(kFramesBeforePointing);
    // Read after the wait, so these are the heroes that the strip holds by then.
    const std::vector<std::string>& heroIds = strip->HeroIds();
    if (TutorialPopup::IsShowing() || heroIds.empty()) co_return;
    // Gear goes before skills: when both lessons are pending, this call points only at the gear
    // hero.
    if (GearOnboarding::IsPending()) {
        const std::string* upgradable = FindIf(heroIds, [](const std::string& id) {
            return GearOnboarding::HeroHasAffordableUpgrade(*GameServices::Player(), id);
        });
        // With heroes A, B and C, of whom only B has an affordable upgrade, this points at B; with
        // none it falls back to A. The check for an empty list above is what makes front() valid.
        PointAt(*strip, upgradable ? *upgradable : heroIds.front(), "gear_card_pointer",
                "Tap your <color=#FFD64A>HERO</color> to open their page.");
    } else if (SkillOnboarding::IsPending()) {
        PointAt(*strip, SkillOnboarding::DizaHeroId, "skill_card_pointer",
                "Tap <color=#FFD64A>Diza</color> to open her page and upgrade a skill.");
    }
}

Routine PointAtTalentHero(Ref<HeroStrip> strip) {
    // The attempt comes before the stage check, so there is at least one try. After that it
    // repeats about ten times a second.
    co_await Frames(kFramesBeforePointing);
    while (!TryPointAtTalentHero(*strip) && TalentLessonMayComeDue()) co_await RealSeconds(0.1f);
}

bool TalentLessonMayComeDue() {
    using FactionTalentOnboarding::Stage;
    const auto stage = FactionTalentOnboarding::TryGetCurrentStage();
    // An unknown stage counts as yes, so the polling goes on until the stage can be read. The
    // range includes AwaitFirstTrustedToken and excludes Complete.
    return !stage || (*stage >= Stage::AwaitFirstTrustedToken && *stage < Stage::Complete);
}

}  // namespace qv::CollectionPointers
