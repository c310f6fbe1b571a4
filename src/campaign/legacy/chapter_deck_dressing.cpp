/*
 * Sets up the scrolling of the chapter strip, and repaints one card at a time from the player's
 * progress. The standing is worked out afresh on each call, so the pill, the heading and the star
 * strip of a card draw on the same numbers. Whether the card is open is the caller's decision:
 * that flag picks the colours, the frame and the lock overlay.
 */
#include "campaign/legacy/chapter_deck_dressing.h"

#include "app/game_services.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/legacy/chapter_card.h"
#include "campaign/legacy/chapter_standing.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/rules/chapter_data.h"

namespace qv::CampaignStagePolish {
namespace {

struct Status {
    const char* text;
    const char* pill;
};

// The order of the tests matters. With 10 of 10 stages and 30 of 30 stars a chapter is MAXED, with
// 25 stars it is CLEAR. Both outrank the lock, so isUnlocked counts only while stages remain.
Status StatusOf(const legacy::ChapterStanding& standing, bool isUnlocked) {
    if (standing.IsMaxed()) return {"MAXED", "ui/button_green"};
    if (standing.clearedStages >= standing.expectedStages) return {"CLEAR", "ui/button_blue"};
    return isUnlocked ? Status{"OPEN", "ui/button_orange"} : Status{"LOCKED", "ui/button_dark"};
}

}  // namespace

void PolishCampaign(const Widget& chapterContainer, ScrollView& scrollRect) {
    scrollRect.Edit() = {.axis = Axis::Horizontal, .deceleration = 0.12f, .sensitivity = 72};
    chapterContainer.Row({.spacing = 36, .align = Align::Left, .padding = {50, 10}}).FitWidth();
}

void PolishChapterCard(legacy::ChapterCard& card, const ChapterData& chapter, bool isUnlocked) {
    const Widget root = card;
    const auto standing = legacy::ChapterStanding::Of(chapter, GameServices::Player().get());
    root["Polish_CardBase"].Tint(isUnlocked ? Color{0.11f, 0.08f, 0.2f, 1} : Color{0.06f, 0.05f, 0.1f, 1});
    card.cardImage->SetColor(isUnlocked ? kWhite : Color{0.62f, 0.62f, 0.7f, 1});
    root["Polish_AccentLine"].Tint(isUnlocked ? Color{1, 0.74f, 0.24f, 0.95f} : Color{0.42f, 0.4f, 0.52f, 0.82f});
    root["Polish_Frame"].Sliced(isUnlocked ? CardBorderPurplePath : "ui/card_frame_common");

    const Status status = StatusOf(standing, isUnlocked);
    root["Polish_StatusPill"].Sliced(status.pill).SetText(status.text);
    // The hard flag comes from the standing, so a chapter without tiers keeps the plain heading
    // whichever tier is selected.
    card.chapterNumberText->SetText(legacy::ChapterHeading(chapter.chapterNumber, standing.IsHard()));
    card.chapterNameText->SetText(chapter.chapterName);
    BuildChapterStarRewards(card, chapter, isUnlocked, standing);
    card.lockedOverlay.Active(!isUnlocked);
    card.lockedMessageText->SetText(
        legacy::UnlockHint(chapter.chapterNumber, CampaignDifficultyProgression::IsHardActive()));
}

}  // namespace qv::CampaignStagePolish
