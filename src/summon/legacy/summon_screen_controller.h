// The older gem summon: one pull for 50 gems or ten for 450, with its drop rates, rolled on the device offline and by
// the service online. No player route opens it; the roulette took its place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/summon_records.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "summon/summon_manager.h"

namespace qv::legacy {

class SummonScreenController : public Component {
public:
    static constexpr int SummonRequestTimeoutMs = 15000;
    static constexpr const char* PendingLabel = "SUMMONING...";

    // Builds the screen on a canvas of its own, in the active scene.
    static SummonScreenController& Open();

    void OnSummonOnce();
    void OnSummonTen();
    bool IsRequestInFlight() const { return _requestInFlight; }

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void UpdateButtons();
    void Press(int pullCount);
    void RunOffline(int pullCount);
    Task<bool> RequestOnlineSummon(int pullCount, int generation);
    bool TakeSummonRequest(int pullCount, int generation, std::optional<SummonRequest>& request);
    bool PresentOnlineSummon(const SummonResult& answer, int pullCount, int generation, bool applied);
    void ShowToastIfCurrent(int generation, const std::string& message);
    void EndSummonFeedback(int generation);
    void Reveal(const std::vector<SummonManager::SummonResultRow>& rows);
    void GoBack();
    void GoHome();

    Widget _root, _onceButton, _onceCost, _tenButton, _tenCost;
    bool _requestInFlight = false;
    int _activePullCount = 0;
    int _requestUiGeneration = 0;
};

// Server rewards as the reveals show them; a reward whose hero has no definition here is left out.
std::vector<SummonManager::SummonResultRow> BuildAuthoritativeRewardRows(const std::vector<SummonReward>& rewards);
// Whether a successful answer belongs to the request: its id, and one present reward per pull.
bool MatchesSummonResponseEnvelope(const SummonRequest& request, const SummonResult& result);

}  // namespace qv::legacy
