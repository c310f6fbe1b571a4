/*
 * Exercises the two consent questions, attribution first and campaign link second, against
 * simulated time, a bare menu scene and a real boot. Most tests install an attribution service,
 * count up sessions and let a menu visit run until the popup opens, then tap an answer and check
 * the stored consent, the events and the settings callback. Installing comes before starting,
 * because without the service the requests are answered with false and no popup. The prompts hold
 * state for the whole run, so tests call their account-change resets to ask again or to drop an
 * open question.
 */
#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics.h"
#include "analytics/analytics_consent.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_fixture.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv::test {
namespace {

constexpr const char* kAttributionTitle = "Marketing Attribution";
constexpr const char* kLinkTitle = "Campaign Grouping in Gameplay Analytics";

class ConsentPromptTest : public TelemetryTest {
protected:
    // Puts in place what the menu questions wait for, so that the session count is what a test
    // varies: Start(1) leaves the player in the first session, where nothing is asked, and
    // Start(2) in the second.
    void Start(int sessions) {
        Scenes::Register("MainMenu", [] {});
        StartAnalytics();
        SignInOnline();
        EnableCampaignGrouping();
        profile->tutorialComplete = true;
        profile->SetStarsForStage("1-3", 1);
        for (int i = 0; i < sessions; ++i) NextSession();
    }

    static void NextSession() {
        SessionEndReporter::ResetForAccountChange();
        AnalyticsTracker::TrackSessionStart(false);
    }

    // The default of five seconds outlasts the calm wait: the tests below see no prompt after 3
    // seconds and see it by 4.5.
    void VisitMenu(double seconds = 5) {
        game.Load("MainMenu");
        StepSeconds(seconds);
    }

    // The pause before the tap lets a popup that was just requested come up, and the one after it
    // lets the answer take effect before the caller checks it.
    void Choose(const std::string& label) {
        StepSeconds(0.5);
        game.Tap(label);
        StepSeconds(0.5);
    }

