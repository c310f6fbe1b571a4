/*
 * Carries one errand from a lost battle to the gear popup and back. Queue stores it,
 * TryTakeUpgrade hands out the hero and gear but leaves the stage, and OpenUpgradeNextFrame checks
 * the gear afresh before it opens the popup. TryConsumeReturn, also used by ConsumeExitScene, ends
 * the errand by comparing its stage with the selected one. Both ways of reading it pass through
 * IsCurrent.
 */
#include "heroes/collection/defeat_rescue_handoff.h"

#include <utility>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "gear/gear_upgrade_popup.h"
#include "heroes/hero_detail_panel.h"
#include "ui/common/toast.h"

namespace qv::DefeatRescueHandoff {
namespace {

struct Handoff {
    std::string ownerPlayerId;
    Upgrade upgrade;
    float queuedAtRealtime = 0;
};

// Kept in memory alone, so it outlives a scene change but not a restart of the game.
std::optional<Handoff> handoff;

// More than a question: it drops a hand-off that is too old or belongs to another account, and
// also when there is no profile. An age of exactly 300 seconds still passes.
bool IsCurrent(const PlayerProfile* profile) {
    if (!handoff) return false;
    const float age = Time::Realtime() - handoff->queuedAtRealtime;
    if (!profile || profile->playerId != handoff->ownerPlayerId || age > DefeatRescueHandoffLifetimeSeconds) Clear();
    return handoff.has_value();
}

void Track(const char* action, const Upgrade& upgrade, std::optional<GearSlot> slot = {}) {
    EventBody fields{{"action", action},
                     {"reason_code", "gear_affordable"},
                     {"stage_id", upgrade.stageId},
                     {"hero_name", upgrade.heroName}};
    if (slot) fields.Set("gear_slot", ToString(*slot));
    AnalyticsTracker::Track("defeat_rescue", fields);
}

}  // namespace

void Queue(std::string ownerPlayerId, Upgrade upgrade) {
    // Replaces an earlier hand-off and starts its lifetime anew.
    handoff = Handoff{std::move(ownerPlayerId), std::move(upgrade), Time::Realtime()};
}

std::optional<Upgrade> TryTakeUpgrade(const PlayerProfile& profile) {
    if (!IsCurrent(&profile)) return std::nullopt;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): IsCurrent has checked it
    Upgrade& upgrade = handoff->upgrade;
    // This is what makes the errand single-use: after the first take both names are empty. The
    // hand-off itself stays for the way back.
    if (upgrade.heroName.empty() || upgrade.gearInstanceId.empty()) return std::nullopt;
    // The stage is copied into the replacement before the old value moves out. From hero H, gear G
    // and stage "3-5" the caller gets all three, and "3-5" alone remains. The queue time is
    // untouched.
    return std::exchange(upgrade, Upgrade{.stageId = upgrade.stageId});
}

Routine OpenUpgradeNextFrame(Upgrade upgrade) {
    co_await Frames(2);
    const auto profile = GameServices::Player();
    // Looked up after the wait, because the gear or the means to pay may have changed since the
    // battle.
    const OwnedGearData* gear = profile ? profile->GetGearByInstanceId(upgrade.gearInstanceId) : nullptr;
    auto* popup = Scenes::FindComponent<GearUpgradePopup>(Inactive::Include);
    // CanAfford must come last: a gear that was found implies a profile, so both can be
    // dereferenced there.
    if (!gear || !popup || !GearUpgradeManager::CanAfford(*profile, *gear)) {
        Track("deep_link_unavailable", upgrade);
        Toast::Show("That upgrade changed. Choose another equipped gear piece.", 3.5f);
        co_return;
    }
    Track("deep_link_opened", upgrade, gear->slot);
    // The callback holds copies of the errand and the slot, since it can run after this routine
    // and its gear pointer are gone.
    popup->Show(*gear, [upgrade, slot = gear->slot] {
        Track("upgrade_completed", upgrade, slot);
        Toast::Show(fmt::format("Upgrade complete. Back returns to {}.", OrElse(upgrade.stageId, "the battle")), 3.5f);
        if (HeroDetailPanel* panel = HeroDetailPanel::Instance()) panel->Refresh();
    });
}

bool TryConsumeReturn() {
    if (!IsCurrent(GameServices::Player().get())) return false;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): IsCurrent has checked it
    const std::string stageId = handoff->upgrade.stageId;
    // The stage was copied above because this destroys it. Clearing before the comparison uses up
    // the hand-off whatever the answer.
    Clear();
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    // Chapter 3 with stage 5 gives "3-5". The texts must match exactly, so Queue needs the stage
    // in this same form.
    return stageId == (chapter && stage ? fmt::format("{}-{}", chapter->chapterNumber, stage->stageNumber) : "");
}

void Clear() { handoff.reset(); }

// Call it once per exit: a second call finds no hand-off and answers the main menu.
const char* ConsumeExitScene() {
    return TryConsumeReturn() ? SceneLoader::SCENE_STAGESELECT : SceneLoader::SCENE_MAINMENU;
}

}  // namespace qv::DefeatRescueHandoff
