// The store pack details: what each pack discloses and how it is laid out, read without a window; then the popup on
// the real shop, opened by taps, replaced, confirmed once and dismissed.
#include "shop/store_pack_details_popup.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "offers/shop_item_data.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/store_pack_disclosure.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using namespace StorePackDisclosure;
using Popup = StorePackDetailsPopup;

// Throws with the id in its message, so a pack missing from the catalogue is named in the failure.
// The reference is to the catalogue's own item, so tests that alter a pack copy it first.
const ShopItemData& Pack(std::string_view id) {
    const ShopItemData* item = ShopCatalogue::FindItem(id);
    if (!item) throw std::runtime_error("no pack " + std::string(id));
    return *item;
}

// Turns entries into comparable words: a standard entry gives its own key, such as Gems, and the
// other kinds give the name of the kind, such as PlayerLevelFloor.
std::vector<std::string> Keys(const std::vector<RewardEntry>& entries) {
    std::vector<std::string> keys;
    for (const RewardEntry& entry : entries)
        keys.push_back(entry.kind == RewardEntryKind::Standard ? entry.key : std::string(ToString(entry.kind)));
    return keys;
}

TEST(StorePackDisclosureTest, EachKindOfPackListsItsRewardsInItsOwnOrder) {
    // A progression pack lists its floors and bonuses, never its ordinary reward fields.
    ShopItemData faction = Pack("pack_faction_humans");
    // Ordinary gold set on a progression pack must not add an entry; the Gold in the list below is
    // the pack's bonus.
    faction.rewardGold = 999;
    EXPECT_EQ(Keys(BuildRewardEntries(&faction)),
              (std::vector<std::string>{"HeroProgressionFloor", "HeroProgressionFloor", "HeroProgressionFloor",
                                        "PlayerLevelFloor", "MaxEnergyFloor", "SkippedLevelRewards", "Gems", "Gold"}));
    // Index 6 follows three hero floors (0 to 2), the player level (3), the energy (4) and the
    // skipped rewards (5), and its amount comes from the progression bonus, not from rewardGems.
    EXPECT_EQ(BuildRewardEntries(&faction)[6].amount, faction.progressionBonusGems);

    ShopItemData energy = Pack("pack_energy_600");
    // The energy pack leads with its energy, while the ordinary pack below puts gold before it.
    energy.rewardGems = 5;
    EXPECT_EQ(Keys(BuildRewardEntries(&energy)), (std::vector<std::string>{"Energy", "Gems"}));

    ShopItemData other{.itemId = "x", .category = ShopCategory::Packs, .rewardGold = 10, .rewardGems = 0};
    other.rewardEnergy = 5;
    other.rewardHeroShardName = "Diza";
    other.rewardHeroShardAmount = 30;
    other.rewardItemKey = "IronOre";
    other.rewardItemAmount = 0;  // left out
    // Only the ingot survives: a blank key is dropped even with an amount of 3, and so is a
    // negative amount.
    other.additionalItemRewards = {{"SteelIngot", 4}, {" ", 3}, {"Mythril", -1}};
    other.chestItemKey = "Golden Chest";
    EXPECT_EQ(Keys(BuildRewardEntries(&other)),
              (std::vector<std::string>{"Gold", "Energy", "HeroShard:Diza", "SteelIngot", "Golden Chest"}));
    // A null item gives an empty list, so callers need no check of their own.
    EXPECT_TRUE(BuildRewardEntries(nullptr).empty());
}

