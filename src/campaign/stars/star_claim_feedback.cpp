/*
 * Runs a star reward claim from the tap to the redrawn track, for chapters and for bosses. Both
 * coroutines build an account-scoped key, reserve it while the tile changes to its claiming look,
 * await the claim, and then show the outcome on a tile that is looked up anew. The reservation is
 * freed by AwaitStarRewardClaim, or at once if the tile cannot be found. The final rebuild
 * replaces the claiming look.
 */
#include "campaign/stars/star_claim_feedback.h"

#include "app/game_services.h"
#include "base/strings.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/dungeon_week_sync.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_claims_in_flight.h"
#include "campaign/stars/star_reward_track.h"
#include "engine/scene/scenes.h"
#include "events/boss/rules/boss_definition.h"
#include "shop/chest_open_cinematic.h"
#include "shop/currency_purchase_fx.h"
#include "ui/common/resource_bar.h"
#include "ui/common/reward_tile_shine.h"
#include "ui/common/toast.h"

namespace qv::CampaignStagePolish {
namespace {

using Type = ChapterStarRewardType;

// On true the key is reserved and the caller has to go on to AwaitStarRewardClaim, which frees it.
// On false nothing stays reserved by this call.
bool BeginStarRewardClaimFeedback(const Widget& root, std::string_view panelName, int threshold,
                                  const std::string& claimKey) {
    if (!TryBeginStarRewardClaim(claimKey)) return false;
    const Widget tile = FindStarRewardTile(root, panelName, threshold);
    if (!tile) {
        // Without this the key would stay reserved and every later tap on this reward would be
        // turned away.
        FinishStarRewardClaimFeedback(claimKey);
        Toast::Show("Reward is refreshing. Try again.");
        return false;
    }
    // The whole panel is locked, hidden buttons included, so no other milestone of this track can
    // be tapped while the claim runs.
    for (Button* button : root[panelName]->GetComponentsInChildren<Button>(Inactive::Include))
        button->SetInteractable(false);
    if (const Ref<RewardTileShine> shine = tile) shine->SetEnabled(false);
    // BuildStarRewardTile hides this overlay by the same name when the track is redrawn.
    EnsureOnTop(tile, "ClaimPending")
        .Stretch()
        .Sliced(CardBgPath, {0.03f, 0.025f, 0.06f, 0.76f})
        .Label("CLAIMING...", StyleText(19, TextGold, Align::Center, 12), 6);
    return true;
}

// False for a reward that has no counter in the top bar.
bool FlyToResourceBar(const Widget& root, const Widget& tile, const ChapterStarReward& reward) {
    if (reward.type == Type::Item || reward.type == Type::HeroShards) return false;
    const Ref<Image> icon = tile.Find("Icon");
    const Sprite sprite = icon ? icon->GetSprite() : Sprite();
    const ResourceBar* bar = Scenes::FindComponent<ResourceBar>();
    // Picks a counter by its member pointer, and gives an empty reference when the scene has no
    // resource bar.
    const auto counter = [bar](Ref<Text> ResourceBar::* field) { return bar ? bar->*field : Ref<Text>(); };
    if (reward.type == Type::Energy) {
        CurrencyPurchaseFX::PlayEnergyToBar(root, sprite, reward.amount, counter(&ResourceBar::energyText));
    } else {
        const bool gems = reward.type == Type::Gems;
        CurrencyPurchaseFX::PlayToBar(root, sprite, gems, reward.amount,
                                      counter(gems ? &ResourceBar::gemsText : &ResourceBar::goldText));
    }
    return true;
}

void PlayStarRewardClaimFX(const Widget& root, std::string_view panelName, int threshold,
                           const ChapterStarRewardClaimResult& result, const Action& rebuild) {
    // Looked up again because the track may have been redrawn during the wait, which can leave no
    // tile for this threshold.
    const Widget tile = FindStarRewardTile(root, panelName, threshold);
    const bool several = result.rewards.size() > 1;
    if (!result.success) {
        Toast::Show(StarRewardFailureMessage(result), 3.5f);
    } else if (several && tile) {
        // The rebuild is handed to the cinematic, and the return keeps it from also running at the
        // end of this method.
        return ChestOpenCinematic::PlayStarRewards(root, tile, result.rewards, rebuild);
    } else if (result.rewards.size() != 1 || !FlyToResourceBar(root, tile, result.rewards.front())) {
        Toast::Show("Claimed: " + OrElse(result.message, several ? "Rewards" : "Reward"), 3);
    }
    // Runs after a failure too, since the panel's buttons were locked when the claim began.
    rebuild();
}

}  // namespace

// The widget and the panel name are taken by value because they are used again after the wait,
// when the caller's own may be gone.
Task<> ClaimStageSelectStarReward(Widget root, const ChapterData* chapter, int threshold, std::string panelName,
                                  ContentDifficultyTier tier) {
    const auto profile = GameServices::Player();
    if (DungeonWeekSync::RefuseWhilePending(*root) || !profile) co_return;
    const std::string key = AccountScopedStarRewardClaimKey(
        CampaignDifficultyProgression::GetChapterRewardClaimKey(tier, chapter->chapterNumber, threshold));
    if (!BeginStarRewardClaimFeedback(root, panelName, threshold, key)) co_return;

    const ChapterStarRewardClaimResult result =
        co_await AwaitStarRewardClaim(ChapterStarRewardManager::ClaimAsync(chapter, profile, threshold, tier), key,
                                      "[StarRewards] Stage claim feedback failed: ");
    // The player may have browsed to another chapter meanwhile, so the track is redrawn for whichever is selected then.
    const auto rebuild = [root] { BuildStageSelectStarRewards(root, CampaignContext::SelectedChapter()); };
    // The screen may have closed during the wait. Only the show is skipped then, as the claim has
    // already finished.
    if (root) PlayStarRewardClaimFX(root, panelName, threshold, result, rebuild);
}

Task<> ClaimBossReward(Widget parent, const BossDefinition* boss, int threshold) {
    const auto profile = GameServices::Player();
    if (!profile) co_return;
    // The prefix, the boss id and the threshold keep each boss milestone's key apart from the
    // others.
    const std::string key = AccountScopedStarRewardClaimKey(fmt::format("boss:{}:{}", boss->bossId, threshold));
    if (!BeginStarRewardClaimFeedback(parent, kBossRewardPanel, threshold, key)) co_return;

    const ChapterStarRewardClaimResult result = co_await AwaitStarRewardClaim(
        BossStarRewardManager::ClaimAsync(boss, profile, threshold), key, "[StarRewards] Boss claim feedback failed: ");
    // This redraws the same boss that was claimed, so the definition has to outlive the wait.
    const auto rebuild = [parent, boss] { BuildBossStarRewards(parent, boss); };
    if (parent) PlayStarRewardClaimFX(parent, kBossRewardPanel, threshold, result, rebuild);
}

}  // namespace qv::CampaignStagePolish
