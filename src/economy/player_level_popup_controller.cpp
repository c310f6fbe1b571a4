#include "economy/player_level_popup_controller.h"

#include <deque>
#include <optional>

#include "analytics/analytics_consent_prompt.h"
#include "app/game_services.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/held_level_ups.h"
#include "economy/level_up_popup.h"
#include "economy/player_level_manager.h"
#include "engine/scene/scenes.h"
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
    // A popup gone with its scene is still to be seen until the next frame puts it back in the queue.
    bool HasPending() const { return !_queue.empty() || (_shown && !_activePopup); }

    void ShowNextIfFree() {
        while (!_queue.empty() && !IsShowing() && !suspended && !OverlayRegistry::AQuestionIsOpen() &&
               !AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces()) {
            ShowOldest();
        }
    }

    void Reset() {
        _queue.clear();
        _shown.reset();
        _playerId.reset();
        Widget(std::exchange(_activePopup, nullptr)).Destroy();
    }

private:
    void OnCreate() override {
        if (!ClaimInstance()) return;
        PlayerLevelManager::OnLevelUpBatchCompleted().Subscribe(this, &LevelUpQueue::Enqueue);
        OverlayRegistry::Join(this, OverlayKind::PlayerLevelPopup, [this] { return IsShowing(); });
        // Asked before this has had a frame of the account's (the menu's first frame), it adopts what an earlier run
        // held first, so that nothing opens beneath the popups to come.
        OverlayRegistry::Join(this, OverlayKind::PlayerLevelPending, [this] {
            AdoptTheHeldOnes();
            return HasPending();
        });
    }
    void Update() override {
        AdoptTheHeldOnes();
        if (_shown && !_activePopup) PopupGone();
        ShowNextIfFree();
    }
    void OnDestroy() override { Reset(); }

    // The account's level-ups that an earlier run held and never showed come first. Those queued before there was an
    // account stay; those of another account are kept with it.
    void AdoptTheHeldOnes() {
        const auto profile = GameServices::Player();
        const std::string playerId = profile ? profile->playerId : "";
        if (_playerId == playerId) return;
        if (_playerId && !_playerId->empty()) _queue.clear();
        std::vector<PendingLevelUp> held = HeldLevelUps::Load(playerId, profile ? profile->playerLevel : 0);
        _queue.insert(_queue.begin(), held.begin(), held.end());
        _playerId = playerId;
        Keep();
    }

    void Enqueue(const PlayerLevelUpSummary& summary) {
        if (summary.LevelsGained() == 0) return;
        AdoptTheHeldOnes();
        const auto profile = GameServices::Player();
        _queue.push_back({summary, profile ? profile->maxEnergy : kStartingMaxEnergy});
        Keep();
        ShowNextIfFree();
    }

    // What is still to be seen, the popup on screen included, so that a kill while it shows shows it again.
    void Keep() const {
        std::vector<PendingLevelUp> entries;
        if (_shown) entries.push_back(*_shown);
        entries.insert(entries.end(), _queue.begin(), _queue.end());
        HeldLevelUps::Save(_playerId.value_or(""), entries);
    }

    void ForgetTheShownOne() {
        _shown.reset();
        Keep();
    }

    // Closed by the player, or taken with its scene (as the start's own goes on to the menu): then the next scene
    // shows it again.
    void PopupGone() {
        if (Scenes::ActiveName() != _shownInScene) _queue.push_front(*std::exchange(_shown, std::nullopt));
        ForgetTheShownOne();
    }

    void ShowOldest() {
        _shown = _queue.front();
        _queue.pop_front();
        _shownInScene = Scenes::ActiveName();
        const Widget instance = Templates::Instantiate(kTemplatePath);
        if (!instance) {
            Log::Warning("[PlayerLevelPopupController] popupPrefab not assigned - clearing queue");
            _queue.clear();
            return ForgetTheShownOne();
        }
        _activePopup = instance;
        if (!_activePopup) {
            Log::Warning("[PlayerLevelPopupController] The template has no LevelUpPopup.");
            instance.Destroy();
            return ForgetTheShownOne();
        }
        const auto& [summary, newMaxEnergy] = *_shown;
        const PlayerLevelReward reward = summary.combinedReward.value_or(PlayerLevelReward{.maxEnergyIncrease = 0});
        _activePopup->Show(summary.previousLevel, summary.newLevel, reward, newMaxEnergy);
    }

    std::deque<PendingLevelUp> _queue;
    std::optional<PendingLevelUp> _shown;  // the one on screen, until its popup has gone
    std::string _shownInScene;
    std::optional<std::string> _playerId;  // whose held level-ups were adopted; none until then
    Ref<LevelUpPopup> _activePopup;        // false from the end of the frame in which it closed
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