TEST(StorePackDisclosureTest, TheNumberOfRewardsChoosesThePanelAndTheGrid) {
    struct Case {
        int entries;
        bool progression;
        float width, height, banner;
        bool dense;
        int columns;
        float gridHeight;
    };
    // The cases stand on both sides of the steps. Ordinary packs change panel between 3 and 4
    // entries and again between 6 and 7; progression packs go to a second row at 6, yet keep the
    // panel of 5. A two-row height is twice the one-row height plus 12: 2 x 196 + 12 = 404 and 2 x
    // 220 + 12 = 452.
    const Case cases[] = {
        {0, false, 1100, 680, 840, false, 3, 190},  {3, false, 1100, 680, 840, false, 3, 190},
        {4, false, 1280, 720, 1020, false, 4, 196}, {6, false, 1280, 720, 1020, false, 6, 196},
        {7, false, 1280, 760, 1020, true, 4, 404},  {10, false, 1280, 760, 1020, true, 5, 404},
        {5, true, 1220, 720, 920, false, 5, 220},   {6, true, 1220, 720, 920, false, 4, 452},
        {8, true, 1280, 760, 1020, true, 4, 452},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << (c.progression ? " progression" : ""));
        const PanelLayout panel = PanelLayoutFor(c.entries, c.progression);
        EXPECT_EQ(panel.width, c.width);
        EXPECT_EQ(panel.height, c.height);
        EXPECT_EQ(panel.bannerWidth, c.banner);
        EXPECT_EQ(panel.dense, c.dense);
        const RewardGridLayout grid = GridLayoutFor(c.entries, c.progression);
        EXPECT_EQ(grid.columns, c.columns);
        // The height depends on the count as well as the columns: 7 entries in 4 columns take two
        // rows, 6 entries in 6 columns take one.
        EXPECT_EQ(grid.Height(c.entries), c.gridHeight);
    }
}

TEST(StorePackDisclosureTest, ThemesAndAssurancesFollowTheProduct) {
    const std::tuple<const char*, const char*, float> cases[] = {
        {"pack_energy_600", "store.assurance.repeatable", 0.72f}, {"pack_hyperdrive", "store.assurance.hyperdrive", 1},
        {"pack_faction_elves", "store.assurance.faction", 0.36f}, {"pack_vazada", "store.assurance.vazada", 0.72f},
        {"pack_diza", "store.assurance.one_time", 0.72f},
    };
    // The accent's red alone cannot tell every theme apart, since three of these packs share 0.72;
    // the assurance key separates those three.
    for (const auto& [id, key, accentRed] : cases) {
        EXPECT_EQ(AssuranceKey(&Pack(id)), key) << id;
        EXPECT_FLOAT_EQ(ThemeFor(&Pack(id)).accent.r, accentRed) << id;
    }
    // A faction pack keeps its own words even when it leaves the campaign alone.
    ShopItemData faction = Pack("pack_faction_dwarves");
    // Set on a copy. The faction has to be considered before this flag, or the pack would lose its
    // own assurance.
    faction.progressionDoesNotClearCampaign = true;
    EXPECT_EQ(AssuranceKey(&faction), "store.assurance.faction");
    // Without an item both lookups fall back to a default instead of failing: the one-time
    // assurance and a default theme.
    EXPECT_EQ(AssuranceKey(nullptr), "store.assurance.one_time");
    EXPECT_FLOAT_EQ(ThemeFor(nullptr).panel.b, 0.235f);
}

// Player level 30 is what the last test reads back on the player level reward; the claimed chest
// is the same start as in the shop's other tests.
class StorePackDetailsPopupTest : public SignedInGameTest {
protected:
    StorePackDetailsPopupTest() {
        profile->shopTutorialChestClaimed = true;
        profile->playerLevel = 30;
    }
    void OpenHeroPacks() {
        game.Load("Shop");
        game.Wait(1);
        Tap("Hero Packs");
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.5);
    }
    static std::string Title() {
        const Widget title = InPopup("TitleBand/Title");
        return title ? title->GetComponent<Text>()->GetText() : "";
    }
    // Looks the node up afresh on each call, because another pack can replace the popup's
    // contents. With no popup open it gives an empty widget, so it can be used to check absence as
    // well as presence.
    static Widget InPopup(std::string_view path) {
        return Popup::Instance() ? Widget(Popup::Instance()).Find("SafeArea/Panel/" + std::string(path)) : Widget();
    }
    TrackedEvents events;
};

