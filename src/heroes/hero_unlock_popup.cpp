/*
 * Shows the new-hero popup over a given parent and closes it once. Show refuses missing arguments,
 * raises a popup that is already open, and otherwise creates the component, joins it to the
 * overlay and back-key handling, and has Build lay out the panel. The backdrop, the close button,
 * the back key and VIEW HEROES end in Finish, which clears the shared openPopup, destroys the node
 * and calls the caller's action.
 */
#include "heroes/hero_unlock_popup.h"

#include <utility>

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "engine/tween/tween.h"
#include "heroes/hero_tiles.h"
#include "heroes/rarity_aura.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

Ref<HeroUnlockPopup> openPopup;

void BuildPortrait(const Widget& panel, const HeroData& hero, Color color) {
    const Widget frame =
        panel.Add("PortraitPanel").Top({400, 420}, {0, -150}).Sliced(HeroTiles::RaritySprite("ui/slot_", hero.rarity));
    frame.Add("Glow").Centered({380, 380}).Image("ui/glow", color.WithAlpha(0.55f));
    frame.Add("Border").Stretch(-6).Sliced(HeroTiles::RaritySprite("ui/card_frame_", hero.rarity));
    // The detail-screen offset is cut to 22% here, so 100 becomes 22, and the scale is held to
    // 0.85 to 1.2.
    frame.Add("Portrait")
        .Centered({390, 390}, hero.detailScreenPortraitOffset * 0.22f)
        .Scale(Clamp(hero.detailScreenPortraitScale, 0.85f, 1.2f))
        .Icon(hero.portrait);
}

}  // namespace

bool HeroUnlockPopup::IsOpen() { return static_cast<bool>(openPopup); }

void HeroUnlockPopup::Show(const Widget& parent, const HeroData* hero, Action onFinished) {
    if (!parent || !hero) return;
    // The second call's hero and onFinished are dropped; the open popup keeps its own.
    if (openPopup) return openPopup->GetNode().SetAsLastSibling();
    HeroUnlockPopup& popup = parent.Add("HeroUnlockPopup").Stretch().With<HeroUnlockPopup>();
    openPopup = &popup;
    // The predicate turns false as soon as Finish sets _finishing, so from then on the registry
    // gets false for this popup.
    OverlayRegistry::Join(&popup, OverlayKind::HeroUnlockPopup, [&popup] { return !popup._finishing; });
    BackKey::Join(&popup, [&popup] { popup.Close(); });
    popup._onFinished = std::move(onFinished);
    popup.Build(*hero);
    AudioManager::PlayLevelUp();
}

void HeroUnlockPopup::Build(const HeroData& hero) {
    const Color color = HeroTiles::RarityColor(hero.rarity);
    const Widget root(this);
    root.Add("Backdrop").Stretch().Image({0, 0, 0, 0.82f}).TapArea(this, &HeroUnlockPopup::Close);
    const Widget panel = PopupFrame::Dress(root.Add("Panel").Centered({760, 900}, {0, -10}));
    panel.Add("RarityFX").Stretch(14).Clip().With<RarityAura>().Build(hero.rarity);

    panel.Add("Ribbon")
        .Top({700, 124}, {0, 52})
        .Sliced("ui/ribbon_yellow")
        .Add("Title")
        .Stretch({90, 4, 90, 24})
        .Text("HERO UNLOCKED!", {.size = 44,
                                 .color = {0.28f, 0.16f, 0.05f, 1},
                                 .font = "font/display_black",
                                 .minSize = 30,
                                 .wrap = false});
    panel.Add("RarityPlate").Top({380, 52}, {0, -82}).Sliced("ui/chip");
    panel.Add("Rarity")
        .Top({640, 40}, {0, -88})
        .Text(ToUpper(ToString(hero.rarity)) + " HERO", {.size = 30, .bold = true, .color = color, .spacing = 6});
    BuildPortrait(panel, hero, color);
    panel.Add("HeroName")
        .Bottom({640, 70}, {0, 236})
        .Text(hero.heroName, {.size = 56, .bold = true, .font = "font/display"});
    panel.Add("Body")
        .Bottom({650, 50}, {0, 184})
        .Text("You can now find this hero under Heroes.", {.size = 28, .color = {0.94f, 0.90f, 1, 1}});
    panel.Add("ViewHeroesButton")
        .Bottom({500, 108}, {0, 58})
        .Button("ui/button_green", this, &HeroUnlockPopup::OpenHeroes)
        .Label("VIEW HEROES", {.size = 38, .bold = true});
    PopupFrame::CloseButton(panel, [this] { Close(); }, 84, 4);
    Tween::Scale(panel.Scale(0.85f), 1, 0.3f).Eased(Ease::OutBack).Unscaled();
}

void HeroUnlockPopup::Finish(bool openHeroes) {
    // A second tap or back key after the first close returns here, so onFinished runs at most
    // once.
    if (std::exchange(_finishing, true)) return;
    // Cleared before onFinished runs, so that action can call Show for the next hero; otherwise
    // Show would take the early return for an open popup.
    openPopup = nullptr;
    GetNode().Destroy();
    if (_onFinished) _onFinished();
    // Comes after onFinished, so the caller's action has run before the scene change is asked for.
    if (openHeroes) SceneLoader::GoToHeroCollection();
}

}  // namespace qv
