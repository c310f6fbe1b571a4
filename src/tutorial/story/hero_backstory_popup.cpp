/*
 * Opens a window on one hero, with a header above a list of story sections. Show loads the story,
 * has StoryProgress work out what the hero's level and the player's campaign progress have earned,
 * and only then reads each section's state, so a section earned since the last visit appears open
 * at once. A hero without a story still gets the header, with a single notice in place of the
 * sections.
 */
#include "tutorial/story/hero_backstory_popup.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/rules/stage_position.h"
#include "core/definitions/hero_data.h"
#include "engine/ui/ui.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/story/hero_backstory.h"
#include "tutorial/story/story_progress.h"
#include "tutorial/story/story_window.h"

namespace qv::HeroBackstoryPopup {
namespace {

constexpr int kSortingOrder = 6500;
// The search for the highest cleared chapter starts here, so a later chapter would not count
// towards unlocks until this is raised.
constexpr int kLastStoryChapter = 9;
constexpr int kLastStage = 10;

// Walks down from the last chapter and stops at the first whose stage 10 is cleared. If that is
// chapter 3, the result is 3, without a look at chapters 1 and 2; with none cleared it is 0.
int HighestChapterCleared() {
    int chapter = kLastStoryChapter;
    while (chapter > 0 && !Onboarding::HasCleared(StagePosition{chapter, kLastStage}.Id())) --chapter;
    return chapter;
}

void AddHeader(const Widget& window, const HeroData& hero, const std::string& tagline) {
    window.Add("PortraitSlot")
        .TopLeft({170, 170}, {52, -44})
        .Sliced("ui/inset")
        .Add("Portrait")
        .Stretch(4)
        .Icon(hero.portrait);
    window.Add("Name")
        .TopLeft({700, 70}, {246, -56})
        .Text(hero.heroName,
              {.size = 56, .color = StoryWindow::kTitleGold, .align = Align::Left, .font = "font/display"});
    window.Add("Tagline")
        .TopLeft({790, 80}, {246, -130})
        .Text(tagline,
              {.size = 26, .color = StoryWindow::kQuietText, .align = Align::TopLeft, .minSize = 20, .italic = true});
}

// As tall as its text needs.
void AddSectionCard(const Widget& list, int index, const BackstorySection& section, bool unlocked) {
    // The 220 is only a floor, and longer text makes the card grow.
    const Widget card = list.Add(fmt::format("Section_{}", index)).MinSize({-1, 220});
    card.Sliced(unlocked ? "ui/row" : "ui/inset");
    card.Column({.spacing = 10,
                 .align = Align::TopLeft,
                 .padding = {28, 22},
                 .controlWidth = true,
                 .controlHeight = true,
                 .expandWidth = true});
    // Sections are indexed from 0 but numbered from 1 for the player.
    card.Add("Title").Text(fmt::format("{}.  {}", index + 1, OrElse(section.title, "—")),
                           {.size = 30,
                            .bold = true,
                            .color = unlocked ? Color{1, 0.86f, 0.4f, 1} : StoryWindow::kLockedText,
                            .align = Align::Left});
    // A locked section's text is never put on the card; its hint takes the place, or "Locked" when
    // it has none.
    card.Add("Body").Text(unlocked ? section.body : "🔒 " + OrElse(section.unlockHint, "Locked"),
                          {.size = 26,
                           .color = unlocked ? Color{0.92f, 0.92f, 0.98f, 1} : StoryWindow::kLockedText,
                           .align = Align::TopLeft,
                           .font = "font/serif",
                           .italic = !unlocked});
}

void AddMissingCard(const Widget& list, const std::string& heroName) {
    list.Add("Missing")
        .Preferred({-1, 200})
        .Sliced("ui/inset")
        .Label(fmt::format("No story has been written for {} yet.\nCheck back later!", heroName),
               {.size = 26, .color = StoryWindow::kLockedText, .italic = true}, 24);
}

}  // namespace

void Show(const HeroData* hero, int heroLevel) {
    if (!hero) return;
    // The event identifies the hero by name, whereas the unlock flags below go by the story's own
    // id.
    AnalyticsTracker::Track("hero_backstory_opened",
                            {{"schema_version", 1}, {"hero_id", hero->heroName}, {"hero_level", heroLevel}});
    const HeroBackstory* story = HeroBackstory::LoadFor(hero->heroName);
    const StoryWindow popup = StoryWindow::Open("HeroBackstoryPopup", kSortingOrder, 1100, 230);
    // The hero's description stands in for a missing tagline, so the header does not depend on a
    // story.
    AddHeader(popup.window, *hero, OrElse(story ? story->tagline : "", hero->description));
    if (!story || story->sections.empty()) return AddMissingCard(popup.list, hero->heroName);

    // Must run before the loop, which reads the flags that it updates.
    StoryProgress::EvaluateBackstoryUnlocks(story->heroId, heroLevel, HighestChapterCleared());
    for (int i = 0; i < Count(story->sections); ++i) {
        AddSectionCard(popup.list, i, story->sections[i], StoryProgress::IsBackstorySectionUnlocked(story->heroId, i));
    }
}

}  // namespace qv::HeroBackstoryPopup
