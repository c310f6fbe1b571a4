// What the Orrery writes and how it sizes its portraits, with no window; and the reward cards a spin makes.
#include "summon/rules/roulette_screen_texts.h"
#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/roulette_records.h"
#include "engine/assets/assets.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_reveal_cards.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using namespace RouletteScreenTexts;
using RouletteScreenTexts = test::SignedInTest;

// Odds keep one decimal and are clamped to 0-100%, so a value out of range still prints as a
// possible chance. PctFine shows a decimal only where there is one to show.
TEST(RouletteNumbers, PercentagesCountdownsAndNumbers) {
    EXPECT_EQ(PctOdds(0.02f), "2.0%");
    EXPECT_EQ(PctOdds(-0.1f), "0.0%");
    EXPECT_EQ(PctOdds(1.7f), "100.0%");
    EXPECT_EQ(Pct(0.08f), "8%");
    EXPECT_EQ(PctFine(0.7f), "70%");
    EXPECT_EQ(PctFine(0.015f), "1.5%");
    EXPECT_EQ(PctFine(0.004f), "0.4%");
    const std::vector<std::pair<TimeSpan, const char*>> countdowns{
        {TimeSpan::FromDays(3) + TimeSpan::FromHours(5) + TimeSpan::FromMinutes(12), "3D 5H"},
        {TimeSpan::FromHours(5) + TimeSpan::FromMinutes(7), "5H 7M"},
        {TimeSpan::FromMinutes(42.5), "42M"},
        {TimeSpan::FromSeconds(30), "0M"}};
    // A countdown shows its two largest units and cuts off the rest: with days left the 12 minutes
    // vanish, 42.5 minutes read 42M, and half a minute reads 0M.
    for (const auto& [span, text] : countdowns) EXPECT_EQ(FormatRotationCountdown(span), text);
    // Numbers are cut, not rounded, so 999,999 stays 999K and never reads as 1000K. Below 10,000
    // the full number is written out.
    for (const auto& [value, text] : std::vector<std::pair<int64_t, const char*>>{{9'999, "9,999"},
                                                                                  {10'000, "10K"},
                                                                                  {12'345, "12K"},
                                                                                  {999'999, "999K"},
                                                                                  {1'000'000, "1M"},
                                                                                  {1'234'567, "1.23M"}})
        EXPECT_EQ(FormatNumber(value), text) << value;
    // An offer without a display name gets its text from the reward's item key.
    const OrreryEssenceOffer unnamed{.offerId = "x", .rewardItemKey = "SkillTomeEpic"};
    EXPECT_EQ(OfferDisplayName(&unnamed), "1 EPIC TOME");
    EXPECT_EQ(OfferDisplayName(nullptr), "Reward");
}

TEST(RouletteNumbers, APortraitShowsItsUpperPart) {
    // The picture is 136 wide in a frame 108 high, so a square one overhangs by 28. The last
    // argument is the share of that overhang cut from the top: 28 × 0.2 = 5.6. The rest is lost at
    // the bottom, which keeps the face in view.
    const Crop square = PortraitCrop({100, 100}, 136, 108, 0.2f);
    EXPECT_FLOAT_EQ(square.size.y, 136);
    EXPECT_NEAR(square.position.y, -5.6f, 0.001f);
    // At full proportion this picture would be 272 high, but its height stops at 1.65 times the
    // width: 136 × 1.65 = 224.4. The overhang is then 116.4, and a fifth of it gives 23.28.
    const Crop tall = PortraitCrop({100, 200}, 136, 108, 0.2f);
    EXPECT_NEAR(tall.size.y, 224.4f, 0.001f);
    EXPECT_NEAR(tall.position.y, -23.28f, 0.001f);
    // Fitted to the width, a wide picture would be only 68 high and leave the frame partly empty,
    // so it gets the height of a square one.
    EXPECT_FLOAT_EQ(PortraitCrop({200, 100}, 136, 108, 0.2f).size.y, 136);
}

TEST_F(RouletteScreenTexts, ThePityRosterAndContractLines) {
    profile->roulettePityCounter = 45;
    // 45 of 60 pulls leave 15 and fill the bar to 45 / 60 = 0.75.
    const PityTexts pity = Pity(profile.get());
    EXPECT_EQ(pity.count, "45 / 60");
    EXPECT_EQ(pity.detail, "15 LEFT  •  NEXT 32.0%\nSOFT PITY +5PP AFTER 40");
    EXPECT_FLOAT_EQ(pity.fill, 0.75f);
    // A pity card without a count of its own carries it in the label, and the detail on one line.
    const PityTexts compact = Pity(profile.get(), false);
    EXPECT_EQ(compact.label, "LEGENDARY SHARD PITY   45 / 60");
    EXPECT_EQ(compact.detail, "15 LEFT  •  NEXT 32.0%  •  soft pity +5pp after 40");
    EXPECT_EQ(compact.fill, pity.fill);

    RouletteManager::RotationMetadata hard = RouletteManager::GetFallbackRotation({2026, 9, 7, 12});
    // The week that starts on 7 September ends as the 14th begins. From 18:48 on the 10th that is
    // 3 days, 5 hours and 12 minutes, and the minutes are dropped.
    const RosterTexts roster = Roster(hard, {2026, 9, 10, 18, 48});
    EXPECT_EQ(roster.name, "HARD CAMPAIGN ROSTER");
    EXPECT_EQ(roster.week, "WEEK 2026-09-07  •  2× GEMS");
    EXPECT_EQ(roster.countdown, "NEXT ROSTER • 3D 5H");
    // The exact moment of the end already counts as over, so no 0M is shown.
    EXPECT_EQ(Roster(hard, {2026, 9, 14}).countdown, "NEW ROSTER READY");
    // A blank name and an end time that cannot be read each have a text of their own, so a damaged
    // rotation still fills the card.
    hard.rotationName = " ";
    hard.rotationEndsUtc = "soon";
    EXPECT_EQ(Roster(hard, {2026, 9, 10}).name, "ORRERY ROTATION");
    EXPECT_EQ(Roster(hard, {2026, 9, 10}).countdown, "NEXT ROSTER • SYNCING");

    profile->orreryContractRepeatable = true;
    profile->orreryContractProgress = 60;
    // A full count is never shown as 60 / 60, because the pull that reaches it completes the
    // cycle; a stored 60 reads as 59.
    EXPECT_EQ(Contract(profile.get()).progress, "CYCLE 1 • 59 / 60");
    profile->orreryContractCompleted = true;
    // The completed flag with no granted count stands for one finished cycle, so the line moves to
    // cycle 2 and ignores the stored progress. AdvanceLocalIgnarisContract reads such a profile
    // the same way.
    EXPECT_EQ(Contract(profile.get()).progress, "CYCLE 2 • 0 / 60");
    EXPECT_EQ(Contract(nullptr).promise, "90 SHARDS EVERY 60 PULLS");

    profile->rouletteFocusProgress = 27;
    // Without a focus hero the whole bank of 27 is shown as paused. With one, as below, the line
    // stops at 20 / 20, the price of a claim.
    EXPECT_EQ(Focus(nullptr, profile.get()).progress, "BANKED FOCUS  <color=#BEEBFF>27 • PAUSED</color>");
    const FocusTexts epic = Focus(HeroDatabase::GetById("Seraphine"), profile.get());
    EXPECT_EQ(epic.reward, "+3 BONUS SHARDS AT 20\n<size=84%>AUTO-CLAIMED</size>");
    EXPECT_EQ(epic.progress, "<color=#FFE37C>20 / 20</color>");
    EXPECT_TRUE(ShardDisclosure().starts_with("<color=#F3E2A6>SHARDS PER PULL  2-10</color>  •  MOST OFTEN 2 (70%)\n"));
}

TEST(RouletteNumbers, FailureTextsAndWhichFailuresForgetTheRequest) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {" Not_Enough_Gems ", "Not enough gems for this spin.", false},
        {"roulette_rotation_changed",
         "A new weekly roster is now live. No currency was spent; the Orrery has been refreshed.", true},
        {"invalid_focus_hero", "Your Focus hero is no longer eligible. Choose a new Focus hero and try again.", true},
        {"timeout", "The request timed out. Tap spin again to resume.", false},
        {"something_new", "The server's own words", false},
    };
    // The message lookup ignores case and surrounding spaces, and a code it does not know falls
    // back to the server's words. Only a definite failure lets the request be forgotten: after a
    // timeout the spin may have been committed, so it has to be sent again under the same id.
    for (const auto& [code, text, definite] : cases) {
        const RouletteSpinResult answer{.errorCode = code, .errorMessage = "The server's own words"};
        EXPECT_EQ(BuildRouletteFailureMessage(&answer), text) << code;
        EXPECT_EQ(IsDefiniteRouletteRequestFailure(code), definite) << code;
    }
    EXPECT_EQ(BuildRouletteFailureMessage(nullptr), "Spin could not be verified. Tap again to retry.");
    EXPECT_FALSE(IsDefiniteRouletteRequestFailure("  "));
}

TEST_F(RouletteScreenTexts, ASpinMakesACardForEachRewardAndTheirTextsFollowTheHero) {
    using namespace RouletteManager;
    // Roster is spelled out in full because RouletteScreenTexts, also opened by a using directive,
    // has a function of that name.
    const RouletteManager::Roster roster = GetWheelHeroes(GetFallbackRotation({2026, 9, 1}));
    const HeroData* diza = HeroDatabase::GetById("Archer_01");
    const HeroData* duzoror = HeroDatabase::GetById("Paladin_01");
    SpinResult spin;
    for (int i = 0; i < 10; ++i) spin.rewards.push_back({.pullIndex = i, .hero = diza, .shardsAwarded = 2});
    // Replaces the last of the ten pulls, so the count stays at ten.
    spin.rewards[9] = {.pullIndex = 9, .hero = duzoror, .shardsAwarded = 5, .nominalShards = 5, .hitHardPity = true};
    spin.focusRewards = {{.hero = diza, .claimCount = 2, .shardsAwarded = 8}};
    spin.contractReward = ContractReward{
        .hero = HeroDatabase::GetById("Ignaris"), .claimCount = 2, .cycleNumber = 3, .shardsAwarded = 90};
    spin.preexistingExcessConvertedToEssence = 7;
    const auto entries = RouletteReveal::BuildEntries(spin, roster);
    // Ten pulls, then one card each for focus, contract and essence, in that order. Two claims or
    // two cycles still share one card.
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_TRUE(entries[10].isFocusReward);
    // The focus reward carries no segment of its own; the card finds it as the hero's zero-based
    // place in the roster.
    EXPECT_EQ(entries[10].reward.segmentIndex, 4);
    EXPECT_TRUE(entries[12].isEssenceSummary);

    const auto first = RouletteReveal::TextsFor(entries[0], 0, 13);
    EXPECT_EQ(first.title, "HERO SHARDS  <size=58%><color=#D6CDEA>1 / 13</color></size>");
    EXPECT_NE(first.badge.find("PRECISION SHOT"), std::string::npos);
    EXPECT_EQ(first.tap, "tap for next reward");
    const auto pity = RouletteReveal::TextsFor(entries[9], 9, 13);
    EXPECT_EQ(pity.badge, "<color=#FFE37C>LEGENDARY PITY SHARD DROP</color>");
    EXPECT_NE(pity.shards.find("PITY"), std::string::npos);
    // Only the last cycle and the claim count are set, so the first is worked out: 3 - 2 + 1 = 2.
    EXPECT_NE(RouletteReveal::TextsFor(entries[11], 11, 13).badge.find("CYCLES 2–3 COMPLETE"), std::string::npos);
    EXPECT_EQ(RouletteReveal::TextsFor(entries[12], 12, 13).tap, "tap to continue");
    // Of 5 shards offered, 2 are kept and 3 converted. The no-break space before 1:1 keeps the
    // rate on the same line as its verb.
    EXPECT_TRUE(
        RouletteReveal::BuildOrrerySplitRewardText("SHARD REWARD", 2, 3, 5)
            .starts_with("<size=80%><color=#FFE37C>SHARD REWARD • EXCESS CONVERTS\u00A01:1 • 5 OFFERED</color>"));
    EXPECT_FLOAT_EQ(RouletteReveal::RevealDuration(Rarity::Legendary, false), 2.72f);
    EXPECT_EQ(RouletteReveal::RewardThemeFor(HeroDatabase::GetById("Support_01")).bannerText, "HEALING AURA");
    // Every hero a roster can hold has a banner of its own.
    for (const char* id :
         {"Warrior_01", "Support_01", "Garrik", "Aeryn", "Archer_01", "Divov", "Ruvo", "Seraphine", "Paladin_01",
          "Morgrim", "Skarn", "Kragg", "Torvald", "Runa", "Ruvavir", "Corvin", "Zure", "Ignaris"})
        EXPECT_NE(RouletteReveal::RewardThemeFor(HeroDatabase::GetById(id)).bannerText, "HERO REWARD") << id;
}

TEST_F(RouletteScreenTexts, EveryHeroTheRosterCanHoldHasItsFigurePortraitAndShards) {
    std::vector<const HeroData*> heroes;
    // Catalogue 1 has four rotations and catalogue 2 has two, so the second one's weeks wrap round
    // and repeat. Heroes recur between rosters as well, and each is collected once.
    for (int catalogue : {1, 2})
        for (int week = 0; week < 4; ++week)
            for (const HeroData* hero : RouletteManager::GetWheelHeroes(RouletteManager::RotationMetadata{
                     .rotationCatalogVersion = catalogue,
                     .rotationId = fmt::format("orrery_rotation_{:02}", week % (catalogue == 1 ? 4 : 2) + 1),
                     .cycleIndex = week % (catalogue == 1 ? 4 : 2)}))
                if (!Contains(heroes, hero)) heroes.push_back(hero);
    heroes.push_back(RouletteManager::ResolveContractHero());
    // 17 roster heroes and the contract's hero. The count has to change with the rosters.
    ASSERT_EQ(heroes.size(), 18u);
    for (const HeroData* hero : heroes) {
        // The contract hero is looked up and may be null, so this stops the test before the
        // pointer is used.
        ASSERT_TRUE(hero);
        EXPECT_TRUE(Assets::Has(hero->portrait)) << hero->heroName;
        EXPECT_TRUE(Assets::Has("portrait/" + hero->heroName)) << hero->heroName;
        EXPECT_TRUE(HeroData::GetUnlockShardsCost(hero->rarity) > 0) << hero->heroName;
    }
}

}  // namespace
}  // namespace qv
