/*
 * Draws the element gems and the badge that names a boss's weakness. A small table ties each group
 * that has a gem to its sprite and to one element that stands for the group. Attach looks the
 * sprite up, adds the gem, lets gloam gems shimmer and can make the gem open the element popup.
 * BuildWeaknessBadge goes from the boss's group to the group that counters it and reuses Attach
 * for its own gem. Both animated components take their rhythm from Wave.
 */
#include "ui/common/element_badge.h"

#include <cmath>

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "engine/ui/ui.h"
#include "ui/common/element_triangle_popup.h"

namespace qv::ElementBadge {
namespace {

struct Gem {
    ElementGroup group;
    Element representative;
    const char* sprite;
};
// A group without a row here has no gem: GetGemSprite then gives an empty sprite and
// GroupToRepresentativeElement falls back to Earth.
constexpr Gem kGems[] = {
    {ElementGroup::Frost, Element::Water, "Elements/gem_frost"},
    {ElementGroup::Flame, Element::Fire, "Elements/gem_flame"},
    {ElementGroup::Storm, Element::Wind, "Elements/gem_storm"},
    {ElementGroup::Gloam, Element::Light, "Elements/gem_gloam"},
};

// Swings between 0 and 1 on unscaled time, so a changed game speed does not alter it. At kPi
// radians a second one swing takes 2 seconds.
float Wave(float radiansPerSecond) { return 0.5f + 0.5f * std::sin(radiansPerSecond * Time::UnscaledNow()); }

class GloamShimmer : public Component {
    // By the first frame the caller has given the gem its colour and scale.
    void OnFirstFrame() override {
        _image = Widget(this);
        _base = _image->GetColor();
        _baseScale = GetNode().Scale();
    }

    void LateUpdate() override {
        if (!_image) return;
        // Each frame starts from the stored base, so the changes do not add up. At the peak, green
        // is 0.964 and blue 0.88 of the base, and the scale is 1.05 times it.
        const float shimmer = Wave(2.4f);
        _image->SetColor(Lerp(_base, _base * Color{1, 0.94f, 0.80f, 1}, 0.6f * shimmer));
        GetNode().SetScale(_baseScale * (1 + 0.05f * shimmer));
    }

    Ref<Image> _image;
    Color _base;
    Vec2 _baseScale;
};

class ElementBadgePulse : public Component {
public:
    ElementBadgePulse(Ref<Outline> outline, float baseAlpha) : _outline(std::move(outline)), _baseAlpha(baseAlpha) {}

private:
    void Update() override {
        // Only the alpha is replaced, so a new outline colour set elsewhere is kept. With a base
        // of 0.95 it moves between about 0.43 and 0.95.
        if (_outline) _outline->SetColor(_outline->GetColor().WithAlpha(_baseAlpha * (0.45f + 0.55f * Wave(kPi))));
    }

    Ref<Outline> _outline;
    float _baseAlpha;
};

void OpensPopup(const Widget& widget, Element highlight) {
    widget.TapArea(widget.AsOwner(), [widget, highlight] { ElementTrianglePopup::ShowFrom(widget, highlight); });
}

}  // namespace

Sprite GetGemSprite(Element element) {
    const Gem* gem = FindBy(kGems, &Gem::group, ElementMatrix::GetGroup(element));
    return gem ? SpriteSource(gem->sprite) : Sprite();
}

Element GroupToRepresentativeElement(ElementGroup group) {
    const Gem* gem = FindBy(kGems, &Gem::group, group);
    return gem ? gem->representative : Element::Earth;
}

Widget Attach(const Widget& parent, Element element, float size, Vec2 anchoredPos, Vec2 anchor, bool tappable) {
    const Sprite sprite = GetGemSprite(element);
    // Tested before anything is added, so an element without a gem leaves no empty node behind.
    if (!sprite || !parent) return {};
    const Widget gem = parent.Add("ElementGem").Place(anchor, {size, size}, anchoredPos).Icon(sprite);
    if (ElementMatrix::GetGroup(element) == ElementGroup::Gloam) gem.With<GloamShimmer>();
    if (tappable) OpensPopup(gem, element);
    return gem;
}

Widget AttachCorner(const Widget& parent, Element element, float size, bool tappable) {
    // Half the size plus a margin of 14: a gem of 30 has its centre 29 from both edges, which
    // leaves 14 units free beside it.
    const float inset = size / 2 + 14;
    return Attach(parent, element, size, {inset, -inset}, {0, 1}, tappable);
}

Widget BuildWeaknessBadge(const Widget& parent, Element bossElement) {
    const ElementGroup counterGroup = ElementMatrix::GetCounterOf(ElementMatrix::GetGroup(bossElement));
    if (counterGroup == ElementGroup::Neutral) return {};
    const Element counter = GroupToRepresentativeElement(counterGroup);
    const Color color = ElementMatrix::GetGroupColor(counter);

    const Widget badge = parent.Add("WeaknessBadge").Sliced("ui/fill_small", {0.035f, 0.025f, 0.055f, 0.96f});
    badge.Shadow({0, 0, 0, 0.75f}, {0, -3}).Outline(color.WithAlpha(0.95f));
    // Needs the outline that the line above has just added, and pulses from the same alpha.
    badge->AddComponent<ElementBadgePulse>(Ref<Outline>(badge), 0.95f);
    // The whole badge is the tap target, so the gem inside is attached without one. The popup
    // highlights the counter, not the boss's element.
    OpensPopup(badge, counter);

    // The gem covers 10 to 52 from the left edge, and both texts start at 62.
    Attach(badge, counter, 42, {31, 0}, {0, 0.5f});
    badge.Add("Caption")
        .Anchors({0, 0.5f}, {1, 1}, {62, 4, 10, 0})
        .Text("BOSS WEAKNESS", {.size = 19, .bold = true, .color = color, .align = Align::BottomLeft, .wrap = false});
    // The bonus is the part of the multiplier above one: 1.25 reads as +25%. Rounding keeps a
    // float just under a whole number from losing a percent.
    const std::string advice = fmt::format("{} HEROES  +{}% DAMAGE", ToUpper(ElementMatrix::GetDisplayName(counter)),
                                           RoundToInt((ElementMatrix::COUNTER_DAMAGE_MULT - 1) * 100));
    badge.Add("Label")
        .Anchors({0, 0}, {1, 0.5f}, {62, -1, 10, 3})
        .Text(advice, {.size = 21, .bold = true, .align = Align::TopLeft, .minSize = 19, .wrap = false});
    return badge;
}

}  // namespace qv::ElementBadge
