/*
 * Loads the art of the screens that the player is likely to open next, while the main menu is
 * idle, and keeps its textures in memory. A single Warmer object walks kItems in order, one item
 * at a time, and pauses whenever another scene is active or a frame is slow. Each new texture is
 * drawn once as a tiny speck, then held until memory runs low or the boot scene loads.
 * EnsureRunning starts or resumes the work, and PauseForSceneTransition holds it back until the
 * main menu resumes it.
 */
#include "menu/main_menu_warmup_service.h"

#include "app/build_safe_loader.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/time.h"
#include "campaign/game_mode_data.h"
#include "engine/assets/assets.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/templates.h"
#include "engine/ui/widget.h"
#include "platform/device.h"
#include "tutorial/onboarding_gate.h"
#include "ui/common/reward_icons.h"

namespace qv::MainMenuWarmupService {
namespace {

constexpr int64_t kMebibyte = 1 << 20;
// An estimate for uncompressed pixels: a texture of 1024 by 1024 counts as 4 MiB, whatever its
// real format.
constexpr int64_t kBytesPerPixel = 4;
// Frames longer than this, so below 25 a second, put off the next item.
constexpr float kSlowestFrameSeconds = 0.04f;

// An asset's textures, or nothing when it is missing.
using Loaded = std::optional<std::vector<Texture>>;

Loaded Picture(const char* key) {
    const Sprite sprite = Assets::TryLoadSprite(key);
    return sprite ? Loaded({sprite.GetTexture()}) : std::nullopt;
}

Loaded ModeCard(const char* path) {
    const GameModeData* mode = BuildSafeLoader::Load<GameModeData>(path);
    // Only a missing mode asset counts as missing. A mode whose picture cannot be loaded still
    // counts as loaded, with no textures.
    return mode ? Loaded(Picture(mode->cardImage.c_str()).value_or(std::vector<Texture>())) : std::nullopt;
}

Loaded Template(const char* key) {
    std::vector<Texture> textures;
    const bool found = Templates::Inspect(key, [&](Node& root) {
        // Inactive children are included, since parts of a screen may be hidden until it is used.
        // Repeated or empty textures may go into the list; Hold drops them.
        for (const Image* image : root.GetComponentsInChildren<Image>(Inactive::Include)) {
            if (image->GetSprite()) textures.push_back(image->GetSprite().GetTexture());
        }
        for (const RawImage* image : root.GetComponentsInChildren<RawImage>(Inactive::Include)) {
            textures.push_back(image->GetTexture());
        }
    });
    return found ? Loaded(textures) : std::nullopt;
}

struct WarmupItem {
    Loaded (*load)(const char* key);
    const char* key;
    // The feature whose screen this is; a build without that screen has nothing to warm here.
    OnboardingGate::Beat feature = OnboardingGate::Beat::None;
};

// The order is the priority: once the memory budget is used up, the items further down are not
// warmed.
constexpr WarmupItem kItems[] = {
    {Template, "TopBar"},
    {Picture, QV_PACK_SPRITE("Component/Frame/CardFrame_01_Bg.png")},
    {Picture, QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderGray.png")},
    {Picture, QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderPurple.png")},
    {Picture, QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Bluegray.Png")},
    {Picture, QV_PACK_SPRITE("Component/IconMisc/Icon_Lock_m.png")},
    {Picture, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_castle.png")},
    {Picture, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_spin.png")},
    {Picture, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_sword_2.png")},
    {Picture, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_key.png")},
    {Picture, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_skull.png")},
    {ModeCard, "Assets/Data/GameModes/Mode_Campaign.asset"},
    {ModeCard, "Assets/Data/GameModes/Mode_Summon.asset"},
    {ModeCard, "Assets/Data/GameModes/Mode_PvP.asset"},
    {ModeCard, "Assets/Data/GameModes/Mode_Dungeons.asset"},
    {ModeCard, "Assets/Data/GameModes/Mode_Raids.asset"},
    {Template, "UI/RoulettePanel", OnboardingGate::Beat::Roulette},
    {Picture, "Assets/Art/Roulette/Orrery/Orrery_Background.png"},
    {Picture, "Assets/Art/UI/Modes/Mode_Summon_Wide.png"},
    {Picture, "Assets/Art/Roulette/PanelFrame.png"},
    {Picture, "Assets/Art/Roulette/OptionBg_Selected.png"},
    {Picture, "Assets/Art/Roulette/OptionBg_Normal.png"},
    {Picture, "Assets/Art/Roulette/WheelDisc.png"},
    {Picture, "Assets/Art/Roulette/WheelPointer.png"},
    {Picture, "Assets/Art/Roulette/WheelHub.png"},
    {Picture, "Assets/Art/Roulette/WinnerHighlight.png"},
    {Picture, "Assets/Art/Roulette/SegmentBackground.png"},
    {Picture, "Assets/Art/Roulette/PortraitRing.png"},
    {Picture, "Assets/Art/Roulette/PityBarFill.png"},
    {Picture, "Assets/Art/Roulette/PityBarBackground.png"},
    {Picture, "Assets/Art/Roulette/RarityDot.png"},
};

bool IsInMainMenu() { return Scenes::ActiveName() == SceneLoader::SCENE_MAINMENU; }

class Warmer : public Singleton<Warmer> {
public:
    bool paused = false;
    int heldAssets = 0;
    RoutineHandle routine;

    void ResumeInMainMenu() {
        if (!IsInMainMenu()) return;
        paused = false;
        // The handle doubles as the sign that a routine is running, so repeated calls do not start
        // a second walk through the items.
        if (!routine && HasWork()) routine = StartRoutine(WarmUp());
    }

private:
    void OnCreate() override {
        // A second instance stops here, without subscribing to anything.
        if (!ClaimInstance()) return;
        Widget(this).Canvas(-1);
        Scenes::Loaded().Subscribe(this, &Warmer::OnSceneLoaded);
        Application::LowMemory().Subscribe(this, &Warmer::HandleLowMemory);
    }

    void OnSceneLoaded() {
        // Going back to the boot scene discards the warmer with its progress; the next
        // EnsureRunning begins again at the first item.
        if (Scenes::ActiveName() == SceneLoader::SCENE_BOOT) return GetNode().Destroy();
        // Paused for every scene at first; ResumeInMainMenu lifts it only when the new scene is
        // the main menu.
        paused = true;
        ResumeInMainMenu();
    }

    void HandleLowMemory() {
        // Never cleared in this object, so nothing is warmed again until a new warmer takes its
        // place.
        _lowMemory = true;
        heldAssets = 0;
        _heldTextures.clear();
        _heldTextureBytes = 0;
        Log::Warning("[MainMenuWarmup] Released warm assets after low-memory signal.");
    }

    bool HasWork() const {
        // The budget decides whether another item may begin, not how large it may be: with 17 of
        // 18 MiB held, a 4 MiB texture is still taken.
        return !_lowMemory && _nextItem < Count(kItems) &&
               _heldTextureBytes < GetMemoryBudgetBytes(Device::Facts().memoryMb);
    }

    bool CanWarmNow() const {
        return !paused && !_lowMemory && IsInMainMenu() && Time::UnscaledDelta() <= kSlowestFrameSeconds;
    }

    Routine WarmUp() {
        co_await RealSeconds(1.25f);
        while (HasWork()) {
            while (!CanWarmNow()) co_await NextFrame();
            // The index moves on before the outcome is known, so an item that is missing or not
            // yet introduced is not tried again.
            Hold(kItems[_nextItem++]);
            // Leaves the specks in place long enough to be drawn before they are removed. The
            // textures themselves stay in _heldTextures.
            co_await RealSeconds(0.05f);
            GetNode().DestroyChildren();
        }
        Log::Info("[MainMenuWarmup] Prepared {} assets ({:.1f} MB texture budget used).", heldAssets,
                  static_cast<double>(_heldTextureBytes) / kMebibyte);
    }

    void Hold(const WarmupItem& item) {
        // Skipped without a warning, since a closed feature is no error.
        if (!OnboardingGate::CanIntroduce(item.feature)) return;
        const Loaded textures = item.load(item.key);
        if (!textures) return Log::Warning("[MainMenuWarmup] Missing asset: {}", item.key);
        ++heldAssets;
        for (const Texture& texture : *textures) {
            // A texture shared by several items is counted and drawn only the first time.
            if (!texture || !AddUnique(_heldTextures, texture)) continue;
            // The 64-bit constant comes first, so the whole product is worked out in 64 bits. A
            // texture of 512 by 256 adds 524,288 bytes, half a MiB.
            _heldTextureBytes += kBytesPerPixel * texture.Width() * texture.Height();
            // A texture is decoded and uploaded at its first draw, so it is drawn: as a speck behind the menu.
            Widget(this).Add("Speck").Centered({2, 2}).RawImage(texture);
        }
    }

    std::vector<Texture> _heldTextures;
    int64_t _heldTextureBytes = 0;
    int _nextItem = 0;
    bool _lowMemory = false;
};

}  // namespace

void EnsureRunning() { Warmer::EnsureInstance("[MainMenuWarmup]").ResumeInMainMenu(); }

void PauseForSceneTransition() {
    // Only sets the flag: the routine stays alive and waits in WarmUp. With no warmer there is
    // nothing to pause, and none is created.
    if (Warmer* warmer = Warmer::Instance()) warmer->paused = true;
}

bool IsRunning() { return Warmer::Instance() && Warmer::Instance()->routine; }
int HeldAssetCount() { return Warmer::Instance() ? Warmer::Instance()->heldAssets : 0; }

int64_t GetMemoryBudgetBytes(int systemMemoryMb) {
    // A size of zero or less, meaning unknown, gets the largest budget. Otherwise 3072 MB gives 18
    // MiB, 4096 MB gives 36 and 6144 MB gives 56.
    if (systemMemoryMb <= 0 || systemMemoryMb > 4096) return 56 * kMebibyte;
    return (systemMemoryMb <= 3072 ? 18 : 36) * kMebibyte;
}

}  // namespace qv::MainMenuWarmupService
