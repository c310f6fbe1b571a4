// The daily gem pass: a shop product that, while active, gives a portion of gems on each UTC day the player logs in.
// It keeps its state on the profile, shows a preview or the active grid of days, and adds a GEMS entry to the main
// menu while the pass runs.
#pragma once

#include <string>

#include "engine/ui/widget.h"
#include "shop/rules/store_purchase_grants.h"

namespace qv {

struct PlayerProfile;

class GemPassScreen : public Component {
public:
    static constexpr const char* ProductId = "com.quorvane.gempack.daily";
    static constexpr int PortionsPerPurchase = StorePurchaseGrants::GemPassPortions;
    static constexpr int StackCap = StorePurchaseGrants::GemPassStackCap;
    static constexpr int DailyAmount = StorePurchaseGrants::GemPassDailyAmount;
    static constexpr const char* SeenPrefix = "gempass.seen.";

    static std::string TodayUtc();
    static bool IsActive(const PlayerProfile* profile);
    static std::string OwnerKey(const PlayerProfile* profile);
    // Offline, pays the day's portion of a running gem pass, once per UTC date; the caller saves.
    static void MockDailyTick(PlayerProfile& profile);
    static bool ShouldShowBadge(const PlayerProfile* profile);
    static void MarkBadgeSeen(const PlayerProfile* profile);

    static void Open();
    static void OpenDetails(std::string source);
    static void OpenActive(const PlayerProfile* profile, std::string source);
    static void TrackBuyCta(const PlayerProfile* profile, std::string source);
    static std::string CurrentLocalizedPrice();
    static std::string LoadGemSprite();

    static Widget BuildCore(int granted, int remaining, int daily, bool grantedToday, bool preview);
    // A row of the ramp that a gradient lays over its base colour: white, opaque at the top (row 63) and clear at the
    // bottom, so that a tinted gradient fades into the colour beneath it rather than into black.
    static Color GradientPixel(int row);

private:
    void Update() override;
    float _fade = 0;
};

}  // namespace qv
