#include "battle/scene/field/floating_texts.h"

#include <cmath>
#include <limits>

#include "base/format.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/unit_plate.h"
#include "battle/scene/battle_ui.h"
#include "engine/render/text/text_layout.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(FloatingTexts);

namespace {

constexpr Color FloatingDamageTierColors[] = {{1, 1, 0.9f}, {1, 0.85f, 0.3f}, {1, 0.6f, 0.2f}, {1, 0.25f, 0.25f}};
constexpr float FloatingDamageFontMultipliers[] = {0.95f, 1.2f, 1.75f, 2.5f};
constexpr float FloatingTextPopOvershoot[] = {1.35f, 1.55f, 1.9f, 2.5f};
constexpr Color kCriticalColor{1, 0.42f, 0.12f};
constexpr int kHeaviestTier = 3;

constexpr float kPopSeconds = 0.2f;
constexpr float kPopPeak = 0.65f;
constexpr float kRiseSeconds = 0.75f;
constexpr float kFadeFrom = 0.55f;
// By then it has all but faded.
constexpr float kReadableSeconds = 0.9f;
// Of a text's box: two numbers side by side must not read as one, and a line is taller than its figures.
constexpr Vec2 kRoomShare{1.25f, 0.85f};
// A text steps aside for others within this grid, which keeps it nearer to its own unit than to the next.
constexpr Vec2 kAsideStep{35, 30};
constexpr int kAsideSteps = 4;
// In steps: how much further a text would go than cover another wholly.
constexpr float kCoverCost = 200;
// A text starts this far over its own unit's plate, so that it rises clear of the name and the bars.
constexpr float kOverPlate = 4;
// Of the screen's height: the most that a popping text may cover, however hard the hit.
constexpr float kTallestPop = 0.15f;

bool IsHeavy(int tier) { return tier >= 2; }
float HoldSeconds(int tier) { return IsHeavy(tier) ? 0.1f : 0.05f; }
Vec2 Rise(int tier, float progress) { return {0, (IsHeavy(tier) ? 160 : 120) * Eased(Ease::OutQuad, progress)}; }

Color ElementColor(Element element) {
    switch (element) {
        case Element::Fire: return {1, 0.45f, 0.15f};
        case Element::Water: return {0.35f, 0.7f, 1};
        case Element::Earth: return {0.65f, 0.5f, 0.25f};
        case Element::Light: return {1, 0.95f, 0.75f};
        case Element::Dark: return {0.55f, 0.35f, 0.75f};
        case Element::Wind: return {0.55f, 0.8f, 0.9f};
        default: return kWhite;
    }
}

std::string ElementTag(const HitFlags& flags) {
    if (flags.effective) return "<size=40%><color=#FFE08A>WEAKNESS +25%</color></size>\n";
    if (flags.resisted) return "<size=40%><color=#7FE0CD>GUARD -15%</color></size>\n";
    if (flags.gloamBoost) return "<size=40%><color=#C6B5FF>GLOAM +10%</color></size>\n";
    if (flags.gloamGuard) return "<size=40%><color=#C6B5FF>GLOAM -5%</color></size>\n";
    return "";
}

}  // namespace

std::string FloatingTexts::ShortStatusLabel(StatusEffectType type, float magnitude) {
    const std::string percent = Percent(magnitude);
    switch (type) {
        case StatusEffectType::DefenseUp: return "DEF+" + percent;
        case StatusEffectType::AttackUp: return "ATK+" + percent;
        case StatusEffectType::SpeedUp: return "SPD+" + percent;
        case StatusEffectType::DefenseDown: return "DEF-" + percent;
        case StatusEffectType::AttackDown: return "ATK-" + percent;
        case StatusEffectType::SpeedDown: return "SPD-" + percent;
        case StatusEffectType::Taunt: return "TAUNT!";
        case StatusEffectType::HealOverTime: return "REGEN";
        case StatusEffectType::Burn: return "BURN!";
        case StatusEffectType::Stun: return "STUN!";
        default: return ToString(type);
    }
}

std::string FloatingTexts::DamageLabel(int damage, int tier, const HitFlags& flags) {
    const char* prefix = flags.critical          ? "<size=72%><color=#FFF09A>CRIT!</color></size> "
                         : tier == kHeaviestTier ? "<size=80%>HEAVY!</size> "
                                                 : "";
    return fmt::format("{}{}-{}{}", ElementTag(flags), prefix, Grouped(damage),
                       tier == 2 && !flags.critical ? "!" : "");
}

