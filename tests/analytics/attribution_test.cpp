/*
 * Checks what reaches the attribution service and what comes back from it. A fake service records
 * its calls and events and keeps the callbacks of label requests, which the tests answer when they
 * choose. Consent, sign-in and boot decide whether the service starts; the labels it returns are
 * filtered, kept in an outbox and sent as an analytics event. The later tests move the clock to
 * try the limits of that sending.
 */
#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/analytics.h"
#include "analytics/analytics_consent.h"
#include "analytics/attribution/acquisition_outbox.h"
#include "analytics/attribution/campaign_label.h"
#include "analytics/telemetry_fixture.h"
#include "analytics/tenjin_manager.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "base/time.h"
#include "platform/prefs.h"

namespace qv::test {
namespace {

using namespace AnalyticsTracker;
using AcquisitionAttributionTelemetry::EventName;

class AttributionTest : public TelemetryTest {
protected:
    // The settings with their key are provided first, so that they are there when the two calls
    // below run.
    AttributionTest() {
        DataAssets::Provide(AttributionSettings::kSettingsKey, AttributionSettings{.AndroidSdkKey = "KEY"});
        InstallAttribution();
        StartAnalytics();
    }

    // Up to the moment when the service is asked for the labels.
    void ConsentToTheLink() {
        SignInOnline();
        EnableCampaignGrouping();
        AnalyticsConsent::SetAttributionConsent(true);
        AnalyticsConsent::SetAcquisitionLinkConsent(true);
        StepFrames(2);
        DeliverAll();
    }

    // Answers the newest request, so one must have been made. Of the three values only the
    // creative name comes through, its tab and spaces drawn into one space; the network is a web
    // link and is refused.
    void Answer() {
        attribution->infoRequests.back()(
            {{"ad_network", "https://ads.example"}, {"creative_name", "Spring \t Sale (DK)"}, {"click_id", "abc"}});
    }
};

TEST_F(AttributionTest, TheServiceStartsOnlyWithConsentOnceTheGameIsUpAndThenCatchesUp) {
    Track("roulette_spin");
    StepFrames(2);
    AnalyticsConsent::SetAttributionConsent(true);
    EXPECT_EQ(attribution->starts, 0);

    SignInOnline();
    profile->tutorialComplete = true;
    TenjinManager::ResumeAfterCriticalBoot();
    // Nothing may have started before this point, though consent was given: the boot's resume call
    // is what opens the service.
    EXPECT_EQ(attribution->calls, (Texts{"cache", "OptIn", "DMA false true", "store 1", "Connect"}));
    EXPECT_EQ(attribution->events, (Texts{"tutorial_complete", "first_battle_win", "first_summon"}));

    attribution->calls.clear();
    attribution->events.clear();
    // One failing step of the opt-out must not stop the next: "OptOut" is still called after it.
    attribution->failingCall = "OptOutGoogleDMA";
    AnalyticsConsent::SetAttributionConsent(false);
    Track("player_return", {{"day_index", 7}});
    EXPECT_EQ(attribution->calls, (Texts{"DMA false false", "OptOutGoogleDMA", "OptOut"}));
    EXPECT_EQ(attribution->events, Texts{});

    AnalyticsConsent::SetAttributionConsent(true);
    // The day 7 return was tracked while consent was off. It is held back and sent on the new
    // consent, without starting the service a second time.
    EXPECT_EQ(attribution->events, Texts{"retained_d7"});
    EXPECT_EQ(attribution->starts, 1);
}

TEST_F(AttributionTest, ConfirmedVictoriesAreRoutedWhateverTheGameplayConsent) {
    SignInOnline();
    AnalyticsConsent::SetAttributionConsent(true);
    AnalyticsConsent::SetOptIn(false);
    BattleResultConfirmation result{
        .stageId = "1-3", .battleType = "campaign", .reportedVictory = true, .success = true};
    TrackBattleResultConfirmation(result);
    result.validated = true;
    attribution->failingCall = "SendEvent";
    TrackBattleResultConfirmation(result);
    attribution->failingCall = "";
    TrackBattleResultConfirmation(result);
    TrackBattleResultConfirmation(result);

    // The first result is not validated and the second meets a failing SendEvent. Even so both
    // one-time events appear exactly once, so the failure neither loses nor doubles them, while a
    // stage clear may repeat.
    EXPECT_EQ(attribution->events,
              (Texts{"first_battle_win", "qualified_activation", "campaign_stage_cleared", "campaign_stage_cleared"}));
    // Names may have up to 79 characters.
    EXPECT_FALSE(TenjinManager::TrackEvent(Repeat("a", 80)));
    EXPECT_TRUE(TenjinManager::TrackEvent(Repeat("a", 79), 1));
}

TEST_F(AttributionTest, ADeletionReachesTheServiceOnlyIfItWasEverUsed) {
    EXPECT_EQ(TenjinManager::GetAnalyticsInstallationIdForDeletion(), "");
    TenjinManager::ResetForAccountDeletion();
    EXPECT_EQ(attribution->starts, 0);

    // Stands for an earlier run that started the service, which is enough for a deletion to reach
    // it.
    Prefs::SetInt("tenjin_profile_ever_initialized_v1", 1);
    EXPECT_EQ(TenjinManager::GetAnalyticsInstallationIdForDeletion(), "install-1");
    TenjinManager::ResetForAccountDeletion();
    // The reset is enclosed by two opt-outs, so the service is left opted out afterwards as well.
    EXPECT_EQ(attribution->calls, (Texts{"DMA false false", "OptOutGoogleDMA", "OptOut", "ResetUserProfile",
                                         "DMA false false", "OptOutGoogleDMA", "OptOut"}));
    EXPECT_EQ(StoredKeys("tenjin_"), Texts{"tenjin_profile_legacy_migration_v1"});
}

TEST(CampaignLabelTest, OnlyPlainBusinessNamesPass) {
    // Several labels sit right at a limit: 15 digits pass and 16 do not, and 26 times "xy " with
    // "xy" makes 80 characters, where one more is refused. "my shop.com" passes as a name with a
    // space, while "shop.com" alone reads as an address.
    for (const std::string& label : Texts{"Spring Sale (DK)", "my shop.com", "sale.v2", "Forår_2026", Repeat("ab", 8),
                                          Repeat("1", 15), Repeat("xy ", 26) + "xy"}) {
        EXPECT_EQ(ReadBusinessLabel(label), label);
    }
    for (const std::string& label :
         Texts{" ", "shop.com", "a:b", "a/b", "a@b", "WWW.x1", "http thing", Repeat("x", 24), Repeat("1", 16),
               "123e4567-e89b-12d3-a456-42661417400z", Repeat("abcd-", 8), Repeat("xy ", 26) + "xyz", "sale!"}) {
        EXPECT_EQ(ReadBusinessLabel(label), "") << label;
    }
    EXPECT_EQ(AcquisitionOutbox::OwnerKeyFor(" abc "), "df8bf0d89803109758ede239920dd570");
}

TEST_F(AttributionTest, AnAccountsLabelsAreSentOnceAndThenErased) {
    ConsentToTheLink();
    ASSERT_EQ(attribution->infoRequests.size(), 1u);
    Answer();
    const std::vector<Json> sent = DeliverAll(EventName);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Has(sent[0], {{"acquisition_field_count", 1},
                              {"acquisition_creative", "Spring Sale (DK)"},
                              {"acquisition_network", Json()}}));
    // The outbox entry outlives the sending, but the label's text is gone from it.
    EXPECT_FALSE(ContainsText(Prefs::GetString(StoredKeys("attribution_outbox").at(0)), "Spring"));

