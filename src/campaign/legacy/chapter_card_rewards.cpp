// The star-reward strip of a chapter card, and claiming a milestone from it.
#include "app/game_services.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/legacy/chapter_card.h"
#include "campaign/legacy/chapter_deck_dressing.h"
#include "campaign/legacy/chapter_standing.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_claims_in_flight.h"
#include "core/profile/player_profile.h"
#include "ui/common/toast.h"

namespace qv::CampaignStagePolish {
namespace {

using legacy::ChapterCard;
using legacy::ChapterStanding;

// Used both to draw the strip and to lock it during a claim, so both find the same panel.
constexpr const char* kRewardPanel = "Polish_RewardPanel";
constexpr Color kDoneGreen{0.68f, 1, 0.76f, 1};

// A claimable milestone is always reached and unclaimed. A reached one may still not be claimable:
// it has been claimed, the chapter is locked, or there is no profile.
struct Milestone {
    int threshold = 0;
    bool claimed = false;
    bool reached = false;
    bool claimable = false;
};

// Keeps the order that GetMilestones gives. With 12 stars earned, a threshold of 10 is reached and
// one of 20 is not. Without a profile, nothing counts as claimed or claimable.
std::vector<Milestone> MilestonesOf(const ChapterData& chapter, const ChapterStanding& standing, bool isUnlocked) {
    const auto profile = GameServices::Player();
    std::vector<Milestone> milestones;
    for (const int threshold : ChapterStarRewardManager::GetMilestones(&chapter, standing.tier)) {
        const bool claimed =
            profile && profile->IsChapterStarRewardClaimed(standing.tier, chapter.chapterNumber, threshold);
        const bool reached = standing.earnedStars >= threshold;
        milestones.push_back({threshold, claimed, reached, profile && isUnlocked && reached && !claimed});
    }
    return milestones;
}

// Gives a place along the track from 0 to 1, so 15 of 30 stars is 0.5. The fill and the nodes both
// use it, so the fill touches a node's centre exactly when its threshold is met.
float ShareOf(int stars, const ChapterStanding& standing) {
    return InverseLerp(0, static_cast<float>(standing.maxStars), static_cast<float>(stars));
}

// Returns false and leaves the panel untouched if a claim under this key can't begin.
bool BeginChapterCardClaimFeedback(const Widget& panel, const std::string& claimKey) {
    if (!TryBeginStarRewardClaim(claimKey)) return false;
    // Takes in the milestone nodes and hidden buttons too, so no second claim can be started from
    // this strip meanwhile. BuildChapterStarRewards undoes it by setting the claim button again
    // and making new nodes.
    for (Button* button : panel->GetComponentsInChildren<Button>(Inactive::Include)) button->SetInteractable(false);
    panel["ClaimButton"].Sliced(ButtonBluegrayPath, kWhite.WithAlpha(0.72f));
    panel["ClaimButton/Text"].SetText("CLAIMING...").Tint(TextWhite);
    panel["Hint"].SetText("Claiming reward...").Tint(TextGold);
    return true;
}

// The arguments are taken by value because the task lives on after the tap that started it. The
// chapter is a bare pointer and must stay valid until the end.
Task<> ClaimReward(Ref<ChapterCard> card, const ChapterData* chapter, int threshold, ContentDifficultyTier tier) {
    const auto profile = GameServices::Player();
    if (!profile) co_return;
    // The key is made from the account, tier, chapter and threshold, so claims that differ in one
    // of them don't block each other.
    const std::string key = AccountScopedStarRewardClaimKey(
        CampaignDifficultyProgression::GetChapterRewardClaimKey(tier, chapter->chapterNumber, threshold));
    if (!BeginChapterCardClaimFeedback(Widget(card)[kRewardPanel], key)) co_return;

    const ChapterStarRewardClaimResult result =
        co_await AwaitStarRewardClaim(ChapterStarRewardManager::ClaimAsync(chapter, profile, threshold, tier), key,
                                      "[StarRewards] Chapter card claim feedback failed: ");
    // The card may be gone after the wait. The claim has been answered by then, and only the
    // redraw and the toast are dropped.
    if (!card) co_return;
    // The tier may have changed meanwhile, and the chapter's lock with it.
    PolishChapterCard(*card, *chapter, card->button->IsInteractable());
    if (result.success) {
        // An empty message is shown as "Claimed: Reward".
        Toast::Show("Claimed: " + OrElse(result.message, "Reward"), 3);
    } else {
        Toast::Show(StarRewardFailureMessage(result), 3.5f);
    }
}

// The order matters, since a claimed or claimable milestone is usually reached as well. The third
// colour is left for one that is reached but can't be claimed yet, as in a locked chapter.
Color NodeColor(const Milestone& milestone) {
    if (milestone.claimed) return {0.48f, 1, 0.5f, 1};
    if (milestone.claimable) return {1, 0.76f, 0.26f, 1};
    return milestone.reached ? Color{0.95f, 0.64f, 0.24f, 1} : Color{0.3f, 0.27f, 0.38f, 1};
}

Widget BuildChapterStarRewardNode(const Widget& track, const Milestone& milestone, const ChapterStanding& standing) {
    // The milestone at the full star count gets a larger node and a chest in place of a star. With
    // 30 stars in the chapter, a threshold of 30 is final and one of 20 is not.
    const bool isFinal = milestone.threshold >= standing.maxStars;
    const float size = isFinal ? 50 : 38;
    const Widget node = track.Add(fmt::format("RewardNode_{}", milestone.threshold))
                            .Place({ShareOf(milestone.threshold, standing), 0.5f}, {size, size});
    if (milestone.claimable) node.Add("Glow").Stretch(-20).Image(GlowCirclePath, {1, 0.78f, 0.18f, 0.8f});
    // BuildChapterStarRewards looks this child up by name as the tint target of the node's button.
    node.Add("Disc").Stretch().Image(ButtonCircleWhiteBgPath, NodeColor(milestone));
    const char* star = milestone.reached ? RewardStarPath : RewardStarEmptyPath;
    node.Add("Icon").Stretch(5).Icon(isFinal ? RewardChestPath : star,
                                     milestone.claimed ? Color{0.18f, 0.42f, 0.18f, 1} : kWhite);
    return node;
}

void ShowProgress(const Widget& panel, const ChapterStanding& standing) {
    panel["ProgressLabel"]
        .SetText(fmt::format("{} / {}{}", standing.earnedStars, standing.maxStars,
                             standing.IsHard() ? " HARD stars" : " stars"))
        .Tint(standing.IsMaxed() ? kDoneGreen : TextWhite);
    // Only the right anchor moves, so the fill keeps its share of the track at any width.
    panel["Track/Fill"]
        .Anchors({0, 0}, {ShareOf(standing.earnedStars, standing), 1})
        .Tint(standing.IsMaxed() ? Color{0.32f, 1, 0.52f, 0.95f} : Color{1, 0.7f, 0.18f, 0.95f});
}

// A null next means that no unclaimed milestone is left. The lock is tested first, so a locked
// chapter shows neither a reward nor a finished strip.
void ShowHint(const Widget& hint, const ChapterData& chapter, bool isUnlocked, const ChapterStanding& standing,
              const Milestone* next) {
    if (!isUnlocked) {
        hint.SetText("Unlock to earn chapter chests").Tint(TextMuted);
    } else if (!next) {
        hint.SetText("All chapter rewards claimed").Tint(kDoneGreen);
    } else {
        const std::string summary = ChapterStarRewardManager::GetRewardSummary(chapter.chapterNumber, next->threshold,
                                                                               standing.maxStars, standing.tier);
        hint.SetText((next->claimable ? "Ready: " : "Next: ") + summary).Tint(next->claimable ? TextGold : TextMuted);
    }
}

}  // namespace

void BuildChapterStarRewards(ChapterCard& card, const ChapterData& chapter, bool isUnlocked,
                             const ChapterStanding& standing) {
    const bool hasRewards = ChapterStarRewardManager::SupportsChapterStarRewards(&chapter);
    const Widget panel = Widget(card)[kRewardPanel].Active(hasRewards);
    if (!hasRewards) return;

    const std::vector<Milestone> milestones = MilestonesOf(chapter, standing, isUnlocked);
    // The first unclaimed milestone, reached or not. With 10 claimed and 15 stars earned, it is
    // the one at 20, and the button reads "LOCKED" until 20 stars are reached.
    const Milestone* next = FindBy(milestones, &Milestone::claimed, false);
    const bool claimable = next && next->claimable;
    // The tier is copied, so a tap claims for the tier that was drawn. Card and chapter are held
    // by reference and must outlive the handlers.
    const auto claiming = [&](int threshold) -> Action {
        return [&card, &chapter, threshold, tier = standing.tier] { ClaimReward(&card, &chapter, threshold, tier); };
    };

    ShowProgress(panel, standing);
    ShowHint(panel["Hint"], chapter, isUnlocked, standing, next);

    // Hidden altogether when the chapter is locked or no unclaimed milestone is left.
    const Widget claim = panel["ClaimButton"].Active(isUnlocked && next).Interactable(claimable);
    claim.Sliced(claimable ? ButtonYellowPath : ButtonBluegrayPath, kWhite.WithAlpha(claimable ? 1 : 0.36f));
    claim["Text"].SetText(claimable ? "CLAIM" : "LOCKED").Tint(claimable ? Ink : TextMuted);
    // The handler is replaced only when there is something to claim. One left from an earlier
    // drawing can't fire, because the button was made non-interactable above.
    if (claimable) claim.Button(&card, claiming(next->threshold));

    const Widget nodes = panel["Track/Nodes"];
    // The old nodes go first, or each redraw would add another set on top.
    nodes->DestroyChildren();
    for (const Milestone& milestone : milestones) {
        const Widget node = BuildChapterStarRewardNode(nodes, milestone, standing);
        // Every claimable node can be tapped, not just the next one, so the player may claim
        // reached milestones in any order.
        if (milestone.claimable) node.Button(&card, claiming(milestone.threshold)).TintTarget(node["Disc"]);
    }
}

}  // namespace qv::CampaignStagePolish
