// The look of a stage node: locked, current or completed, with the marks of a boss and of a spent dungeon stage.
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/campaign_stage_map_layout.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_map_placement.h"
#include "campaign/map/stage_select_dressing.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_reward_track.h"

namespace qv::CampaignStagePolish {
namespace {

// Added to the node's size over both sides together: 55 on each, so a 160 node glows 270 wide.
constexpr float CampaignStageNodeGlowExtraSize = 110;

// What the dressing steps need to know of a node, worked out once in PolishStageButton so that all
// of them agree.
struct NodeState {
    bool unlocked;
    bool completed;
    bool dungeon;
    bool boss;

    // Open and not yet won; nothing here limits this to one node on the map.
    bool IsCurrent() const { return unlocked && !completed; }
    // Won for this week.
    bool IsSpent() const { return dungeon && completed; }
};

void DressBase(const Widget& node, NodeState state) {
    Color glow{0.15f, 0.32f, 0.7f, 0.1f};
    // Later cases override earlier ones: an open, unbeaten boss glows gold like any current stage,
    // and a beaten story boss keeps the red.
    if (state.boss) glow = {1, 0.18f, 0.12f, 0.28f};
    if (state.IsCurrent()) glow = {1, 0.66f, 0.24f, 0.8f};
    node.Ensure("Polish_NodeGlow")
        .Stretch(-CampaignStageNodeGlowExtraSize / 2)
        .Image(GlowCirclePath, glow)
        .ToBack()
        .Active(state.unlocked && !state.IsSpent());
    // Sent to the back after the glow, so it ends up behind it.
    node.Ensure("Polish_ButtonShadow")
        .Centered({166, 166}, {0, -8})
        .Icon(StageFrameDefaultPath, kBlack.WithAlpha(0.38f))
        .ToBack();
}

void DressFrame(const Widget& frame, NodeState state) {
    // The lock frame wins over the boss frame, which wins over the completed one. A locked boss is
    // therefore told apart by its reddish tint, set below.
    const char* sprite = state.completed ? StageFrameCompletePath : StageFrameSelectPath;
    if (state.boss) sprite = "ui/stage_boss";
    if (!state.unlocked) sprite = StageFrameLockPath;
    Color tint = kWhite;
    if (state.boss && !state.unlocked) tint = {1, 0.56f, 0.54f, 1};
    if (state.IsSpent()) tint = {0.6f, 0.62f, 0.68f, 1};
    frame.Centered({CampaignStageNodeSize, CampaignStageNodeSize}).Icon(sprite, tint).CatchTaps();
}

void DressNumber(const Widget& label, int stageNumber, NodeState state) {
    // The smaller size shows in dungeons alone, because a locked stage elsewhere hides its number.
    const bool underLock = !state.unlocked && !state.completed;
    TextStyle style =
        Rimmed(StyleText(underLock ? 46 : 58, state.unlocked ? TextWhite : Color{0.74f, 0.78f, 0.88f, 1}));
    style.font = "font/heavy";
    label.Centered({136, 72}, {0, state.completed ? 8 : 0})
        .Text(std::to_string(stageNumber), style)
        .ToFront()
        .Active(state.unlocked || state.dungeon);
}

// A plate below the node, and its text.
void DressTag(const Widget& node, const std::string& name, const char* text, Color plate, Color ink, bool shown) {
    // Made even when not shown, so a later refresh can turn it on or off. The plate takes its name
    // from the tag, which lets a node hold several.
    const Widget ground = EnsureOnTop(node, name + "Bg").Place({0.5f, 0}, {146, 40}, {0, -24});
    ground.Sliced("ui/pill", plate).Active(shown);
    TextStyle style = StyleText(25, ink, Align::Center, 18);
    style.spacing = 5;
    ground.Ensure(name).Stretch({8, 0}).Text(text, style);
}

}  // namespace

// Runs on each StageButton::Setup. The parts are looked up by name on the node, so a second pass
// restyles them instead of adding more.
void PolishStageButton(const StageButton& button, int chapterNumber, int stageNumber, bool isUnlocked,
                       bool isCompleted) {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(chapter) && chapter->chapterNumber == chapterNumber;
    // The last stage counts as a boss in any chapter; in a dungeon, the stage's own data can mark
    // others too.
    const bool boss = stageNumber == CampaignStageMapLayout::StagesPerChapter || (dungeon && button.IsBossEncounter());
    const NodeState state{isUnlocked, isCompleted, dungeon, boss};
    const Widget node = button;

    DressBase(node, state);
    if (button.backgroundImage) DressFrame(button.backgroundImage, state);
    if (button.stageNumberText) DressNumber(button.stageNumberText, stageNumber, state);
    // This tag and the CLEARED one share the same spot, so a spent boss gives up its BOSS tag.
    DressTag(node, "Polish_BossTag", "BOSS", {0.34f, 0.06f, 0.07f, 0.94f}, {1, 0.74f, 0.38f, 1},
             boss && !state.IsSpent());
    BuildStageStarRow(node, chapterNumber, stageNumber, isCompleted, dungeon);
    DressTag(node, "Polish_DungeonSpent", "CLEARED", {0.1f, 0.12f, 0.16f, 0.9f}, {0.66f, 0.72f, 0.8f, 1},
             state.IsSpent());
    // A locked dungeon stage still shows its number, so its lock is smaller and raised above it.
    EnsureOnTop(node, "Polish_LockIcon")
        .Centered(dungeon ? Vec2{54, 54} : Vec2{72, 72}, {0, dungeon ? 54 : 0})
        .Icon(IconLockMPath)
        .Active(!isUnlocked && !isCompleted);
    // Setup has just switched these plain markers on or off; the dressed parts above replace them.
    for (const Widget& plain : {button.lockedIcon, button.completedIcon, Widget(button.starsText)}) plain.Hidden();
}

}  // namespace qv::CampaignStagePolish
