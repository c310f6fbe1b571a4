// The numbers and labels that pop up over the units. They are children of this node, and come from a pool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "engine/scene_file/component_type.h"

namespace qv {

// How a hit landed, as far as its number tells.
struct HitFlags {
    bool effective = false;
    bool resisted = false;
    bool gloamBoost = false;
    bool gloamGuard = false;
    bool critical = false;
};

class FloatingTexts : public Component {
public:
    static constexpr const char* kTemplate = "FloatingText";

    static std::string ShortStatusLabel(StatusEffectType type, float magnitude);
    // The tier is 0 to 3.
    static std::string DamageLabel(int damage, int tier, const HitFlags& flags);

    void ShowFloatingDamage(const Widget& anchor, int damage, int tier, std::optional<Element> element,
                            const HitFlags& flags = {});
    void ShowFloatingHeal(const Widget& anchor, int amount);
    void ShowFloatingBuff(const Widget& anchor, const std::string& label, bool isBuff);
    void ShowFloatingBurn(const Widget& anchor, int damage);

private:
    struct Look {
        std::string text;
        Color color;
        float fontFactor = 1;
        float spreadX = 20;
        float liftY = 0;
        int tier = 1;
        float clampMargin = 200;
        Color outlineColor = Color::Bytes(18, 10, 26, 240);
    };

    // Where a text was put a moment ago.
    struct Taken {
        Rect area;
        float until = 0;
    };

    void Show(const Widget& anchor, const Look& look);
    Widget GetFloatingText();
    Vec2 FindRoom(Vec2 wanted, Vec2 size, float clampMargin);
    Routine JuicyFloatRoutine(Widget text, int tier);

    std::vector<Widget> _floatingTextPool;
    std::vector<Taken> _taken;
    float _ftBaseFontSize = -1;
};

}  // namespace qv