FloatingTexts::Look FloatingTexts::DamageLook(int damage, int tier, std::optional<Element> element,
                                              const HitFlags& flags) {
    const bool tagged = !ElementTag(flags).empty();
    const bool emphasized = tagged || flags.critical;
    Color color = flags.critical ? kCriticalColor : FloatingDamageTierColors[tier];
    if (element) color = Lerp(color, ElementColor(*element), flags.effective ? 0.55f : 0.4f);
    float fontFactor = FloatingDamageFontMultipliers[tier];
    if (tagged) {
        fontFactor = std::min(fontFactor, tier == kHeaviestTier ? 1.55f : 1.35f);
    } else if (flags.critical) {
        fontFactor = std::max(fontFactor, 1.55f);
    }
    return {.text = DamageLabel(damage, tier, flags),
            .color = color,
            .fontFactor = fontFactor,
            .spreadX = 25,
            .liftY = emphasized ? 112.0f : 58.0f,
            .tier = tier,
            .clampMargin = emphasized ? 275.0f : 200.0f};
}

FloatingTexts::Look FloatingTexts::HealLook(int amount) {
    return {.text = "+" + Grouped(amount), .color = {0.45f, 1, 0.5f}, .fontFactor = 1.05f, .liftY = 60};
}

FloatingTexts::Look FloatingTexts::BuffLook(const std::string& label, bool isBuff) {
    const Color color = isBuff ? Color{0.55f, 0.85f, 1} : Color{1, 0.45f, 0.45f};
    return {.text = label, .color = color, .fontFactor = 0.95f, .liftY = 80};
}

FloatingTexts::Look FloatingTexts::BurnLook(int damage) {
    return {.text = "<size=58%><color=#FFD05A>BURN</color></size>\n-" + Grouped(damage),
            .color = {1, 0.34f, 0.08f},
            .fontFactor = 1.1f,
            .spreadX = 14,
            .liftY = 82,
            .clampMargin = 220,
            .outlineColor = Color::Bytes(45, 8, 3, 245)};
}

// A blow's figures at each of its weights, a heal's, and the statuses' short labels: the texts that pop up most. The
// rare statuses that show their whole name are left to be made as they come.
std::vector<FloatingTexts::Look> FloatingTexts::FigureLooks() {
    constexpr int kEveryFigure = 1234567890;
    std::vector<Look> looks = {HealLook(kEveryFigure)};
    for (int tier = 0; tier <= kHeaviestTier; ++tier) looks.push_back(DamageLook(kEveryFigure, tier, std::nullopt, {}));
    for (const StatusEffectType type : EnumValues<StatusEffectType>()) {
        const std::string label = ShortStatusLabel(type, 0.35f);
        if (label != ToString(type)) looks.push_back(BuffLook(label, true));
    }
    return looks;
}

void FloatingTexts::OnFirstFrame() { StartRoutine(AskForFiguresWhenLaidOut()); }

// What the fight asked for and never showed goes with it.
void FloatingTexts::OnDestroy() { TextLayout::ForgetAskedGlyphs(); }

// A text larger than its field's coarse size takes a fine field, which a worker makes in 2 to 6 ms: the frame in which
// a text first pops up past that size would wait for it. So their glyphs at their pop's peak are made while the fight
// begins, a text a frame, for their outlines are drawn on the game's thread (2 to 6 ms for all of them at once); the
// coarse fields, which are made within the frame, are left to their first drawing. The text that measures them goes
// to the pool once they are asked for.
Routine FloatingTexts::AskForFiguresWhenLaidOut() {
    co_await NextFrame();
    const Widget node = GetFloatingText();
    const Text& text = node.With<Text>();
    if (_ftBaseFontSize < 0) _ftBaseFontSize = text.Style().size;
    node.Hidden();
    for (const Look& look : FigureLooks()) {
        const float ink = text.PreferredSize(look.text).y * look.fontFactor;
        const float tallest = GetNode().Size().y * kTallestPop / std::max(ink, 1.0f);
        const float peak = Clamp(tallest, 1.0f, FloatingTextPopOvershoot[look.tier]);
        text.AskForGlyphs(look.text, look.fontFactor * peak);
        co_await NextFrame();
    }
    _floatingTextPool.push_back(node);
}

