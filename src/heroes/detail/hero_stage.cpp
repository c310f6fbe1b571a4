#include "heroes/detail/hero_stage.h"

#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_data.h"
#include "engine/particles/particle_emitter.h"
#include "engine/rig/rig.h"
#include "engine/tween/tween.h"
#include "heroes/detail/hero_pedestal_layout.h"
#include "heroes/hero_tiles.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr float kUnitsPerWorldUnit = 165;

// Draws a rig with its feet on the node's pivot, one unit of the node to a world unit.
class FigureGraphic : public Graphic {
public:
    std::optional<Rig> rig;

    void Draw(const DrawContext& context) const override {
        if (rig) rig->Draw(context.list, context.transform, context.tint * GetColor());
    }

private:
    void Update() override {
        if (rig) rig->Advance(Time::Delta());
    }
};

float ScaleOf(const HeroData& hero) { return hero.detailScreenPortraitScale > 0 ? hero.detailScreenPortraitScale : 1; }

}  // namespace

QV_COMPONENT(HeroStage);

void HeroStage::Present(const HeroData& hero) {
    if (_hero == &hero) return;
    _hero = &hero;
    const Color color = HeroTiles::RarityColor(hero.rarity);
    for (const Widget& light : _lights) light.Tint(color.WithAlpha(light.With<Image>().Alpha()));
    _banner.Sliced(HeroTiles::RarityBanner(hero.rarity));
    _rarityText.SetText(ToUpper(ToString(hero.rarity))).Tint(color);

    KeepMessagesOffTheRunes();
    FigureGraphic& figure = _figure.With<FigureGraphic>();
    figure.rig = Rig::Load(hero.battlePrefab);
    _portraitImage.Active(!figure.rig);
    if (!figure.rig) return PlacePortrait(hero);

    KeepMessagesOffTheFigure(*figure.rig);
    const float scale = kUnitsPerWorldUnit * ScaleOf(hero);
    Tween::KillOn(_figure);
    _figure
        .Place({0.5f, HeroPedestalLayout::PedestalContactNormalizedY}, {4, 4}, {hero.detailScreenPortraitOffset.x, 0},
               {0.5f, 0})
        .Scale(scale * 0.9f);
    Tween::Scale(_figure, scale, 0.25f).Eased(Ease::OutBack);
}

// A message keeps off the hero that the page is about, as it does off a text: the figure where it stands in its pose,
// or the portrait; and off the plate of its rarity over its head, whose edge it would otherwise cut across where the
// two leave it no room between them.
void HeroStage::KeepMessagesOffTheFigure(const Rig& rig) {
    if (const Widget plate = Widget(this).Find("RarityPlate")) plate.With<ToastKeepOut>();
    Widget body = _figure.Find("Body");
    if (!body) {
        body = _figure.Add("Body");
        body.With<ToastKeepOut>();
    }
    const Rect bounds = rig.Bounds();
    body.Place({0.5f, 0}, bounds.Size(), bounds.Center());
}

// A message keeps off the circle of runes behind the hero too, which it would otherwise cut across between the plate
// and a hero's head. The circle turns, so the place kept clear is its own square, unturned.
void HeroStage::KeepMessagesOffTheRunes() {
    const Widget stage(this);
    const Widget runes = stage.Find("Runes");
    if (!runes || stage.Find("RunesRoom")) return;
    stage.Add("RunesRoom").PlaceLike(runes).Rotation(0).With<ToastKeepOut>();
}

void HeroStage::PlacePortrait(const HeroData& hero) {
    _portraitImage.With<ToastKeepOut>();
    const Vec2 picture = _portraitImage.Icon(hero.portrait).Scale(ScaleOf(hero)).With<Image>().GetSprite().Size();
    const auto groundedY = HeroPedestalLayout::TryCalculateGroundedAnchoredY(
        _portraitImage->LocalRect(), ScaleOf(hero), GetNode().LocalRect(), _portraitImage->AnchorMin().y,
        picture.y > 0 ? picture.x / picture.y : 0, hero.detailScreenPortraitGroundAnchorY);
    _portraitImage.Position({hero.detailScreenPortraitOffset.x, groundedY.value_or(hero.detailScreenPortraitOffset.y)});
}

void HeroStage::Celebrate() {
    _sparks.With<ParticleEmitter>().Play();
    if (auto& rig = _figure.With<FigureGraphic>().rig) rig->Play("Cast");
}

}  // namespace qv
