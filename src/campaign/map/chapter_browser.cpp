/*
 * Steps the selected chapter back or forward and keeps two arrows and a label in line with it.
 * Refresh reads the selection from CampaignContext, hides the whole node when there is nowhere to
 * step, and otherwise redraws. A press goes to NavigateChapter, which applies the same CanStep
 * test, loads the target, selects it and raises Navigated last, so listeners already find the new
 * selection. It does not call Refresh itself, so the arrows keep their old look until Refresh
 * runs.
 */
#include "campaign/map/chapter_browser.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "base/log.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/campaign_stage_map_layout.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "engine/scene_file/component_type.h"
#include "platform/prefs.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/locked_button.h"

namespace qv {
namespace {

namespace Factions = FactionCampaignProgression;
namespace Tiers = CampaignDifficultyProgression;

constexpr Color kArrowGold{1, 0.84f, 0.46f, 1};
constexpr Color kArrowGray{0.7f, 0.68f, 0.78f, 1};

// Going back needs only a neighbour, while going forward also needs this chapter completed.
// Neighbour returns nothing for a null chapter, so the dereference is reached only with a real
// one.
bool CanStep(const ChapterData* chapter, int direction) {
    return ChapterBrowser::Neighbour(chapter, direction) &&
           (direction < 0 || StageStates::IsChapterCompleted(*chapter));
}

void ShowArrow(const Widget& arrow, bool enabled, Color whenDisabled) {
    arrow.Interactable(enabled)["Icon"].Tint(enabled ? kArrowGold : whenDisabled);
}

}  // namespace

QV_COMPONENT(ChapterBrowser);

void ChapterBrowser::OnCreate() {
    prevButton.Button(this, [this] { NavigateChapter(-1); });
    nextButton.Button(this, [this] { NavigateChapter(1); });
}

// Dungeons never have neighbours, and faction chapters leave the choice to their own sibling rule.
// For a story chapter both ends must be campaign chapters, so a step past either end gives
// nothing.
std::optional<int> ChapterBrowser::Neighbour(const ChapterData* chapter, int direction) {
    if (!chapter || DungeonWeeklyRotation::IsDungeonChapter(chapter)) return std::nullopt;
    const int number = chapter->chapterNumber;
    if (Factions::IsFactionChapter(number)) return Factions::TryGetSiblingChapter(number, direction);
    using CampaignStageMapLayout::IsCampaignChapter;
    return IsCampaignChapter(number) && IsCampaignChapter(number + direction) ? std::optional(number + direction)
                                                                              : std::nullopt;
}

void ChapterBrowser::Refresh() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const bool hasNext = Neighbour(chapter, 1).has_value();
    const bool browsable = hasNext || Neighbour(chapter, -1);
    GetNode().SetActive(browsable);
    // A null chapter has no neighbours, so this return also guards the uses of chapter further
    // down.
    if (!browsable) return;

    ShowArrow(prevButton, CanStep(chapter, -1), kArrowGold.WithAlpha(0.28f));
    const bool canAdvance = CanStep(chapter, 1);
    ShowArrow(nextButton, canAdvance, kArrowGray.WithAlpha(hasNext ? 0.35f : 0.15f));
    // A next chapter that waits for this one's last stage says so on a tap, as that stage's next node would.
    const bool waits = hasNext && !canAdvance;
    // The stage asked about is one past the last, the place of the node that leads onward. On the
    // final chapter the button is disabled too, but the reason stays empty because nothing waits
    // behind it.
    LockedButton::Explain(nextButton, !canAdvance,
                          waits ? StageStates::LockedReason(chapter, Tiers::LastStage + 1) : "");
    const int area = Factions::AreaForChapter(chapter->chapterNumber);
    label->SetText(area > 0
                       ? fmt::format("AREA {} / {}", area, Factions::AreaCount)
                       : fmt::format("CHAPTER {} / {}", chapter->chapterNumber, CampaignStageMapLayout::LastChapter));
}

void ChapterBrowser::NavigateChapter(int direction) {
    const ChapterData* from = CampaignContext::SelectedChapter();
    if (!CanStep(from, direction)) return;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): CanStep has found it
    const int number = *Neighbour(from, direction);
    const bool faction = Factions::IsFactionChapter(number);
    const ChapterData* target =
        faction ? ChapterData::Load(Factions::ChapterAssetPath(number)) : ChapterData::LoadStory(number);
    // Leaves before any side effect, so a failed load keeps the old selection and raises no event.
    if (!target) return Log::Warning("[StageSelect] Chapter asset missing for chapter {}", number);

    AudioManager::PlayButtonClick();
    DismissAdvancePointer();
    CampaignContext::SelectChapter(target);
    // Only story chapters are remembered, so visiting a faction area leaves the stored number as
    // it was.
    if (!faction) Prefs::SetInt(HubLastCampaignChapterPrefsKey, number);
    // The second tier is a separate chapter for factions, but a mode of the same chapter for the
    // story.
    const bool secondTier = faction ? Factions::IsAscendantChapter(number) : CampaignContext::IsHardCampaign();
    AnalyticsTracker::Track("chapter_nav", {{"from", from->chapterNumber},
                                            {"to", number},
                                            {"source", "stage_select_arrow"},
                                            {"difficulty_tier", secondTier ? "tier_2" : "tier_1"},
                                            {"faction_area", Factions::AreaForChapter(number)}});
    Navigated.Raise();
}

void ChapterBrowser::DismissAdvancePointer() {
    for (const char* prefix : {"chapter_advance", "faction_area_advance"})
        TutorialPopup::HideIfSequenceStartsWith(prefix, "handoff");
}

}  // namespace qv