void FloatingTexts::ShowFloatingDamage(const Widget& anchor, int damage, int tier, std::optional<Element> element,
                                       const HitFlags& flags) {
    Show(anchor, DamageLook(damage, tier, element, flags));
}

void FloatingTexts::ShowFloatingHeal(const Widget& anchor, int amount) {
    if (amount >= 1) Show(anchor, HealLook(amount));
}

void FloatingTexts::ShowFloatingBuff(const Widget& anchor, const std::string& label, bool isBuff) {
    Show(anchor, BuffLook(label, isBuff));
}

void FloatingTexts::ShowFloatingBurn(const Widget& anchor, int damage) { Show(anchor, BurnLook(damage)); }

Widget FloatingTexts::GetFloatingText() {
    if (_floatingTextPool.empty()) return Widget(this).AddTemplate(kTemplate);
    const Widget text = _floatingTextPool.back();
    _floatingTextPool.pop_back();
    return text.ToFront().Active(true);
}

void FloatingTexts::Show(const Widget& anchor, const Look& look) {
    const Widget node = GetFloatingText();
    Text& text = node.With<Text>();
    if (_ftBaseFontSize < 0) _ftBaseFontSize = text.Style().size;
    text.SetText(look.text);
    text.Edit().size = _ftBaseFontSize * look.fontFactor;
    text.Edit().outlineColor = look.outlineColor;
    text.SetColor(look.color);

    const Vec2 offset{Random::Range(-look.spreadX, look.spreadX), look.liftY};
    Vec2 wanted = GetNode().WorldToLocal(anchor->WorldPosition()) + offset;
    std::erase_if(_flights, [](const Flight& flight) { return Time::Now() > flight.shownAt + kReadableSeconds; });
    const Vec2 ink = text.PreferredSize(look.text);
    if (const HeroUnitView* unit = anchor->GetComponentInParent<HeroUnitView>()) {
        const float plateTop = ToLocal(unit->Plate()->WorldRect()).Top();
        wanted.y = std::max(wanted.y, plateTop + kOverPlate + ink.y * kRoomShare.y / 2);
    }
    _flights.push_back(FindRoom({wanted, ink * kRoomShare, look.tier, Time::Now()}, look.clampMargin, PlateAreas()));
    const Vec2 start = _flights.back().start;
    node->SetLocalPosition(start);
    const Origin origin{.anchor = anchor,
                        .fromAnchor = start - GetNode().WorldToLocal(anchor->WorldPosition()),
                        .clampMargin = std::max(look.clampMargin, ink.x * kRoomShare.x / 2),
                        .place = start,
                        .laidOutAt = GetNode().Size()};
    StartRoutine(JuicyFloatRoutine(node, look.tier, PopPeak(start, ink, look.tier), origin));
}

// A window resized mid-flight moves the units: the text goes with its own, and stays on screen.
Vec2 FloatingTexts::Follow(Origin& origin) const {
    if (GetNode().Size() == origin.laidOutAt) return origin.place;
    origin.laidOutAt = GetNode().Size();
    if (origin.anchor) {
        const Vec2 anchor = GetNode().WorldToLocal(origin.anchor->WorldPosition());
        origin.place = ClampFloatingTextSpawn(anchor + origin.fromAnchor, origin.clampMargin);
    }
    return origin.place;
}

// The pop's overshoot, less where it would carry the text past the screen's edge.
float FloatingTexts::PopPeak(Vec2 start, Vec2 ink, int tier) const {
    const Vec2 room = GetNode().Size() * 0.5f - Vec2{std::abs(start.x), std::abs(start.y)};
    const float fits = std::min(room.x / std::max(ink.x * 0.5f, 1.0f), room.y / std::max(ink.y * 0.5f, 1.0f));
    const float tallest = GetNode().Size().y * kTallestPop / std::max(ink.y, 1.0f);
    return Clamp(std::min(fits, tallest), 1.0f, FloatingTextPopOvershoot[tier]);
}

Rect FloatingTexts::ToLocal(Rect world) const {
    return Rect::FromMinMax(GetNode().WorldToLocal(world.Min()), GetNode().WorldToLocal(world.Max()));
}

