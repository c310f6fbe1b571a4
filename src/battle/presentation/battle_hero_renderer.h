// Animates the battle's figures and draws each alone into a texture of its own, which a unit view then shows, tints and
// fades as one picture. The textures are cells of one atlas, so that the figures that changed are painted in one pass.
// The texture is the key to its figure; calls with an unknown one do nothing.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/target_atlas.h"
#include "engine/render/texture.h"
#include "engine/scene/singleton.h"

namespace qv {

class Rig;

class BattleHeroRenderer : public Singleton<BattleHeroRenderer> {
public:
    static constexpr int RT_WIDTH = 256;
    static constexpr int RT_HEIGHT = 384;
    static constexpr float RT_ASPECT = 2.0f / 3;
    static constexpr int HIGH_DPI_MIN_SCREEN_HEIGHT = 1200;
    // Steps a second of a figure at rest, whose slow breathing needs no more; its other animations move every frame.
    static constexpr float RESTING_POSE_RATE = 30;
    // A figure at rest shows a new pose only once some part has moved this many of its texture's pixels, so that the
    // slow stretches of its breathing repaint it less often.
    static constexpr float RESTING_VISIBLE_STEP = 0.5f;
    // The atlas is as wide as this many heroes' textures.
    static constexpr int ATLAS_HEROES_ACROSS = 4;

    // The scene's renderer, made on first use.
    static BattleHeroRenderer& Get() { return EnsureInstance("BattleHeroRenderer"); }

    static int ResolveHeroRenderMultiplier(int screenHeight);
    static int ResolveEnemyRenderMultiplier(int screenHeight, bool isBoss);

    // No texture for a figure that does not exist.
    Texture RegisterHero(const std::string& figure);
    Texture RegisterEnemy(const std::string& figure, bool isBoss);
    // A figure that comes soon, as one of the next wave's: its pictures are read ahead of the frame that first shows
    // it, as its texture will draw them.
    static void ReadHeroAhead(const std::string& figure);
    static void ReadEnemyAhead(const std::string& figure, bool isBoss);
    void UnregisterHero(const Texture& texture);
    // The texture keeps its last picture.
    void SuspendRendering(const Texture& texture);

    // Both as fractions of the texture: the figure at rest, and the point that it stands on.
    Rect GetCharacterUvRect(const Texture& texture) const;
    // In whole texels of the texture, the parts that the figure's pose paints in this frame, none overlapping another;
    // the rest is clear. They keep until the pose changes. None for an unknown texture.
    std::span<const Rect> GetPaintedParts(const Texture& texture) const;
    Vec2 GetGroundUv(const Texture& texture) const;
    const Rig* GetHeroInstance(const Texture& texture) const;

    // A hero slashes unless the override names another pose; a monster has its own attacks.
    void PlayAttack(const Texture& texture, const std::string& animationOverride, float speed = 1);
    // A flinch, which never interrupts an attack.
    void PlayHit(const Texture& texture);
    void PlayDeath(const Texture& texture);

private:
    struct Slot;

    void OnCreate() override;
    void Update() override;
    Texture Register(Slot slot, int multiplier);
    Slot* Find(const Texture& texture) const;

    std::vector<std::shared_ptr<Slot>> _slots;
    std::optional<TargetAtlas> _atlas;  // made with the first figure, for the screen's size then
};

}  // namespace qv
