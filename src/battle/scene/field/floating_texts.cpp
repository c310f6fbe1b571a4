#include "battle/scene/field/floating_texts.h"

#include <cmath>

#include "base/collections.h"
#include "engine/runtime/random.h"
#include "engine/runtime/time.h"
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
// By then a text has risen out of the way.
constexpr float kKeepsItsPlaceSeconds = 0.45f;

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
    const std::string percent = fmt::format("{}%", RoundToInt(magnitude * 100));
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
    return fmt::format("{}{}-{}{}", ElementTag(flags), prefix, damage, tier == 2 && !flags.critical ? "!" : "");
}

void FloatingTexts::ShowFloatingDamage(const Widget& anchor, int damage, int tier, std::optional<Element> element,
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
    Show(anchor, {.text = DamageLabel(damage, tier, flags),
                  .color = color,
                  .fontFactor = fontFactor,
                  .spreadX = 25,
                  .liftY = emphasized ? 112.0f : 58.0f,
                  .tier = tier,
                  .clampMargin = emphasized ? 275.0f : 200.0f});
}

void FloatingTexts::ShowFloatingHeal(const Widget& anchor, int amount) {
    if (amount < 1) return;
    Show(anchor, {.text = fmt::format("+{}", amount), .color = {0.45f, 1, 0.5f}, .fontFactor = 1.05f, .liftY = 60});
}

void FloatingTexts::ShowFloatingBuff(const Widget& anchor, const std::string& label, bool isBuff) {
    const Color color = isBuff ? Color{0.55f, 0.85f, 1} : Color{1, 0.45f, 0.45f};
    Show(anchor, {.text = label, .color = color, .fontFactor = 0.95f, .liftY = 80});
}

void FloatingTexts::ShowFloatingBurn(const Widget& anchor, int damage) {
    Show(anchor, {.text = fmt::format("<size=58%><color=#FFD05A>BURN</color></size>\n-{}", damage),
                  .color = {1, 0.34f, 0.08f},
                  .fontFactor = 1.1f,
                  .spreadX = 14,
                  .liftY = 82,
                  .clampMargin = 220,
                  .outlineColor = Color::Bytes(45, 8, 3, 245)});
}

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
    const Vec2 wanted = GetNode().WorldToLocal(anchor->WorldPosition()) + offset;
    node->SetLocalPosition(FindRoom(wanted, text.PreferredSize(look.text) * 0.8f, look.clampMargin));
    StartRoutine(JuicyFloatRoutine(node, look.tier));
}

// On screen, and above the texts that have only just appeared there.
Vec2 FloatingTexts::FindRoom(Vec2 wanted, Vec2 size, float clampMargin) {
    const Vec2 half = GetNode().Size() * 0.5f;
    const float margin = std::max(clampMargin, size.x * 0.65f);
    Vec2 place{Clamp(wanted.x, margin - half.x, half.x - margin), wanted.y};
    const auto area = [&] { return Rect::FromMinMax(place - size * 0.5f, place + size * 0.5f); };
    std::erase_if(_taken, [](const Taken& taken) { return taken.until < Time::Now(); });
    while (const Taken* other = FindIf(_taken, [&](const Taken& taken) { return taken.area.Overlaps(area()); })) {
        place.y = other->area.Max().y + size.y / 2 + 1;
    }
    place.y = Clamp(place.y, 40 - half.y, half.y - 200);
    _taken.push_back({area(), Time::Now() + kKeepsItsPlaceSeconds});
    return place;
}

Routine FloatingTexts::JuicyFloatRoutine(Widget text, int tier) {
    const bool heavy = tier >= 2;
    const bool shudders = tier == kHeaviestTier;
    const float overshoot = FloatingTextPopOvershoot[tier];
    co_await Animate(kPopSeconds, [=](float p) {
        text.Scale(p < kPopPeak ? overshoot * p / kPopPeak : Lerp(overshoot, 1, InverseLerp(kPopPeak, 1, p)));
        if (shudders && Time::Delta() > 0) text.Rotation(Random::Range(-10.0f, 10.0f));
    });
    text.Rotation(0);
    co_await Seconds(heavy ? 0.1f : 0.05f);

    const Vec2 start = text->Position();
    co_await Animate(kRiseSeconds, [=](float p) {
        if (Time::Delta() <= 0) return;
        Vec2 position = start + Vec2{0, (heavy ? 160 : 120) * Eased(Ease::OutQuad, p)};
        if (shudders && p < 0.3f) position = position + Vec2{Random::Range(-7.0f, 7.0f), Random::Range(-3.0f, 3.0f)};
        text.Position(position).Group(1 - InverseLerp(kFadeFrom, 1, p));
    });
    _floatingTextPool.push_back(text.Group(1).Hidden());
}

}  // namespace qv
