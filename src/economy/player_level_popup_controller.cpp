#include "economy/player_level_popup_controller.h"

#include <deque>

#include "analytics/analytics_consent_prompt.h"
#include "app/game_services.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/level_up_popup.h"
#include "economy/player_level_manager.h"
#include "engine/scene_file/templates.h"
#include "ui/common/overlay_registry.h"

namespace qv::PlayerLevelPopupController {
namespace {

constexpr const char* kTemplatePath = "Assets/Prefabs/UI/LevelUpPopup_Fantasy.prefab";
constexpr int kStartingMaxEnergy = 30;

bool suspended = false;

class LevelUpQueue : public Singleton<LevelUpQueue> {
public:
    bool IsShowing() const { return static_cast<bool>(_activePopup); }
    bool HasPending() const { return !_queue.empty(); }

    void ShowNextIfFree() {
        while (HasPending() && !IsShowing() && !suspended && !OverlayRegistry::AQuestionIsOpen() &&
               !AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces()) {
            ShowOldest();
        }
    }

    void Reset() {
        _queue.clear();
        Widget(std::exchange(_activePopup, nullptr)).Destroy();
    }

private:
    struct PendingLevelUp {
        PlayerLevelUpSummary summary;
        int newMaxEnergy;
    };

    void OnCreate() override {
        if (!ClaimInstance()) return;
        PlayerLevelManager::OnLevelUpBatchCompleted().Subscribe(this, &LevelUpQueue::Enqueue);
        OverlayRegistry::Join(this, OverlayKind::PlayerLevelPopup, [this] { return IsShowing(); });
        OverlayRegistry::Join(this, OverlayKind::PlayerLevelPending, [this] { return HasPending(); });
    }
    void Update() override { ShowNextIfFree(); }
    void OnDestroy() override { Reset(); }

    void Enqueue(const PlayerLevelUpSummary& summary) {
        if (summary.LevelsGained() == 0) return;
        const auto profile = GameServices::Player();
        _queue.push_back({summary, profile ? profile->maxEnergy : kStartingMaxEnergy});
        ShowNextIfFree();
    }

    void ShowOldest() {
        const auto [summary, newMaxEnergy] = _queue.front();
        _queue.pop_front();
        const Widget instance = Templates::Instantiate(kTemplatePath);
        if (!instance) {
            Log::Warning("[PlayerLevelPopupController] popupPrefab not assigned - clearing queue");
            return _queue.clear();
        }
        _activePopup = instance;
        if (!_activePopup) {
            Log::Warning("[PlayerLevelPopupController] The template has no LevelUpPopup.");
            return instance.Destroy();
        }
        const PlayerLevelReward reward = summary.combinedReward.value_or(PlayerLevelReward{.maxEnergyIncrease = 0});
        _activePopup->Show(summary.previousLevel, summary.newLevel, reward, newMaxEnergy);
    }

    std::deque<PendingLevelUp> _queue;
    Ref<LevelUpPopup> _activePopup;  // false from the end of the frame in which it closed
};

}  // namespace

void EnsureExists() { LevelUpQueue::EnsureInstance("PlayerLevelPopupController"); }
bool IsShowing() { return LevelUpQueue::Instance() && LevelUpQueue::Instance()->IsShowing(); }
bool HasPending() { return LevelUpQueue::Instance() && LevelUpQueue::Instance()->HasPending(); }
bool Suspended() { return suspended; }
void SetSuspended(bool value) { suspended = value; }

void Resume() {
    suspended = false;
    if (LevelUpQueue* queue = LevelUpQueue::Instance()) queue->ShowNextIfFree();
}

void ResetForAccountChange() {
    suspended = false;
    if (LevelUpQueue* queue = LevelUpQueue::Instance()) queue->Reset();
}

}  // namespace qv::PlayerLevelPopupController