    // Giving the consent anew must not ask the service again for labels already sent.
    AnalyticsConsent::SetAcquisitionLinkConsent(false);
    AnalyticsConsent::SetAcquisitionLinkConsent(true);
    StepSeconds(25);
    EXPECT_EQ(attribution->infoRequests.size(), 1u);
    EXPECT_EQ(events.Count(EventName), 1);
}

TEST_F(AttributionTest, AWriteThatKeepsFailingIsRetriedEverySecondUntilTheWindowCloses) {
    ConsentToTheLink();
    Answer();
    while (Time::Realtime() < 60) {
        if (!client->requests.empty()) Fail();
        StepFrames();
    }
    // The loop runs until second 60, yet only about 20 tries are made, one a second, so the trying
    // stops long before. The session start below opens it again.
    EXPECT_NEAR(events.Count(EventName), 20, 1);

    TrackSessionStart(false);
    StepFrames();
    EXPECT_EQ(DeliverAll(EventName).size(), 1u);
}

TEST_F(AttributionTest, AWithdrawalErasesWhatWaitsAndALateAnswerIsIgnored) {
    ConsentToTheLink();
    // By 21 seconds the window has closed, so this answer comes too late to be used.
    StepSeconds(21);
    Answer();
    EXPECT_EQ(events.Count(EventName), 0);

    AnalyticsConsent::NotifyCurrent();
    StepFrames();
    // Takes the only write, so the label event still waits in the queue when the consent is
    // withdrawn.
    Track("in_flight");
    Answer();
    EXPECT_EQ(StoredKeys("attribution_outbox").size(), 1u);
    AnalyticsConsent::SetAcquisitionLinkConsent(false);
    EXPECT_EQ(StoredKeys("attribution_outbox"), Texts{});
    EXPECT_TRUE(DeliverAll(EventName).empty());
}

}  // namespace
}  // namespace qv::test
