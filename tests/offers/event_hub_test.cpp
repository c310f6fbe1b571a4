/*
 * These tests check the main menu's event hub at two levels: its signature and duration helpers
 * are called directly, and its four lists are driven by taps on the loaded menu. The menu tests
 * share one fixture, which fixes the clock and the player's progress before a scene loads. Each
 * then loads the menu, waits, taps a shortcut and reads the popup's text or glyph positions.
 * Language and window size are set before the load, so that the menu is built with them.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "campaign/stage_map_fixture.h"
#include "core/records/title_config.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/scenes.h"
#include "engine/ui/text.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"
#include "offers/hub/event_hub_signatures.h"
#include "offers/main_menu_event_hub.h"
#include "offers/main_menu_event_hub_popup.h"
#include "platform/prefs.h"
#include "support/glyph_span.h"
#include "support/tracked_events.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

using Category = MainMenuEventHub::Category;
using namespace EventHubSignatures;

TEST(EventHubSignatures, NewsFollowsTheLiveNoteAndIgnoresTheDefaultWelcome) {
    EXPECT_EQ(NewsSignature(nullptr), "news:patch:release-1.0.24-r1");
    TitleConfig config;
    // The default welcome is matched regardless of letter case and outer spaces, so this variant
    // yields the same signature as no config at all.
    config.announcement = "  welcome to QUORVANE!  ";
    EXPECT_EQ(NewsSignature(&config), "news:patch:release-1.0.24-r1");
    config.announcement = "Double gold";
    const std::string first = NewsSignature(&config);
    config.announcement = "Triple gold";
    EXPECT_NE(NewsSignature(&config), first);
    // The number after the release is the note's length: "Triple gold" has 11 characters. "Double
    // gold" has 11 too, so only the hash that follows tells the two notes apart.
    EXPECT_TRUE(NewsSignature(&config).starts_with("news:patch:release-1.0.24-r1:11:"));
    config.balanceValues["patch_notes"] = "Relic bosses are here";
    // The announcement still holds "Triple gold" here, so the patch notes take precedence when
    // both are set.
    EXPECT_EQ(LiveAnnouncement(&config), "Relic bosses are here");
    EXPECT_EQ(StableContentHash(""), "811C9DC5");
    // This is 32-bit FNV-1a: the byte 0x61 is xored into 811C9DC5 and the result multiplied by
    // 01000193. The hash is part of a signature that Prefs keeps as the seen mark, so another
    // algorithm would no longer match marks already stored.
    EXPECT_EQ(StableContentHash("a"), "E40C292C");
}

TEST(EventHubSignatures, TournamentPhasesAndDurations) {
    const DateTime start(2026, 12, 28);
    const DateTime next(2027, 1, 4);
    // Claim wins over live when both flags are set. Claim and live carry the start of the running
    // tournament, while announced and idle carry the next start, so the phase text changes from
    // one week to the next even if the phase name does not.
    EXPECT_EQ(TournamentPhase(true, true, false, start, next), fmt::format("claim@{}", start.Ticks()));
    EXPECT_EQ(TournamentPhase(false, true, false, start, next), fmt::format("live@{}", start.Ticks()));
    EXPECT_EQ(TournamentPhase(false, false, true, start, next), fmt::format("announced@{}", next.Ticks()));
    EXPECT_EQ(TournamentPhase(false, false, false, start, next), fmt::format("idle@{}", next.Ticks()));
    // Negative time is clamped to zero, and the two largest units are chosen by size: 24 hours
    // already read as days, while 3599 seconds still read as minutes and seconds.
    EXPECT_EQ(FormatDuration(TimeSpan::FromSeconds(-5)), "0m 0s");
    EXPECT_EQ(FormatDuration(TimeSpan::FromHours(24)), "1d 0h");
    EXPECT_EQ(FormatDuration(TimeSpan::FromSeconds(59 * 60 + 59)), "59m 59s");
}

class EventHub : public test::StageMapTest {
protected:
    EventHub() {
        // Noon on the first day of the week used in the phase test above; a fixed time keeps
        // countdowns and live states the same on every run.
        Clock::SetVirtual({2026, 12, 28, 12});
        ClearStoryThrough(2);
        profile->playerLevel = 20;
    }
    // Dereferences without a check, so the menu must be loaded first; the test below asserts that
    // Active() is not null before using it.
    static MainMenuEventHub& Hub() { return *MainMenuEventHub::Active(); }
};

TEST_F(EventHub, EachIconOpensItsListAndTheNewsBadgeGoesOutOnceSeen) {
    test::TrackedEvents tracked;
    game.Load("MainMenu");
    game.Wait(2);
    Shot("event_hub_menu");
    ASSERT_NE(MainMenuEventHub::Active(), nullptr);
    EXPECT_TRUE(Hub().BadgeShown(Category::News));
    // A new player's welcome pack is on offer.
    EXPECT_TRUE(Hub().BadgeShown(Category::Offers));

    game.Tap("@Hub_News");
    game.Wait(1);
    Shot("event_hub_news");
    EXPECT_TRUE(Sees("UPDATE 1.0.24"));
    EXPECT_EQ(tracked.Last("screen_overlay")["name"].AsString(), "event_hub_news");
    // Opening the list is enough to put the badge out: the current signature is written to Prefs
    // as the seen mark, with no tap inside the popup.
    EXPECT_FALSE(Hub().BadgeShown(Category::News));
    EXPECT_EQ(Prefs::GetString("event_hub_seen_v1_News"), "news:patch:release-1.0.24-r1");
    // Each list is closed before the next shortcut is tapped, and the wait gives the popup time to
    // go.
    game.Tap("@MainMenuEventHubPopup/Panel/Close");
    game.Wait(0.5);
    EXPECT_EQ(MainMenuEventHubPopup::Active(), nullptr);

    game.Tap("@Hub_Offers");
    game.Wait(1);
    EXPECT_TRUE(Sees("WELCOME PACK"));
    EXPECT_TRUE(Sees("ENDS IN 2d 0h"));
    EXPECT_EQ(Prefs::GetString("event_hub_seen_v1_Offers"), "");
    Shot("event_hub_offers");
    game.Tap("@MainMenuEventHubPopup/Panel/Close");
    game.Wait(0.5);
    game.Tap("@Hub_Events");
    game.Wait(1);
    Shot("event_hub_events");
    EXPECT_TRUE(Sees("CRYPT OF THE DEEPHOLDS"));

    game.Tap("@MainMenuEventHubPopup/Panel/Close");
    game.Wait(0.5);
    game.Tap("@Hub_Tournaments");
    game.Wait(1);
    Shot("event_hub_tournaments");
    EXPECT_TRUE(Sees("BOSS RUSH"));
    EXPECT_TRUE(Sees("LIVE NOW"));
    game.Tap("@BossRushRow");
    game.Wait(1);
    EXPECT_TRUE(WeeklyBossEventRewardsPopup::IsOpen());
    EXPECT_TRUE(Sees("WEEKLY BOSS RUSH"));
}

using test::GlyphSpan;

TEST_F(EventHub, TheTournamentTitlesStandClearOfTheirTimersInDanish) {
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        game.Load("MainMenu");
        game.Wait(2);
        game.Tap("@Hub_Tournaments");
        game.Wait(1);
        EXPECT_TRUE(Sees("RELIKVIEJAGT"));
        for (const char* row : {"ArenaClashRow", "BossRushRow", "RelicHuntRow"}) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", row, size.width, size.height));
            const Node* title = Scenes::Find(fmt::format("{}/Title", row));
            const Node* timer = Scenes::Find(fmt::format("{}/Timer", row));
            ASSERT_TRUE(title && timer);
            // A word's worth of room between them, so the two do not read as one line.
            const float scale = title->WorldRect().width / title->LocalRect().width;
            // Measured between the drawn glyphs, since a text's rectangle can be wider than its
            // words. The 12 units are in the title's local space: a title 300 units wide drawn at
            // 200 has a scale of 2/3, so the gap must exceed 8.
            EXPECT_GT(GlyphSpan(*timer).first - GlyphSpan(*title).second, 12 * scale);
            EXPECT_FALSE(title->GetComponent<Text>()->Typeset().IsTruncated());
        }
        Shot(fmt::format("event_hub_tournaments_da_{}", size.width));
    }
    // The language is set on LocalizationManager and not on the fixture, so the test puts English
    // back itself.
    LocalizationManager::SetLanguage(AppLanguage::English);
}

// The last character set on each line of a text, in its own words.
std::vector<std::string> LineEnds(const Text& text) {
    const std::string_view source = text.GetText();
    std::vector<std::string> ends;
    // Empty at first, so it differs from any height and the first visible glyph opens the first
    // line. Later glyphs open a line only when their y changes, which needs the glyphs of one line
    // to share exactly the same y.
    std::optional<float> baseline;
    for (const PlacedGlyph& glyph : text.Typeset().Glyphs()) {
        // Glyphs that are not visible are passed over, so a space left at a wrap does not count as
        // the line's end.
        if (!glyph.visible) continue;
        if (glyph.origin.y != baseline) ends.emplace_back();
        baseline = glyph.origin.y;
        // The offset counts bytes, so the loop below steps over UTF-8 continuation bytes: for a
        // bullet, E2 80 A2, end moves from offset + 1 to offset + 3 and the whole character is
        // copied. Each glyph overwrites the one before it, which leaves the line's last.
        std::size_t end = glyph.sourceOffset + 1;
        while (end < source.size() && (source[end] & 0xC0) == 0x80) ++end;
        ends.back() = source.substr(glyph.sourceOffset, end - glyph.sourceOffset);
    }
    return ends;
}

// The crypt's list of rewards wraps only after its bullets, so that no item ("Vazada shards (star milestones)") is
// parted over two lines, in either language and window; a compound's own hyphen ("Vazada-skår") may end a line, as it
// may in any text.
TEST_F(EventHub, TheCryptsRewardsWrapOnlyBetweenTheirItems) {
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Danish}) {
        LocalizationManager::SetLanguage(language);
        for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
            SCOPED_TRACE(fmt::format("{}x{} in {}", size.width, size.height, static_cast<int>(language)));
            game.Resize(size);
            game.Load("MainMenu");
            game.Wait(2);
            game.Tap("@Hub_Events");
            game.Wait(1);
            const Node* rewards = Scenes::Find("MainMenuEventHubPopup/Panel/DungeonRewards");
            ASSERT_TRUE(rewards);
            const Text& text = *rewards->GetComponent<Text>();
            std::vector<std::string> ends = LineEnds(text);
            // With a single line, nothing would remain after the pop below and the loop would pass
            // without checking a wrap.
            ASSERT_GE(ends.size(), 2u) << "the list runs over more than one line";
            EXPECT_EQ(ends.back(), ")");
            // The last line ends where the list does, not at a wrap, so it is taken out: of "•",
            // "-", ")" only the first two are checked.
            ends.pop_back();
            for (const std::string& end : ends) EXPECT_THAT(end, testing::AnyOf("\xE2\x80\xA2", "-")) << text.GetText();
            EXPECT_FALSE(text.Typeset().IsTruncated());
            game.Tap("@MainMenuEventHubPopup/Panel/Close");
            game.Wait(0.5);
        }
    }
    LocalizationManager::SetLanguage(AppLanguage::English);
}

TEST_F(EventHub, TheWeeklyDungeonRowLeadsToItsMap) {
    game.Load("MainMenu");
    game.Wait(2);
    game.Tap("@Hub_Events");
    game.Wait(1);
    game.Tap("@DungeonWeekRow");
    // Waits for the scene itself, as the change of scene takes more than the tap's own frame.
    game.UntilScene("StageSelect", 5);
}

}  // namespace
}  // namespace qv
