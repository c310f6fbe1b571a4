// Dresses a fight for its place: a flat picture or parallax layers, with particles, light shafts and snow over them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "raid/raid_difficulty.h"

namespace qv {

class LayerCache;
class ParallaxBackground;
struct BossDefinition;
struct ChapterData;
struct RaidBossDefinition;
struct StageData;

// On the node that holds all that stands behind the units.
class BattleBackdrop : public Component {
public:
    // Its own sprite is the fallback for a place without a picture.
    Ref<Image> backgroundImage;
    Widget parallaxRoot;
    Widget lightShafts;
    Widget behindUnits;
    Widget beforeUnits;
    // Painted with the layers into their kept picture, though the light shafts and the air behind the units lie under
    // them.
    Ref<Image> topShade;
    Ref<Image> bottomShade;
    // Over the layers: the light shafts, and the bands while the layers pan under them, kept as one picture meanwhile.
    Ref<LayerCache> light;

    QV_RECORD(backgroundImage, parallaxRoot, lightShafts, behindUnits, beforeUnits, topShade, bottomShade, light)

    void ShowStage(const ChapterData* chapter, const StageData* stage, bool hard);
    void ShowArena();
    void ShowRaid(const RaidBossDefinition& raid, RaidDifficulty difficulty);
    void ShowRelicBoss(const BossDefinition& boss);
    void PanRight(float amount, float duration);
    // For a pan by `amount` to come in `inSeconds` of game time, as between two waves: the layers' own pictures for it
    // are painted in the frames just before it, one a frame and unseen, so that the pan's first frames paint none of
    // them.
    void ReadyPan(float amount, float inSeconds);
    // Asks for the bands' pictures, which a pan's end paints back into the layers' picture.
    void ReadBandsAhead() const;

private:
    struct Layers {
        std::vector<std::string> keys;
        std::vector<float> speeds;
        Color hazeColor;
        float hazeStrength = 0;
        std::vector<Vec2> offsets = {};
        bool centered = false;
    };

    void OnCreate() override;
    Routine Pan(float amount, float duration);
    Routine KeepLayersAhead(float amount, float inSeconds);
    Routine PaintPanEndAhead(float inSeconds);
    void LightStorageAhead() const;
    void LayShades(bool withLight);
    // From the layers' node up to this one.
    std::vector<Ref<LayerCache>> CachesRoundLayers() const;
    void ApplyBattleBackground(const std::string& key, Color tint);
    void ShowBossLair(const ChapterData* chapter, Color tint, const Layers& ownLayers);
    void SpawnParallaxBackground(const Layers& layers);
    void SpawnParallaxBackgroundIfNeeded(const ChapterData* chapter, const StageData* stage, Color tint);
    void SetupAtmosphereVFX(int chapterNumber, bool arena, bool ownAmbientMotion);

    Ref<ParallaxBackground> _parallax;
    bool _panning = false;
    int _parallaxSetups = 0;  // a readying ends with the layers it kept
};

}  // namespace qv
