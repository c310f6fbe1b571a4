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

    // The way that one text takes, from its pop until it has faded.
    struct Flight {
        Vec2 start;
        Vec2 size;
        int tier = 0;
        float shownAt = 0;

        Rect AreaAt(float time) const;
        // How much of the other it will cover while both can be read, as a share of itself.
        float Covers(const Flight& earlier) const;
        float Covers(Rect still) const;
    };

    static Look DamageLook(int damage, int tier, std::optional<Element> element, const HitFlags& flags);
    static Look HealLook(int amount);
    static Look BuffLook(const std::string& label, bool isBuff);
    static Look BurnLook(int damage);
    static std::vector<Look> FigureLooks();

    void OnFirstFrame() override;
    void OnDestroy() override;
    Routine AskForFiguresWhenLaidOut();
    void Show(const Widget& anchor, const Look& look);
    Widget GetFloatingText();
    Vec2 ClampFloatingTextSpawn(Vec2 place, float horizontalMargin) const;
    Flight FindRoom(Flight wanted, float clampMargin, const std::vector<Rect>& plates) const;
    Rect ToLocal(Rect world) const;
    std::vector<Rect> PlateAreas() const;
    float PopPeak(Vec2 start, Vec2 ink, int tier) const;
    // Where a text rises from. It keeps its place beside its anchor, and finds it again when the layout changes.
    struct Origin {
        Widget anchor;
        Vec2 fromAnchor;
        float clampMargin = 0;
        Vec2 place;
        Vec2 laidOutAt;
    };
    Vec2 Follow(Origin& origin) const;
    Routine JuicyFloatRoutine(Widget text, int tier, float overshoot, Origin origin);

    std::vector<Widget> _floatingTextPool;
    std::vector<Flight> _flights;
    float _ftBaseFontSize = -1;
};

}  // namespace qv