    std::vector<bool> answers;
    // Collects settings replies in order, so a test can tell a refusal, recorded as false, from a
    // request that got no reply at all.
    const std::function<void(bool)> onSaved = [this](bool answer) { answers.push_back(answer); };
};

TEST_F(ConsentPromptTest, NobodyIsAskedWhereThereIsNoAttribution) {
    Start(2);
    VisitMenu();
    AnalyticsConsentPrompt::RequestConsentFromSettings(onSaved);
    AcquisitionLinkConsentPrompt::RequestConsentFromSettings(onSaved);

    // The gate must be complete at once here, or a build with no attribution service would hold
    // the player before the tutorial.
    EXPECT_TRUE(AnalyticsConsentPrompt::WaitForChoiceBeforeTutorialAsync().IsCompleted());
    EXPECT_FALSE(ConfirmPopup::Instance());
    EXPECT_FALSE(AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces());
    EXPECT_EQ(answers, (std::vector{false, false}));
}

TEST_F(ConsentPromptTest, TheQuestionsComeOnACalmMenuFromTheSecondSessionOneToARun) {
    InstallAttribution();
    Start(1);
    VisitMenu();
    EXPECT_FALSE(ConfirmPopup::Instance());

    NextSession();
    VisitMenu(3);
    EXPECT_FALSE(AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces());
    // Adds up to 4.5 seconds of calm with the visit above, enough for the prompt that 3 seconds
    // did not bring.
    StepSeconds(1.5);
    ASSERT_TRUE(Sees(kAttributionTitle));
    EXPECT_TRUE(AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces());
    Shot("attribution_prompt");
    Choose("Allow");
    EXPECT_TRUE(AnalyticsConsent::IsAttributionConsented());
    EXPECT_TRUE(Sees("Marketing attribution enabled"));
    EXPECT_TRUE(Has(events.Last("attribution_prompt"), {{"action", "allow"}, {"context", "main_menu"}}));
    EXPECT_FALSE(AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces());
    // An answer frees the menu's own surfaces while native permission requests stay blocked, so
    // the two checks cannot stand in for one another.
    EXPECT_TRUE(AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces());

    VisitMenu();
    EXPECT_FALSE(ConfirmPopup::Instance());
    // The link question stays away on the second visit because one was already asked in this run.
    // The reset lifts that limit but keeps the attribution answer, which is why the link question
    // comes up next and not the first one again.
    AnalyticsConsentPrompt::ResetForAccountChange();
    VisitMenu();
    ASSERT_TRUE(Sees(kLinkTitle));
    Shot("acquisition_link_prompt");
    Choose("No Thanks");
    // A refusal is stored as a decision of its own, so having decided and having opted in are
    // checked separately.
    EXPECT_TRUE(AnalyticsConsent::HasAcquisitionLinkDecision());
    EXPECT_FALSE(AnalyticsConsent::IsAcquisitionLinkOptedIn());
}

TEST_F(ConsentPromptTest, OneBusyFrameGivesUpTheVisit) {
    InstallAttribution();
    Start(2);
    VisitMenu(2);
    {
        // The overlay is joined for the lifetime of this object and leaves at the closing brace.
        // Two calm seconds had passed by then, and the ten that follow bring no prompt, so the
        // wait is abandoned and not merely restarted.
        const Lifetime chat;
        OverlayRegistry::Join(chat, OverlayKind::Chat);
        StepFrames();
    }
    StepSeconds(10);
    EXPECT_FALSE(ConfirmPopup::Instance());

    // Losing and regaining focus counts as a fresh visit, so four calm seconds are enough again.
    Application::SetFocused(false);
    Application::SetFocused(true);
    StepSeconds(4);
    ASSERT_TRUE(Sees(kAttributionTitle));
    // The settings request finds the menu's popup already open, and the reset then closes it.
    // Neither may invent an answer: no decision is stored, the callback is not called and the
    // event count stays at one.
    AnalyticsConsentPrompt::RequestConsentFromSettings(onSaved);
    AnalyticsConsentPrompt::ResetForAccountChange();
    StepFrames();
    EXPECT_FALSE(ConfirmPopup::Instance());
    EXPECT_FALSE(AnalyticsConsent::HasAttributionDecision());
    EXPECT_EQ(events.Count("attribution_prompt"), 1);
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConsentPromptTest, TheOnboardingGateAsksUntilItIsAnswered) {
    InstallAttribution();
    const Task<> gate = AnalyticsConsentPrompt::WaitForChoiceBeforeTutorialAsync();
    // Removes the popup without an answer. The gate has to stay open and put the question back,
    // since the tap below needs a popup to hit.
    ConfirmPopup::Instance()->GetNode().Destroy();
    StepFrames(5);
    EXPECT_FALSE(gate.IsCompleted());
    Choose("No Thanks");

    EXPECT_TRUE(gate.IsCompleted());
    EXPECT_FALSE(game.Sees("Marketing attribution disabled"));
    EXPECT_TRUE(Has(events.Last("attribution_prompt"), {{"action", "decline"}, {"context", "onboarding"}}));
}

TEST_F(ConsentPromptTest, ALinkChoiceCountsOnlyForItsAccountAndWhileItsPrerequisitesHold) {
    InstallAttribution();
    Start(1);
    AnalyticsConsent::SetAttributionConsent(true);
    // Opens the link question, changes something while it is on screen, then taps Allow Link, so
    // the prerequisites are tested at the moment of the answer and not when the question was
    // asked.
    const auto allowAfter = [&](const Action& meanwhile) {
        AcquisitionLinkConsentPrompt::RequestConsentFromSettings(onSaved);
        meanwhile();
        Choose("Allow Link");
    };
    allowAfter([] { AnalyticsConsent::SetOptIn(false); });
    AnalyticsConsent::SetOptIn(true);
    allowAfter([&] {
        SignInOnline("someone-else");
        EnableCampaignGrouping();
    });
    AcquisitionLinkConsentPrompt::RequestConsentFromSettings(onSaved);
    AcquisitionLinkConsentPrompt::ResetForAccountChange();
    StepFrames();
    // After an opt-out, an account switch and a reset, neither a yes nor a no may be stored, or
    // the question would count as decided for an account that never validly answered.
    EXPECT_EQ(StoredKeys("acquisition_link"), Texts{});

    allowAfter([&] { AcquisitionLinkConsentPrompt::RequestConsentFromSettings(onSaved); });
    // Five requests leave three replies, with the single true coming last, so a request that is
    // reset or doubled does not have to produce its own reply.
    EXPECT_EQ(answers, (std::vector{false, false, true}));
    EXPECT_TRUE(AnalyticsConsent::IsAcquisitionLinkConsented());
}

using ConsentPromptInTheRealGame = TelemetryTest;

TEST_F(ConsentPromptInTheRealGame, TheMainMenuAsksFromTheSecondSessionWhereThereIsAnAttributionService) {
    const auto play = [&](const std::string& script) {
        InstallAttribution();
        Boot();
        game.Run(script);
    };
    Launch([&] {
        // Eight seconds is longer than the calm wait, so the missing popup is down to the session
        // count and not to a visit cut short.
        play("until-scene Battle 30 \n set tutorialStep 100 \n set tutorialComplete true \n"
             "set clearedStages [\"1-1\",\"1-2\",\"1-3\"] \n load MainMenu \n wait 8");
        EXPECT_FALSE(ConfirmPopup::Instance()) << "not in the first session";
    });
    Launch([&] {
        play("until-scene MainMenu 30 \n wait 2");
        EXPECT_FALSE(ConfirmPopup::Instance()) << "the menu has not been calm for long enough";
        game.Run("until-text \"Marketing Attribution\" 5");
        Shot("attribution_prompt_on_the_menu");
        game.Run("tap \"No Thanks\" \n until-text \"Marketing attribution disabled\" 2");
        EXPECT_TRUE(AnalyticsConsent::HasAttributionDecision());
        EXPECT_FALSE(AnalyticsConsent::IsAttributionConsented());
    });
}

}  // namespace
}  // namespace qv::test
