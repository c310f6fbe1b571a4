// Which part of the screen the interface may use, and the components that keep a rectangle inside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

namespace SafeAreaPolicy {

// Switched off: the interface uses the whole screen, notches and rounded corners included.
inline constexpr bool Enabled = false;
// In screen pixels.
Rect EffectiveSafeArea();

}  // namespace SafeAreaPolicy

// The screen that a layout was last fitted to, its size and safe area in pixels, so that the layout fits itself again
// only when either changes.
class FittedScreen {
public:
    // True before the first fitting, and whenever the screen is not the one last fitted to.
    bool Differs(Rect safeArea, Vec2 size) const { return !_fitted || safeArea != _safeArea || size != _size; }
    // Remembers the screen as fitted to, and says whether it differed.
    bool Refit(Rect safeArea, Vec2 size) {
        const bool differed = Differs(safeArea, size);
        _fitted = true;
        _safeArea = safeArea;
        _size = size;
        return differed;
    }

private:
    bool _fitted = false;
    Rect _safeArea;
    Vec2 _size;
};

// Fits its node to the safe rectangle, and again whenever the screen changes.
class SafeArea : public Component {
public:
    bool leftOnly = false;
    Vec2 extraPaddingLeftRight;
    QV_RECORD(leftOnly, extraPaddingLeftRight)

    void Apply();

private:
    void OnEnable() override { Apply(); }
    void Update() override;

    FittedScreen _fitted;
};

// The same with no options.
class SafeAreaFitter : public SafeArea {};

// Switches itself off when created, so it changes no layout. Its tests tell which nodes must cover the whole screen.
class SafeAreaAutoApply : public Component {
public:
    bool verbose = false;
    std::vector<std::string> backgroundNamePatterns{"background", "backdrop", "skybox"};
    QV_RECORD(verbose, backgroundNamePatterns)

    static bool IsFullBleedOverlayName(std::string_view name);
    bool IsBackgroundName(std::string_view name) const;

private:
    void OnCreate() override { SetEnabled(false); }
};

}  // namespace qv
