// A chest flies to the middle of the screen, opens, and spills its rewards into a grid. The cinematic rolls and grants
// nothing itself: it calls its caller's function when the player taps OPEN, and offers a retry when that fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "engine/ui/widget.h"
#include "shop/chest_drops.h"

namespace qv {

// The chest flies from `sourceRect`, or rises from below without one. `onDone` runs once: at once when nothing can
// play, otherwise on closing, and never when the scene ends first. Keeping to one at a time is up to the callers.
class ChestOpenCinematic : public Component {
public:
    using RollAndGrant = std::function<ChestDrops()>;
    using RollAndGrantAsync = std::function<Task<ChestDrops>()>;

    // Still true while `onDone` runs.
    static bool IsOpen();

    static void PlayShopChest(const Widget& uiRoot, const Widget& sourceRect, const ItemData* chestData, int priceGems,
                              RollAndGrant rollAndGrant, Action onDone);
    static void PlayShopChestAsync(const Widget& uiRoot, const Widget& sourceRect, const ItemData* chestData,
                                   int priceGems, RollAndGrantAsync rollAndGrant, Action onDone);
    // Whichever of those two suits the backend; with none it only tells the player so.
    static void PlayOwnedChest(const Widget& uiRoot, const ItemData* chestData, int priceGems, std::string source,
                               RollAndGrantAsync openOnServer, Action onDone);
    // Only shows the rewards: they have been granted already.
    static void PlayStarRewards(const Widget& uiRoot, const Widget& sourceRect,
                                const std::vector<ChapterStarReward>& rewards, Action onDone);

    // How grand the opening is, from 0 to 3. A price below 1 stands for the shop's.
    static int TierFor(const ItemData& chest, int priceGems);

private:
    enum class Phase { Flying, WaitOpen, PendingOpen, Opening, Done };

    static ChestOpenCinematic& Spawn(const Widget& uiRoot, Action onDone);

    // The flow
    Routine Run();
    Routine WaitForShopOpenAndReveal();
    Routine OpenAndReveal();
    void OnOpenClicked();
    void RestoreOpenRetry();
    void OnTap();
    void SkipToEnd();
    void CloseWithoutOpening();
    void Close();

    // The look
    void Build(const Widget& sourceRect, const Sprite& closedSprite, const std::string& title, int boxCountHint);
    void BuildRays();
    void BuildButtons();
    void SnapChestToCenter();
    void RestartRayRotation();
    void ShowOpenPrompt(bool retry);
    void ShowTrustedOpenPendingFeedback();
    void SpawnDropBoxes(std::vector<ChestLootRoller::LootDrop> drops);
    void SpawnStarBoxes(const std::vector<ChapterStarReward>& rewards);
    void RegisterBox(const Widget& box);
    void LayoutRewardGrid(bool animate);
    void FlyChestIn();
    void ShakeChest();
    void OpenChestVisual();
    void SpawnSparkles(int count);
    float FlyBoxesOut();
    void ShowFinalGrid();
    void FinishVisuals();
    void Pulse(const Widget& target, float scale, float seconds);
    void SetHint(std::string_view text, float alpha);
    // `base`, and `step` more for each tier.
    float ByTier(float base, float step) const { return base + step * static_cast<float>(_tier); }

    struct Box {
        Widget widget;
        Vec2 target;
    };

    Widget _backdrop, _panel, _chest, _flash, _glow, _rays, _hint, _openButton, _closeButton;
    std::vector<Box> _boxes;
    Sprite _openSprite;
    float _boxScale = 1;
    Vec2 _panelTargetSize;
    Vec2 _panelTargetPos;
    RoutineHandle _run;
    Phase _phase = Phase::Flying;
    int _tier = 0;
    RollAndGrantAsync _rollAndGrant;  // none for star rewards
    Task<ChestDrops> _openTask;
    std::string _openFailure;
    ChestDrops _resolvedDrops;
    Action _onDone;
};

}  // namespace qv