TEST_F(StorePackDetailsPopupTest, APackOpensOnceIsConfirmedOnceAndHandsItselfBack) {
    OpenHeroPacks();
    // A pack's price opens its details and does not buy; the purchase starts from the BUY button
    // inside.
    Tap("US $49.99");
    ASSERT_TRUE(Popup::IsOpen());
    EXPECT_TRUE(Sees("HYPERDRIVE PACK"));
    EXPECT_TRUE(Sees("GUARANTEED PACK CONTENTS"));
    // The hero is not owned yet, so the current level reads 0 against the pack's floor of 120.
    EXPECT_TRUE(Sees("LV 0 > 120"));
    EXPECT_TRUE(Sees("MAX SQUAD"));
    Shot("store_pack_progression");
    // Five floors and bonuses fit one row of five premium cells.
    EXPECT_TRUE(InPopup("PremiumTopGlow"));
    EXPECT_TRUE(InPopup("Content/PremiumPackArtwork/ValueRibbon"));
    EXPECT_EQ(events.Last("store_pack_details_opened")["reward_count"], 5);

    // Showing the pack that is already open does nothing, so the opened event stays at one.
    Popup::Show(Widget(Popup::Instance()).Parent(), ShopCatalogue::FindItem("pack_hyperdrive"), {}, "again");
    EXPECT_EQ(events.Count("store_pack_details_opened"), 1);

    Tap("BUY  •  US $49.99");
    EXPECT_FALSE(Popup::IsOpen());
    EXPECT_EQ(events.Count("store_pack_buy_cta_clicked"), 1);
    EXPECT_EQ(events.Last("purchase_confirmation_accepted")["confirmation_surface"], "store_pack_details");
    // Confirming closes the popup too, but it must not be counted as a dismissal.
    EXPECT_EQ(events.Count("store_pack_details_dismissed"), 0);
    EXPECT_TRUE(Sees("not available in this version of the game"));  // the shop's buy routing took it
}

TEST_F(StorePackDetailsPopupTest, AnotherPackReplacesTheOpenOneAndADismissalIsTracked) {
    OpenHeroPacks();
    Tap("US $9.99");
    EXPECT_EQ(Title(), "SERAPHINE PACK");
    EXPECT_TRUE(Sees("GUARANTEED  •  ONE-TIME"));
    // A different pack takes over the open popup, unlike a repeat of the same one, and the
    // replaced pack is not reported as dismissed.
    Popup::Show(Widget(Popup::Instance()).Parent(), ShopCatalogue::FindItem("pack_diza"), {}, "hero_packs_tab");
    EXPECT_EQ(Title(), "DIZA PACK");
    EXPECT_EQ(events.Count("store_pack_details_dismissed"), 0);
    Shot("store_pack_standard");
    Tap("CANCEL");
    EXPECT_FALSE(Popup::IsOpen());
    // The event carries the pack on show when CANCEL was tapped, not the one first opened.
    EXPECT_EQ(events.Last("store_pack_details_dismissed")["offer_id"], "pack_diza");

    // It wears the game's frame, whose round close dismisses it as CANCEL does.
    Tap("US $4.99");
    ASSERT_TRUE(Popup::IsOpen());
    EXPECT_EQ(Title(), "DIZA PACK");
    // The @ picks a node by its path instead of by the text on it.
    Tap("@SafeArea/Panel/Close");
    EXPECT_FALSE(Popup::IsOpen());
    EXPECT_EQ(events.Count("store_pack_details_dismissed"), 2);
}

TEST_F(StorePackDetailsPopupTest, ManyRewardsScrollAboveAFixedFooterAndStarsShowTheCurrentValue) {
    // Morgrim at three stars meets the undead pack's floor of four: "3>" and four stars.
    profile->ownedHeroes.push_back({.heroId = "Morgrim", .level = 12, .stars = 3, .instanceId = "m"});
    OpenHeroPacks();
    const ShopItemData* pack = ShopCatalogue::FindItem("pack_faction_undead");
    ASSERT_TRUE(pack);
    // Shown directly on the canvas, so the test does not depend on the tab offering this pack;
    // StorePackCatalog::ShouldDisplay holds faction packs back on a fresh profile.
    Popup::Show(Scenes::Find("Canvas"), pack, {}, "hero_packs_tab");
    game.Wait(0.5);
    // With this many rewards the scroll area takes the place of the plain Content node, so exactly
    // one of the two exists.
    ASSERT_TRUE(InPopup("DisclosureScroll"));
    EXPECT_FALSE(InPopup("Content"));
    EXPECT_TRUE(Sees("3>"));
    EXPECT_TRUE(Sees("LV 12 > 60"));
    // The player is at 30 already, so both sides read 30: a floor lifts a lower level and leaves
    // one that has reached it, as against Morgrim's 12 > 60.
    EXPECT_TRUE(Sees("LV 30 > 30"));
    EXPECT_TRUE(Sees("INCLUDED"));
    EXPECT_TRUE(Sees("BUY  •  US $19.99"));
    Shot("store_pack_dense");
}

}  // namespace
}  // namespace qv::test
