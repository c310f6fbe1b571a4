/*
 * Turns typed calls about play, the shop and the economy into named events with set fields. Local
 * helpers do the shared work first: they bring kind names to one spelling, fill in empty texts,
 * add the player's balances or hash a request id. The bodies then leave through Track, or through
 * TrackInternal where an event can be tied to one player. A static initialiser at the end
 * subscribes to the profile's reports and passes them to the same functions, so those events need
 * no direct call.
 */
#include "analytics/gameplay_events.h"

#include <algorithm>

#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "engine/scene/scenes.h"
#include "offers/shop_item_data.h"

namespace qv {
namespace {

// One accepted spelling and the kind name that is sent for it.
struct KindAlias {
    std::string_view spelling;
    std::string_view kind;
};

// Spellings are lower case and have no underscores, since NormalizeKind strips both before the
// lookup. An entry written as "hero_shard" on the left would never match.
constexpr KindAlias kKindAliases[] = {{"gold", "gold"},
                                      {"gem", "gem"},
                                      {"gems", "gem"},
                                      {"energy", "energy"},
                                      {"xp", "xp"},
                                      {"exp", "xp"},
                                      {"experience", "xp"},
                                      {"tome", "skill_tome"},
                                      {"tomes", "skill_tome"},
                                      {"skilltome", "skill_tome"},
                                      {"skilltomes", "skill_tome"},
                                      {"shard", "hero_shard"},
                                      {"shards", "hero_shard"},
                                      {"heroshard", "hero_shard"},
                                      {"heroshards", "hero_shard"}};

// Brings the names used for one kind together, so that events can be grouped by it. "Skill_Tome"
// is looked up as "skilltome" and sent as "skill_tome"; "EXP" is sent as "xp".
std::string NormalizeKind(std::string_view kind) {
    const std::string trimmed = Trim(kind);
    const KindAlias* alias = FindBy(kKindAliases, &KindAlias::spelling, Replace(ToLower(trimmed), "_", ""));
    // A kind that is not in the table keeps its case and underscores and loses only the outer
    // spaces: " Event_Coin " is sent as "Event_Coin".
    return alias ? std::string(alias->kind) : trimmed;
}

std::string OrUnknown(std::string_view text) { return OrElse(text, "unknown"); }

// Adds the player's gems and gold at the moment of the call, so a shop event shows what could be
// spent then.
void TrackWithPurchaseContext(std::string_view eventName, EventBody body) {
    const auto player = GameServices::Player();
    // With no player loaded both balances are -1, which keeps that case apart from a player who
    // really has 0. Merge overwrites, so these values also win over equal keys in the body.
    body.Merge({{"player_gems", player ? player->gems : -1}, {"player_gold", player ? player->gold : -1}});
    AnalyticsTracker::Track(eventName, std::move(body));
}

// Sends an event that may be tied to one player. The id is copied into a string, so the options do
// not depend on the text behind the caller's view.
void TrackForPlayer(std::string_view eventName, std::string_view requiredPlayerId, EventBody body) {
    AnalyticsTracker::TrackInternal(eventName, std::move(body), {.requiredPlayerId = std::string(requiredPlayerId)});
}

// Fields shared by the start and the end of an economy action. Building both here keeps their
// names equal and hashes the request id in the same way, so the two events of one request can be
// matched without sending the id.
EventBody EconomyRequestFields(std::string_view flow, std::string_view action, std::string_view itemId,
                               std::string_view requestId) {
    return {{"flow", flow},
            {"action", action},
            {"item_id", itemId},
            {"request_hash", AnalyticsTracker::HashSensitiveTelemetryId(requestId)}};
}

}  // namespace

void AnalyticsTracker::TrackTutorialStep(std::string_view stepName, int tutorialStep) {
    Track("tutorial_step", {{"step_name", stepName}, {"tutorial_step_value", tutorialStep}});
}

void AnalyticsTracker::TrackTutorialCompleted(int tutorialStep) {
    Track("tutorial_completed", {{"tutorial_step_value", tutorialStep}});
}

// Empty texts are sent as "unknown", so a missing source, destination or reason still forms a
// group of its own. The scene is read at the call, and as a caller's field it takes precedence
// over the common one in BuildCommonBody.
void AnalyticsTracker::TrackTutorialRouting(std::string_view source, std::string_view destination,
                                            std::string_view reason, bool success, int tutorialStep) {
    Track("tutorial_routing", {{"source", OrUnknown(source)},
                               {"destination", OrUnknown(destination)},
                               {"reason", OrUnknown(reason)},
                               {"success", success},
                               {"tutorial_step_value", tutorialStep},
                               {"scene", Scenes::ActiveName()}});
}

// Here source and target_scene get the "unknown" fallback; the scene is where the player was when
// the navigation was stopped.
void AnalyticsTracker::TrackTutorialNavigationBlocked(std::string_view source, std::string_view targetScene,
                                                      int tutorialStep) {
    Track("tutorial_navigation_blocked", {{"source", OrUnknown(source)},
                                          {"target_scene", OrUnknown(targetScene)},
                                          {"tutorial_step_value", tutorialStep},
                                          {"scene", Scenes::ActiveName()}});
}

// A time of 0 is a real measurement and is sent, while the default of -1 gives a Json without a
// value. 1.239 seconds are sent as 1.24. The step total has no such rule: its default goes out as
// -1.
void AnalyticsTracker::TrackTutorialPopup(std::string_view sequenceId, std::string_view phase, int stepIndex,
                                          float seconds, int totalSteps) {
    Track("tutorial_popup", {{"sequence", OrElse(sequenceId, "unnamed")},
                             {"phase", phase},
                             {"step_index", stepIndex},
                             {"total_steps", totalSteps},
                             {"seconds", seconds >= 0 ? Json(telemetry::RoundNonNegative(seconds, 2)) : Json()}});
}

void AnalyticsTracker::TrackOnboardingBeatStarted(std::string_view beat, int beatsThisSession) {
    Track("onboarding_beat_started", {{"beat", OrUnknown(beat)}, {"beats_this_session", beatsThisSession}});
}

void AnalyticsTracker::TrackShopOpened(std::string_view tab, bool tutorialPending) {
    TrackWithPurchaseContext("shop_opened", {{"tab", tab}, {"tutorial_pending", tutorialPending}});
}

// Records a look at an item together with the balances, so the price can be compared with what the
// player held.
void AnalyticsTracker::TrackShopItemViewed(const ShopItemData& item, std::string_view tab, bool canAfford,
                                           bool progressionLocked) {
    // can_afford means that the item could be bought now, not just that the gems suffice. For a
    // player with 500 gems and an item at 300 that is still locked, it is false, and
    // progression_locked tells why.
    TrackWithPurchaseContext("shop_item_viewed", {{"tab", tab},
                                                  {"item_id", item.itemId},
                                                  {"category", ToString(item.category)},
                                                  {"price_gems", item.priceGems},
                                                  {"can_afford", canAfford && !progressionLocked},
                                                  {"progression_locked", progressionLocked}});
}

// The caller picks the event name, so different stages of a purchase can share one set of fields.
// The price is a separate argument and is sent in place of item.priceGems, so the caller must pass
// the price that applies to this purchase.
void AnalyticsTracker::TrackShopPurchase(std::string_view eventName, const ShopItemData& item, std::string_view source,
                                         int64_t priceGems) {
    Track(eventName, {{"source", source},
                      {"item_id", item.itemId},
                      {"display_name", item.displayName},
                      {"category", ToString(item.category)},
                      {"price_gems", priceGems},
                      {"reward_gold", item.rewardGold},
                      {"reward_gems", item.rewardGems},
                      {"reward_item_key", item.rewardItemKey},
                      {"reward_item_amount", item.rewardItemAmount},
                      {"reward_hero_shard_name", item.rewardHeroShardName},
                      {"reward_hero_shard_amount", item.rewardHeroShardAmount},
                      {"chest_item_key", item.chestItemKey},
                      {"market_free_gift", item.marketFreeGift}});
}

// Sends the inputs of an offer's gate beside its result, so that a result can be explained from
// the event alone. Nothing is evaluated here; the caller must pass the values it used for the
// decision.
void AnalyticsTracker::TrackLimitedOfferGate(std::string_view offerId, std::string_view gate, int playerLevel,
                                             int requiredLevel, int heroStars, bool welcomePurchased,
                                             bool tutorialComplete) {
    Track("limited_offer_gate", {{"offer_id", offerId},
                                 {"gate", gate},
                                 {"player_level", playerLevel},
                                 {"required_level", requiredLevel},
                                 {"hero_stars", heroStars},
                                 {"welcome_purchased", welcomePurchased},
                                 {"tutorial_complete", tutorialComplete}});
}

// The event name is the caller's, and the amount and both balances are sent as given, with no sign
// or sum worked out here. Without an item id that field is left out, whereas a category that is
// not given is sent as an empty text.
void AnalyticsTracker::TrackCurrency(std::string_view eventName, std::string_view currency, int64_t amount,
                                     int64_t balanceBefore, int64_t balanceAfter, std::string_view source,
                                     OptionalText itemId, std::string_view category) {
    Track(eventName, {{"currency", NormalizeKind(currency)},
                      {"amount", amount},
                      {"balance_before", balanceBefore},
                      {"balance_after", balanceAfter},
                      {"source", source},
                      {"item_id", itemId},
                      {"category", category}});
}

// Unlike TrackCurrency, this has a fixed name, carries only the balance after the gain, and can be
// tied to a player. That matters for a reward that arrives late, when another account may have
// signed in.
void AnalyticsTracker::TrackCurrencyEarned(std::string_view currency, int64_t amount, std::string_view source,
                                           int64_t balanceAfter, OptionalText itemId,
                                           std::string_view requiredPlayerId) {
    TrackForPlayer("currency_earned", requiredPlayerId,
                   {{"currency", NormalizeKind(currency)},
                    {"amount", amount},
                    {"balance_after", balanceAfter},
                    {"source", source},
                    {"item_id", itemId}});
}

// The item key is sent unchanged; it does not pass through NormalizeKind as currencies do.
void AnalyticsTracker::TrackItemEarned(std::string_view itemKey, int amount, std::string_view source,
                                       std::string_view requiredPlayerId) {
    TrackForPlayer("item_earned", requiredPlayerId, {{"item_key", itemKey}, {"amount", amount}, {"source", source}});
}

// The type is sent twice: normalised for grouping, and raw so that the caller's spelling is not
// lost. For "Tomes" the event holds reward_type "skill_tome" and reward_type_raw "Tomes".
void AnalyticsTracker::TrackRewardClaimed(std::string_view source, std::string_view rewardType,
                                          std::string_view rewardKey, int64_t amount, OptionalText context,
                                          std::string_view requiredPlayerId) {
    TrackForPlayer("reward_claimed", requiredPlayerId,
                   {{"source", source},
                    {"reward_type", NormalizeKind(rewardType)},
                    {"reward_type_raw", rewardType},
                    {"reward_key", rewardKey},
                    {"amount", amount},
                    {"context", context}});
}

// Called by the profile subscription at the end, as well as by any code that reports an unlock
// itself. Reporting one unlock both ways would send it twice.
void AnalyticsTracker::TrackHeroUnlocked(std::string_view heroName, std::string_view rarity, std::string_view source) {
    Track("hero_unlocked", {{"hero_name", heroName}, {"rarity", rarity}, {"source", source}});
}

void AnalyticsTracker::TrackHeroStarUp(std::string_view heroName, int previousStars, int newStars, int shardsSpent,
                                       std::string_view source) {
    Track("hero_star_up", {{"hero_name", heroName},
                           {"previous_stars", previousStars},
                           {"new_stars", newStars},
                           {"shards_spent", shardsSpent},
                           {"source", source}});
}

void AnalyticsTracker::TrackChestOpened(std::string_view chestKey, int priceGems, int dropCount,
                                        std::string_view source) {
    Track("chest_opened",
          {{"chest_key", chestKey}, {"price_gems", priceGems}, {"drop_count", dropCount}, {"source", source}});
}

// Both levels come as arguments and are not read from the gear, so the event does not depend on
// whether the gear has been raised yet.
void AnalyticsTracker::TrackGearUpgrade(const OwnedGearData& gear, int previousLevel, int newLevel, int64_t goldCost) {
    Track("gear_upgrade", {{"instance_id", gear.instanceId},
                           {"template_name", gear.templateName},
                           {"slot", ToString(gear.slot)},
                           {"rarity", ToString(gear.rarity)},
                           {"previous_level", previousLevel},
                           {"new_level", newLevel},
                           {"gold_cost", goldCost}});
}

// The kind of tome goes out as the category's text, not its number, so reordering the enum does
// not change the event.
void AnalyticsTracker::TrackSkillUpgrade(std::string_view heroId, int skillIndex, int previousLevel, int newLevel,
                                         ItemCategory tomeType, int tomesSpent, int64_t goldCost) {
    Track("skill_upgrade", {{"hero_id", heroId},
                            {"skill_index", skillIndex},
                            {"previous_level", previousLevel},
                            {"new_level", newLevel},
                            {"tome_type", ToString(tomeType)},
                            {"tomes_spent", tomesSpent},
                            {"gold_cost", goldCost}});
}

// Pairs with TrackEconomyActionResolved: pass the same flow, action, item and request id to both,
// or the two events cannot be matched.
void AnalyticsTracker::TrackEconomyActionStarted(std::string_view flow, std::string_view action,
                                                 std::string_view itemId, std::string_view requestId,
                                                 std::string_view priceCurrency, int64_t priceAmount) {
    EventBody body = EconomyRequestFields(flow, action, itemId, requestId);
    // A negative price is sent as 0. The explicit int64_t is needed because the literal 0 is an
    // int, and std::max takes two arguments of one type.
    body.Merge({{"price_currency", priceCurrency}, {"price_amount", std::max<int64_t>(0, priceAmount)}});
    Track("economy_action_started", std::move(body));
}

// Status, committed and profile_sync_pending are independent: an action can be committed while the
// local profile still waits for its sync, so one must not be derived from another.
void AnalyticsTracker::TrackEconomyActionResolved(std::string_view flow, std::string_view action,
                                                  std::string_view itemId, std::string_view requestId,
                                                  std::string_view status, bool committed, bool profileSyncPending,
                                                  std::string_view errorCode, int64_t latencyMs, int retryCount) {
    EventBody body = EconomyRequestFields(flow, action, itemId, requestId);
    // Latency and retry count are raised to at least 0, so a latency of -20 ms, as from a clock
    // set back, is sent as 0.
    body.Merge({{"status", status},
                {"committed", committed},
                {"profile_sync_pending", profileSyncPending},
                {"error_code", errorCode},
                {"latency_ms", std::max<int64_t>(0, latencyMs)},
                {"retry_count", std::max(0, retryCount)}});
    Track("economy_action_resolved", std::move(body));
}

namespace {

// The profile's rules report through core, which knows nothing of analytics; here their reports become events.
[[maybe_unused]] const bool kProfileEventsTracked = [] {
    // The handlers capture nothing, so they can stay subscribed for the whole run without
    // outliving anything they use.
    ProfileEvents::HeroUnlocked().Subscribe(
        kForever, [](std::string_view hero, std::string_view rarity, std::string_view source) {
            AnalyticsTracker::TrackHeroUnlocked(hero, rarity, source);
        });
    // The three ints are passed by position: previous stars, new stars, shards. Swapping them
    // would still compile and send wrong numbers.
    ProfileEvents::HeroStarredUp().Subscribe(
        kForever, [](std::string_view hero, int previousStars, int newStars, int shardsSpent, std::string_view source) {
            AnalyticsTracker::TrackHeroStarUp(hero, previousStars, newStars, shardsSpent, source);
        });
    // The report has no item or player id, so the defaults apply: item_id is left out and no
    // player is required.
    ProfileEvents::CurrencyEarned().Subscribe(
        kForever, [](std::string_view currency, int64_t amount, std::string_view source, int64_t balanceAfter) {
            AnalyticsTracker::TrackCurrencyEarned(currency, amount, source, balanceAfter);
        });
    ProfileEvents::ItemEarned().Subscribe(kForever, [](std::string_view item, int amount, std::string_view source) {
        AnalyticsTracker::TrackItemEarned(item, amount, source);
    });
    return true;
}();

}  // namespace
}  // namespace qv
