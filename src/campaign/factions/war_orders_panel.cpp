/*
 * Turns the profile and the current UTC time into the panel's texts and colours. Each update reads
 * both anew, so it may be called at any moment. LateUpdate does so about once a second, which
 * moves the countdowns.
 */
#include "campaign/factions/war_orders_panel.h"

#include <fmt/format.h>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/time.h"
#include "campaign/factions/faction_status.h"
#include "campaign/rules/war_orders.h"
#include "engine/scene_file/component_type.h"

namespace qv {
namespace {

// Green at the maximum, amber with some orders left, red with none.
Color StatusColor(const FactionStatus::WarOrders& orders) {
    if (orders.current == orders.maximum) return {0.55f, 1, 0.62f, 1};
    return orders.current > 0 ? Color{1, 0.78f, 0.24f, 1} : Color{1, 0.48f, 0.42f, 1};
}

}  // namespace

QV_COMPONENT(WarOrdersPanel);

void WarOrdersPanel::UpdateWarOrdersVisuals() {
    const auto player = GameServices::Player();
    const DateTime now = Clock::UtcNow();
    // Offline, the orders that have come due must be added before they are counted below.
    if (player && GameServices::IsOffline()) WarOrders::CatchUp(*player, now);
    const FactionStatus::WarOrders orders = FactionStatus::WarOrdersOf(player.get(), now);
    count->SetText(fmt::format("{} / {}", orders.current, orders.maximum));
    status->SetText(orders.status);
    status->SetColor(StatusColor(orders));
    icon->SetColor(orders.current > 0 ? kWhite : Color{0.62f, 0.66f, 0.76f, 1});
    bonusLine->SetText(FactionStatus::BonusLine(player.get(), now));
}

void WarOrdersPanel::LateUpdate() {
    // The time starts at 0, so the first frame already draws. Unscaled time keeps the countdowns
    // going while the game is paused.
    if (Time::UnscaledNow() < _nextTimerRefreshAt) return;
    _nextTimerRefreshAt = Time::UnscaledNow() + 1;
    UpdateWarOrdersVisuals();
}

}  // namespace qv