// The names and bars of every unit on the field, and the label of whose turn it is.
std::vector<Rect> FloatingTexts::PlateAreas() const {
    std::vector<Rect> areas;
    const Node* field = GetNode().Parent();
    if (!field) return areas;
    for (const UnitPlate* plate : field->GetComponentsInChildren<UnitPlate>()) {
        areas.push_back(ToLocal(plate->GetNode().WorldRect()));
    }
    if (const BattleUI* screen = BattleUI::Instance(); screen && screen->turnLabel) {
        const Widget label = Widget(screen->turnLabel).Parent();
        if (label && label->IsActiveInHierarchy()) areas.push_back(ToLocal(label->WorldRect()));
    }
    return areas;
}

Rect FloatingTexts::Flight::AreaAt(float time) const {
    const float risingFor = time - shownAt - kPopSeconds - HoldSeconds(tier);
    return Rect::FromCenter(start + Rise(tier, Clamp01(risingFor / kRiseSeconds)), size);
}

float FloatingTexts::Flight::Covers(const Flight& earlier) const {
    float most = 0;
    for (float time = shownAt; time < earlier.shownAt + kReadableSeconds; time += 0.1f) {
        const Rect shared = AreaAt(time).Intersection(earlier.AreaAt(time));
        most = std::max(most, shared.width * shared.height);
    }
    return most / std::max(size.x * size.y, 1.0f);
}

float FloatingTexts::Flight::Covers(Rect still) const {
    float most = 0;
    for (float time = shownAt; time < shownAt + kReadableSeconds; time += 0.1f) {
        const Rect shared = AreaAt(time).Intersection(still);
        most = std::max(most, shared.width * shared.height);
    }
    return most / std::max(size.x * size.y, 1.0f);
}

Vec2 FloatingTexts::ClampFloatingTextSpawn(Vec2 place, float horizontalMargin) const {
    const Vec2 half = GetNode().Size() * 0.5f;
    return {Clamp(place.x, horizontalMargin - half.x, half.x - horizontalMargin),
            Clamp(place.y, 40 - half.y, half.y - 200)};
}

// The nearest start on screen from which it crosses no other text, or else crosses least.
FloatingTexts::Flight FloatingTexts::FindRoom(Flight wanted, float clampMargin, const std::vector<Rect>& plates) const {
    const float margin = std::max(clampMargin, wanted.size.x * 0.5f);
    Flight best = wanted;
    float leastCost = std::numeric_limits<float>::max();
    for (int row = -kAsideSteps; row <= kAsideSteps; ++row) {
        for (int column = -kAsideSteps; column <= kAsideSteps; ++column) {
            const Vec2 steps{column, row};
            Flight flight = wanted;
            flight.start = ClampFloatingTextSpawn(wanted.start + steps * kAsideStep, margin);
            float cost = steps.Length();
            for (const Flight& other : _flights) {
                if (cost < leastCost) cost += kCoverCost * flight.Covers(other);
            }
            for (const Rect& plate : plates) {
                if (cost < leastCost) cost += kCoverCost * flight.Covers(plate);
            }
            if (cost >= leastCost) continue;
            leastCost = cost;
            best = flight;
        }
    }
    return best;
}

Routine FloatingTexts::JuicyFloatRoutine(Widget text, int tier, float overshoot, Origin origin) {
    const bool shudders = tier == kHeaviestTier;
    co_await Animate(kPopSeconds, [=, this, &origin](float p) {
        text.Position(Follow(origin));
        text.Scale(p < kPopPeak ? overshoot * p / kPopPeak : Lerp(overshoot, 1, InverseLerp(kPopPeak, 1, p)));
        if (shudders && Time::Delta() > 0) text.Rotation(Random::Range(-10.0f, 10.0f));
    });
    text.Rotation(0);
    co_await Animate(HoldSeconds(tier), [=, this, &origin](float) { text.Position(Follow(origin)); });

    co_await Animate(kRiseSeconds, [=, this, &origin](float p) {
        if (Time::Delta() <= 0) return;
        Vec2 position = Follow(origin) + Rise(tier, p);
        if (shudders && p < 0.3f) position = position + Vec2{Random::Range(-7.0f, 7.0f), Random::Range(-3.0f, 3.0f)};
        text.Position(position).Group(1 - InverseLerp(kFadeFrom, 1, p));
    });
    _floatingTextPool.push_back(text.Group(1).Hidden());
}

}  // namespace qv
