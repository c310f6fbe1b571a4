// The button that buys more arena attacks for gems once the day's are used up, within a daily number of refills at a
// price that rises with each. The server carries the purchase out; it is journalled before it is sent, so a refill
// whose answer was lost is resumed under the same request id.
#pragma once

#include <string>

#include "arena/rules/arena_refill_rules.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

struct ArenaRefillRequest;
struct ArenaRefillResult;
struct PlayerProfile;

class ArenaAttemptRefillButton : public Component {
public:
    int firstRefillCost = ArenaRefillRules::kFirstRefillCost;
    int secondRefillCost = ArenaRefillRules::kSecondRefillCost;
    int thirdPlusRefillCost = ArenaRefillRules::kThirdPlusRefillCost;
    int maxRefillsPerDay = ArenaRefillRules::kMaxRefillsPerDay;
    int attemptsPerRefill = ArenaRefillRules::kAttemptsPerRefill;
    bool requireEmptyBar = true;
    Ref<Text> costLabel;
    Widget availabilityRoot;
    QV_RECORD(firstRefillCost, secondRefillCost, thirdPlusRefillCost, maxRefillsPerDay, attemptsPerRefill,
              requireEmptyBar, costLabel, availabilityRoot)

    // The behaviour on the button's node, added when it has none.
    static ArenaAttemptRefillButton* Bind(const Ref<Button>& button);

    void Refresh();
    void OnClick();
    void CompleteRefillPurchase();
    bool CanBuyNow(const PlayerProfile* profile) const;
    // The next refill's terms: the server's where it sent them, else this button's schedule.
    int ComputeCost(const PlayerProfile* profile) const;
    int CostForRefillNumber(int refillNumber) const;
    int MaxRefillsPerDay(const PlayerProfile* profile) const;
    int AttemptsGranted(const PlayerProfile* profile) const;
    static int RefillsUsed(const PlayerProfile* profile);

    static void ApplyAttemptState(PlayerProfile& profile, const ArenaRefillResult& result);
    // 9,999; 12K; 2.5M.
    static std::string FormatNumber(int64_t value);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void EnsureBound();
    Task<> Purchase(std::shared_ptr<PlayerProfile> profile);
    ArenaRefillRequest RefillRequest();
    void SettleRefillAnswer(PlayerProfile& profile, const ArenaRefillRequest& request, const ArenaRefillResult& result,
                            double started);
    void GrantRefill(PlayerProfile& profile, const ArenaRefillRequest& request, const ArenaRefillResult& result,
                     double started);
    void Confirm(const PlayerProfile& profile);

    Ref<Button> _button;
    bool _requestInFlight = false;
    std::string _pendingRequestId;
};

}  // namespace qv
