/*
 * Builds a card's widgets from code and keeps the card in one of two modes. Setup stores the owned
 * hero and clears the locked one, and SetupLocked does the reverse, so _hero also tells whether a
 * tap may open the detail panel. Both go through BuildFace, which throws away the old children, so
 * a card can be set up again for another hero. The lock overlay then adds the shard count and,
 * once there are enough shards, the button that reports to the owner's callback.
 */
#include "heroes/collection/hero_card.h"

#include <utility>

#include "base/log.h"
#include "base/strings.h"
#include "engine/scene_file/component_type.h"
#include "heroes/hero_detail_panel.h"
#include "heroes/hero_tiles.h"
#include "ui/common/element_badge.h"
#include "ui/common/fit_scaler.h"
#include "ui/common/hero_thumbnail.h"

namespace qv {
namespace {

constexpr float FRAME_SIZE = 240;
constexpr float FRAME_TOP_OFFSET = 6;
constexpr const char* kActivating = "ACTIVATING...";

}  // namespace

QV_COMPONENT(HeroCard);

void HeroCard::Setup(const OwnedHero& hero) {
    if (!hero.data) return;
    _hero = hero;
    _lockedHeroData = nullptr;
    // The badge hangs on the frame that BuildFace has just made, so it has to be added after the
    // face.
    BuildFace(*hero.data, hero.stars)["FrameRoot"]
        .Add("LevelBadge")
        .TopRight({52, 40}, {-18, -18})
        .Sliced("ui/chip")
        .Label(std::to_string(hero.level), {.size = 24, .bold = true, .color = {1, 0.86f, 0.25f, 1}, .wrap = false});
}

void HeroCard::SetupLocked(const HeroData* hero, int currentShards, int requiredShards, ActivateCallback onActivate) {
    if (!hero) return;
    _hero.reset();
    _lockedHeroData = hero;
    _lockedActivateCallback = std::move(onActivate);
    const Widget face = BuildFace(*hero, 0);
    face["HeroName"].Tint({0.7f, 0.7f, 0.75f, 1});
    face["FrameRoot/Portrait"].Tint({0.36f, 0.36f, 0.4f, 1});
    face["FrameRoot/BorderDeco"].Tint({0.7f, 0.7f, 0.7f, 1});
    BuildLockOverlay(face, currentShards, requiredShards);
}

Widget HeroCard::BuildFace(const HeroData& hero, int stars) {
    constexpr Vec2 kSize{CARD_WIDTH, CARD_HEIGHT};
    GetNode().DestroyChildren();
    // The button went with the children, so its handle is dropped too; an owned card then ignores
    // SetActivationRequestState.
    _lockActivateBtn = {};
    const Widget face = Widget(this).Size(kSize).CatchTaps().Add("Face").Centered(kSize);
    face.With<FitScaler>().designSize = kSize;

    // Measured from the top of the 360 high card, the frame takes 6 to 246, the name 252 to 286
    // and the stars 290 to 310.
    const Widget frame = face.Add("FrameRoot").Top({FRAME_SIZE, FRAME_SIZE}, {0, -FRAME_TOP_OFFSET});
    frame.Add("Bg").Stretch(4).Sliced(HeroTiles::RaritySprite("ui/slot_", hero.rarity));
    frame.Add("Portrait").Stretch(18).Icon(HeroThumbnail(hero));
    frame.Add("BorderDeco").Stretch().Sliced(HeroTiles::RaritySprite("ui/card_frame_", hero.rarity));
    ElementBadge::AttachCorner(frame, hero.element, ElementBadge::SizeDetail, true);

    face.Add("HeroName")
        .Top({270, 34}, {0, -252})
        .Text(hero.heroName, {.size = 26, .bold = true, .wrap = false, .overflow = TextOverflow::Ellipsis});
    const Widget row = face.Add("Stars").Top({140, 20}, {0, -290}).Row({.spacing = 2});
    for (int i = 0; i < HeroData::MAX_STARS; ++i)
        row.Add("Star").Size({20, 20}).Icon(i < stars ? "icon/star" : "icon/star_empty");
    return face;
}

void HeroCard::BuildLockOverlay(const Widget& face, int shards, int required) {
    const Widget bar = face.Add("LockOverlay").AlongBottom(38, 6, 20).Sliced("ui/chip");
    bar.Add("ShardIcon").Left({28, 28}, {10, 0}).Icon("icon/hero_shard");
    bar.Add("Shards")
        .Stretch({42, 0, 0, 0})
        .Text(fmt::format("{} / {}", shards, required),
              {.size = 19, .bold = true, .color = {1, 0.88f, 0.45f, 1}, .align = Align::Left});
    // With 30 of 50 shards the bar shows just the count; from 50 of 50 on it also gets the button.
    if (shards < required) return;
    _lockActivateBtn = bar.Add("ActivateButton")
                           .Right({124, 38})
                           .Button("ui/button_green", this, &HeroCard::OnActivateClicked)
                           .Label("ACTIVATE", {.size = 16, .bold = true, .minSize = 10, .wrap = false}, {8, 0});
}

void HeroCard::SetActivationRequestState(const HeroData* target, bool inFlight, const std::string& pendingLabel) {
    if (!_lockActivateBtn) return;
    // The target is compared by pointer, so the caller must pass the same HeroData object that
    // SetupLocked received.
    const bool pending = inFlight && target == _lockedHeroData;
    _lockActivateBtn.Interactable(!inFlight).SetText(!pending                ? "ACTIVATE"
                                                     : IsBlank(pendingLabel) ? kActivating
                                                                             : pendingLabel);
}

void HeroCard::OnActivateClicked() {
    if (!_lockedActivateCallback) return;
    // The button is disabled before the callback runs, so a second tap cannot start another
    // request, and a callback that finishes at once can still set the final state.
    SetActivationRequestState(_lockedHeroData, true, kActivating);
    _lockedActivateCallback(_lockedHeroData);
}

void HeroCard::OnPointerDown(const PointerEvent& event) { _pointerDownPosition = event.position; }

void HeroCard::OnPointerUp(const PointerEvent& event) {
    // Taking the position also clears it, so a release without its own press does nothing.
    const std::optional<Vec2> pressedAt = std::exchange(_pointerDownPosition, std::nullopt);
    // A locked card has no _hero and stops here. The threshold itself already counts as a drag: a
    // move of 9 by 12 is 15 long and opens nothing.
    if (!pressedAt || !_hero || (event.position - *pressedAt).Length() >= CLICK_DRAG_THRESHOLD) return;
    if (HeroDetailPanel* panel = HeroDetailPanel::Instance()) panel->Show(*_hero);
}

}  // namespace qv
