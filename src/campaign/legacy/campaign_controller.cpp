/*
 * Redraws the chapter cards, along with the carousel skin and the star display if these sit above
 * it in the scene. Enabling the screen, a call from the difficulty toggle and a newly applied
 * profile all lead to RefreshChapterStates. That method relies on the toggle, which exists only
 * once OnFirstFrame has made it.
 */
#include "campaign/legacy/campaign_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/legacy/campaign_star_refresher.h"
#include "campaign/legacy/chapter_card.h"
#include "campaign/legacy/chapter_deck_dressing.h"
#include "campaign/legacy/chapter_standing.h"
#include "campaign/legacy/qv_campaign_carousel_pro_skin.h"
#include "campaign/map/campaign_difficulty_toggle.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene_file/component_type.h"
#include "ui/common/top_bar.h"

namespace qv::legacy {

QV_COMPONENT(CampaignController);

void CampaignController::OnEnable() {
    // The first OnEnable comes before the toggle exists, and RefreshChapterStates uses it without
    // a check. OnFirstFrame makes up for the skipped refresh.
    if (_difficultyToggle) RefreshChapterStates();
}

void CampaignController::OnFirstFrame() {
    GameServices::AuthoritativeProfileApplied().Subscribe(this, [this] {
        if (IsActiveAndEnabled())
            RunOrWarn("[Campaign] Late profile refresh failed: ", [this] { RefreshChapterStates(); });
    });
    TopBar::Wire(topBar, "CAMPAIGN", this, SceneLoader::GoToGameModes);
    if (chapterContainer && scrollRect) CampaignStagePolish::PolishCampaign(chapterContainer, *scrollRect);
    _difficultyToggle = CampaignDifficultyToggle::Ensure(this, true, [this] { RefreshChapterStates(); });
    RefreshChapterStates();
}

void CampaignController::RefreshChapterStates() {
    // Must come first, because the cards, their locks and the stars below are drawn for the
    // selected tier.
    CampaignContext::EnsureDifficultyIsStillAvailable(GameServices::Player().get());
    if (chapterContainer) RefreshDeck();
    if (auto* skin = GetNode().GetComponentInParent<QVCampaignCarouselProSkin>()) skin->ApplyToAllCards();
    if (auto* stars = GetNode().GetComponentInParent<CampaignStarRefresher>()) stars->Refresh();
    _difficultyToggle->Refresh();
}

// The cards are reused, so the deck stays where it was scrolled to.
void CampaignController::RefreshDeck() {
    // Null entries are dropped before counting, so the card at an index always belongs to the
    // chapter at that index.
    const auto shown = Filter(chapters, [](const ChapterData* chapter) { return chapter != nullptr; });
    // Only a different number of cards leads to a rebuild. Otherwise the loop below gives each
    // existing card its chapter and lock again.
    if (chapterContainer->ChildCount() != Count(shown)) {
        chapterContainer->DestroyChildren();
        for (const ChapterData* chapter : shown)
            chapterContainer.AddTemplate(chapterCardPrefab)
                .Named(fmt::format("ChapterCard_{}", chapter->chapterNumber));
    }
    const auto player = GameServices::Player();
    for (int index = 0; index < Count(shown); ++index) {
        const bool unlocked = DevStageUnlock::All() || IsChapterOpen(*shown[index], player.get());
        Widget(chapterContainer->Child(index)).With<ChapterCard>().Setup(*shown[index], unlocked);
    }
}

}  // namespace qv::legacy
