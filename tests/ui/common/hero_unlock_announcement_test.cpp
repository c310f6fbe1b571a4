/*
 * Checks the stored queue of hero names waiting to be announced, from the account that owns it to
 * the presenter that consumes it. Names are joined with "|" in a preference whose key is derived
 * from the player id, so accounts sharing a device do not see each other's heroes.
 */
#include "ui/common/hero_unlock_announcement.h"

#include "base/hash.h"
#include "engine/ui/widget.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "ui/common/hero_unlock_announcement_presenter.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

class HeroUnlockAnnouncementTest : public test::SignedInGameTest {
protected:
    const std::string key = "pending_campaign_hero_unlocks_v2_sha256:" + Sha256Hex("hero-unlock-owner:player-1");
};

TEST_F(HeroUnlockAnnouncementTest, EachAccountStoresItsOwnQueueWithoutRepeats) {
    Prefs::SetString(HeroUnlockAnnouncement::LegacyOwnerlessPrefKey, "Old");
    for (const char* name : {"Ada", "Bran", "Ada", ""}) HeroUnlockAnnouncement::Queue(name);
    // Dropping unsaved changes proves that Queue has already saved; the repeated "Ada" and the
    // empty name leave "Ada|Bran".
    Prefs::DiscardUnsaved();
    EXPECT_EQ(Prefs::GetString(key), "Ada|Bran");
    EXPECT_FALSE(Prefs::HasKey(HeroUnlockAnnouncement::LegacyOwnerlessPrefKey));

    SwitchAccount("player-2");
    EXPECT_FALSE(HeroUnlockAnnouncement::HasPending());
    // The profile now names player-1 while player-2 is signed in. With no agreed owner, the name
    // is discarded.
    profile->playerId = "player-1";
    HeroUnlockAnnouncement::Queue("Cael");
    EXPECT_TRUE(test::WasLogged("Discarded ownerless unlock announcement."));
    EXPECT_FALSE(HeroUnlockAnnouncement::HasPending());
}

TEST_F(HeroUnlockAnnouncementTest, ThePresenterWaitsForOtherPopupsAndDropsOnlyUnknownNames) {
    test::InstallHeroes({test::MakeHero("Ada")});
    // Nothing may be touched while the offer is open. Afterwards the unknown name and the empty
    // entries go, leaving "Ada".
    Prefs::SetString(key, "Nobody||Ada|");
    bool offerOpen = true;
    OverlayRegistry::Join(kForever, OverlayKind::WelcomeOfferPopup, [&] { return offerOpen; });
    HeroUnlockAnnouncementPresenter::Ensure(Widget::Overlay("Canvas", 0));
    game.Wait(1);
    EXPECT_EQ(Prefs::GetString(key), "Nobody||Ada|");
    offerOpen = false;
    game.Wait(0.4);
    EXPECT_EQ(Prefs::GetString(key), "Ada");
}

}  // namespace
}  // namespace qv
