/*
 * Runs the lessons shown on the hero's page: the gear upgrade, Diza's ultimate and the faction
 * talents. Each lesson is a chain of coroutines that wait for the page to settle, check that the
 * lesson still applies, and then show a guide whose completion starts the next step through Then.
 * The skill lesson also has a watcher that moves the guide when the player opens or closes lists
 * and popups. The talent lesson polls until it can be shown or can no longer come due. Conditions
 * are checked again after waits, since the hero, tab or tutorial state may have changed.
 */
#include "heroes/detail/hero_detail_guide.h"

#include <algorithm>
#include <iterator>

#include "base/log.h"
#include "base/scope_exit.h"
#include "core/heroes/hero_talent_system.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "gear/skill_info_popup.h"
#include "gear/skill_upgrade_panel.h"
#include "heroes/collection/collection_pointers.h"
#include "heroes/detail/gear_tab.h"
#include "heroes/detail/skills_tab.h"
#include "heroes/hero_detail_panel.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

using enum HeroDetailPanel::Tab;
namespace Talents = FactionTalentOnboarding;

// The page opens with its scene, and the tutorial director clears the last scene's guide two frames later.
constexpr int kSettleFrames = 3;
// Must keep the faction_talent_ prefix, by which OnDisable finds the guides to hide.
constexpr const char* kTalentIntroSequence = "faction_talent_content_intro";
// Small enough for Diza to find room beside the skill's popup, and above the gear slots.
constexpr float kBesideThePopupScale = 0.7f;
// The watcher recognises the lesson by these two names, so the guides that it follows must be
// shown under them.
constexpr const char* kUltimatePointer = "skill_medallion_pointer";
constexpr const char* kUpgradePointer = "skill_upgrade_button_pointer";
constexpr const char* kUpgradeMessage =
    "Now tap <color=#63D66B>+1 LEVEL</color> to spend your Skill Tome and level it up!";

std::optional<Talents::TalentIntro> TalentIntroDueFor(const std::string& heroId) {
    const auto intro = Talents::TryCaptureTalentIntro();
    // The captured intro counts only if it is for this page's hero, nothing else occupies the
    // screen, and its fence is still current. Otherwise the caller gets nothing and may try again.
    const bool due =
        intro && intro->heroId == heroId && Talents::PresentationSurfaceIsClear() && Talents::IsCurrent(intro->fence);
    return due ? intro : std::nullopt;
}

std::vector<Widget> TalentNodes(const Widget& tree) {
    std::vector<Widget> nodes;
    // Looks at direct children only and keeps their order, so the first node returned is the first
    // in the tree widget.
    for (Node* child : tree->ChildList()) {
        if (child->Name().starts_with("TalentNode_")) nodes.emplace_back(child);
    }
    return nodes;
}

// What Diza's box leaves in view, the first first: the six gear slots, the list of heroes, the button that opens the
// equipment beside the slots, the hero's name plate with its stars, and the tab that shows the slots.
std::vector<Widget> GearSlotsAndHeroes(Node& panel, const Widget& content, const Widget& tab) {
    std::vector<Widget> kept;
    for (const GearSlot slot : GearTab::kSlots) {
        const Widget tile = GearTab::FindTile(content, slot);
        // A slot whose tile is missing is skipped, so the list can be shorter than six tiles and
        // their names.
        if (!tile) continue;
        kept.push_back(tile);
        if (const Widget name = tile.Find("SlotName")) kept.push_back(name);
    }
    const Widget stage = panel.FindDeep("Stage");
    for (const Widget& widget : {Widget(Scenes::Find("HeroStrip")), content.Find("GearPanel/OpenScreen"),
                                 stage.Find("NameBanner"), stage.Find("Stars"), tab}) {
        // Parts that the page does not have at the moment are left out instead of being passed on
        // as empty widgets.
        if (widget) kept.push_back(widget);
    }
    return kept;
}

Widget FindFirstTalentNode(const Widget& tree) {
    const std::vector<Widget> nodes = TalentNodes(tree);
    return nodes.empty() ? Widget() : nodes.front();
}

// The ultimate's +1 LEVEL in the list of skills that UPGRADE SKILLS opens, while that list is shown.
Widget UltimateInTheSkillList(int index) {
    const SkillUpgradePanel* list = SkillUpgradePanel::Instance();
    if (!list || !list->IsShown()) return {};
    const Node* row = list->GetNode().FindDeep(fmt::format("SkillRow_{}", index));
    const Widget button = row ? Widget(row->Find("UpgradeOneButton")) : Widget();
    // A button that exists but is hidden counts as absent, or the guide would point at nothing
    // visible.
    return button && button->IsActiveInHierarchy() ? button : Widget();
}

// What Diza's box leaves in view beside a row of that list: the way out, then the skill's effect, name, level and
// picture.
std::vector<Widget> RowDetails(const Widget& button) {
    const Widget row = button.Parent();
    // The list panel is two levels above the row, so this depends on how the panel nests its rows.
    const Widget list = row.Parent().Parent();
    return {list["CloseButton"], row["Description"], row["SkillName"], row["LevelBg"], row["IconFrame"]};
}

void ShowSkillUpgradeDoneMessage() {
    TutorialPopup::ShowGuide("skill_upgrade_done",
                             {{.message = "Diza's ultimate just got stronger! Upgrade skills whenever you earn tomes - "
                                          "it's a big edge against tougher enemies."}});
}

}  // namespace

QV_COMPONENT(HeroDetailGuide);

// The guide must sit on the same node as the HeroDetailPanel, and HeroId further needs a current
// hero with data.
HeroDetailPanel& HeroDetailGuide::Panel() const { return *GetNode().GetComponent<HeroDetailPanel>(); }

const std::string& HeroDetailGuide::HeroId() const { return Panel().GetCurrentHero().data->name; }

Action HeroDetailGuide::Then(Step step) {
    // The popup calls this later, perhaps after the page is gone, so it holds a Ref rather than
    // the bare pointer and does nothing once the guide no longer exists.
    return [guide = Ref<HeroDetailGuide>(this), step] {
        if (guide) guide->StartRoutine((guide.Get()->*step)());
    };
}

// The talent guides point at widgets of this page, so they must not stay up once it closes.
void HeroDetailGuide::OnDisable() { TutorialPopup::HideIfSequenceStartsWith("faction_talent_", "panel_closed"); }

bool HeroDetailGuide::ShowsDiza() const { return HeroId() == SkillOnboarding::DizaHeroId; }

void HeroDetailGuide::OfferTabPointers() {
    // The skill lesson speaks of Diza's skills, so it steps aside while another hero is on the page.
    if (!ShowsDiza()) {
        for (const char* pointer : {"skill_tab_pointer", "skill_medallion_pointer"})
            TutorialPopup::HideIfSequenceStartsWith(pointer, "hero_changed");
    }
    // Gear goes before skills. While the gear lesson is pending the skill lesson is not offered,
    // even if this hero has no upgrade that the player can afford.
    if (GearOnboarding::IsPending()) {
        if (GearOnboarding::HeroHasAffordableUpgrade(*GameServices::Player(), HeroId())) StartRoutine(PointAtGearTab());
    } else if (SkillOnboarding::IsPending() && ShowsDiza()) {
        StartRoutine(PointAtSkillsTab());
    }
    // Asked for in every case; its own check for a clear surface keeps it waiting while another
    // guide is up.
    MaybeShowFactionTalentTutorialTabPointer();
}

Routine HeroDetailGuide::PointAtGearTab() {
    co_await Frames(kSettleFrames);
    if (!GearOnboarding::IsPending()) co_return;
    // With the gear tab already open there would be no opening action to wait for, so the lesson
    // goes straight to the slot.
    if (Panel().ActiveTab() == DetailTabGear) {
        co_await PointAtGearSlot();
        co_return;
    }
    TutorialPopup::ShowGuide("gear_tab_pointer",
                             {{.message = "Open the <color=#FFD64A>GEAR</color> tab to see your equipment.",
                               .highlight = Panel().TabButton(DetailTabGear),
                               .advanceOnAction = "gear_tab_open"}},
                             Then(&HeroDetailGuide::PointAtGearSlot));
}

Routine HeroDetailGuide::PointAtGearSlot() {
    // Gives a tab that was opened just now time to build its tiles before they are looked up.
    co_await Frames(2);
    if (!GearOnboarding::IsPending()) co_return;
    for (const GearSlot slot : GearTab::kSlots) {
        const Widget tile = GearTab::FindTile(Panel().TabContent(), slot);
        const OwnedGearData* piece = GearTab::WornPiece(HeroId(), slot);
        // The relic is passed over, as are slots without a tile or a piece. The first piece in
        // slot order that can be upgraded and paid for is taken: if only the gloves and boots
        // qualify, the guide points at the gloves. If none does, nothing is shown.
        if (slot == GearSlot::Weapon || !tile || !piece) continue;
        if (!GearUpgradeManager::CanUpgrade(*piece) || !GearUpgradeManager::CanAfford(*GameServices::Player(), *piece))
            continue;
        TutorialPopup::ShowGuide(
            "gear_slot_pointer",
            {{.message = "Tap a piece of <color=#FFD64A>GEAR</color> and upgrade it with your gold and ore!",
              .highlight = tile,
              .highlightSize = 240,
              .advanceOnAction = "gear_popup_open",
              .dialogScale = kBesideThePopupScale,
              .keepInView = GearSlotsAndHeroes(GetNode(), Panel().TabContent(), Panel().TabButton(DetailTabGear))}});
        // One slot is enough; going on would show a second guide for the next piece.
        co_return;
    }
}

Routine HeroDetailGuide::PointAtSkillsTab() {
    co_await Frames(kSettleFrames);
    // The player may have switched to another hero during the wait, and the text names Diza.
    if (!SkillOnboarding::IsPending() || !ShowsDiza()) co_return;
    // As with the gear, an open tab skips the first step.
    if (Panel().ActiveTab() == DetailTabSkills) {
        co_await PointAtUltimate();
        co_return;
    }
    TutorialPopup::ShowGuide("skill_tab_pointer",
                             {{.message = "Open the <color=#FFD64A>SKILLS</color> tab to power up Diza's abilities.",
                               .highlight = Panel().TabButton(DetailTabSkills),
                               .advanceOnAction = "skill_tab_open"}},
                             Then(&HeroDetailGuide::PointAtUltimate));
}

Routine HeroDetailGuide::PointAtUltimate() {
    co_await Frames(2);
    const int index = SkillOnboarding::UltimateSkillIndex(Panel().GetCurrentHero().data);
    const Widget medallion = SkillsTab::FindMedallion(Panel().TabContent(), index);
    // The medallion is looked up after the wait and may be missing, if the player has left the
    // skills tab for instance. The lesson then stays pending.
    if (!SkillOnboarding::IsPending() || !ShowsDiza() || !medallion) co_return;
    TutorialPopup::ShowGuide(
        "skill_medallion_pointer",
        {{.message = "This is Diza's <color=#FFD64A>Ultimate</color> - her strongest skill. Tap it to open it.",
          .highlight = medallion,
          .highlightSize = 230,
          .advanceOnAction = "skill_medallion_open"}},
        Then(&HeroDetailGuide::PointAtSkillUpgradeButton));
    // This step can run several times in one lesson, so the watcher is started only if none has
    // been stored yet.
    if (!_skillLessonWatch) _skillLessonWatch = StartRoutine(KeepTheSkillLessonOnItsControl());
}

Routine HeroDetailGuide::PointAtSkillUpgradeButton() {
    // Leaves the skill's popup time to open before its button is read; a button that is absent or
    // hidden after that ends the step.
    co_await RealSeconds(0.35f);
    const Widget button = SkillInfoPopup::LastActionButton();
    if (!SkillOnboarding::IsPending() || !button || !button->IsActiveInHierarchy()) co_return;
    // The way out before all the rest: where the window leaves no room for everything, the skill's picture and name
    // give way first.
    std::vector<Widget> details{button.Parent()["CloseButton"]};
    // The order is a priority, so the popup's details are appended behind the way out.
    std::ranges::move(SkillInfoPopup::LastUpgradeDetails(), std::back_inserter(details));
    PointAtUpgrade(button, std::move(details));
}

// Shared by the skill's popup and the list of skills. Both show the same sequence, so the watcher
// treats them as one step, and finishing either leads to the closing message.
void HeroDetailGuide::PointAtUpgrade(const Widget& button, std::vector<Widget> details) {
    TutorialPopup::ShowGuide(kUpgradePointer,
                             {{.message = kUpgradeMessage,
                               .highlight = button,
                               .highlightSize = 240,
                               .advanceOnAction = "skill_upgraded",
                               .dialogScale = kBesideThePopupScale,
                               .keepInView = std::move(details)}},
                             ShowSkillUpgradeDoneMessage);
}

// The lesson follows the player to the control that its words name: into the list of skills that UPGRADE SKILLS opens,
// and back to the ultimate once a popup over it has closed without the upgrade.
Routine HeroDetailGuide::KeepTheSkillLessonOnItsControl() {
    while (true) {
        co_await RealSeconds(0.1f);
        // The end of the lesson is the loop's one exit; another hero or tab merely pauses it, and
        // it picks up again when the player returns.
        if (!SkillOnboarding::IsPending()) co_return;
        if (!ShowsDiza() || Panel().ActiveTab() != DetailTabSkills) continue;
        const Widget listed =
            UltimateInTheSkillList(SkillOnboarding::UltimateSkillIndex(Panel().GetCurrentHero().data));
        const Widget shown = TutorialPopup::ShownTarget();
        const bool pointing =
            TutorialPopup::IsShowingSequence(kUltimatePointer) || TutorialPopup::IsShowingSequence(kUpgradePointer);
        if (listed) {
            // The comparison keeps the guide from being started afresh on every pass, ten times a
            // second, while it already points at this button.
            if (shown != listed) PointAtUpgrade(listed, RowDetails(listed));
        } else if (pointing && !TargetGeometry::IsLive(shown)) {
            // Awaited rather than started, so the next check comes after the pointer has had its
            // chance to appear.
            co_await PointAtUltimate();
        }
    }
}

void HeroDetailGuide::MaybeShowFactionTalentTutorialTabPointer() {
    // The stored routine keeps repeated calls, one for each offer of the pointers, from running
    // several polls side by side.
    if (!_factionTalentTabTutorialRoutine)
        _factionTalentTabTutorialRoutine = StartRoutine(WaitForTalentLesson(&HeroDetailGuide::TryPointAtTalentsTab));
}

void HeroDetailGuide::MaybeShowFactionTalentContentIntro() {
    if (!_factionTalentContentTutorialRoutine)
        _factionTalentContentTutorialRoutine = StartRoutine(WaitForTalentLesson(&HeroDetailGuide::TryIntroduceTalents));
}

// Takes the attempt as a member pointer, so the tab pointer and the introduction share one polling
// loop. The attempt comes first in the condition, so it is made at least once, even if the lesson
// may not come due.
Routine HeroDetailGuide::WaitForTalentLesson(bool (HeroDetailGuide::*tryShow)()) {
    co_await Frames(kSettleFrames);
    while (!(this->*tryShow)() && CollectionPointers::TalentLessonMayComeDue()) co_await RealSeconds(0.1f);
}

bool HeroDetailGuide::TryPointAtTalentsTab() {
    const auto intro = TalentIntroDueFor(HeroId());
    if (!intro) return false;
    // The tab is open already, so the introduction takes over, and returning true ends this poll.
    if (Panel().ActiveTab() == DetailTabTalents) {
        MaybeShowFactionTalentContentIntro();
        return true;
    }
    const Ref<Button> tab = Panel().TabButton(DetailTabTalents);
    // A tab that cannot be tapped yet would leave the player stuck on a required button, so the
    // attempt fails and is repeated.
    if (!tab || !tab->IsUsable()) return false;
    // Reported just before the guide goes up, after the last check that could still turn the
    // attempt down.
    Talents::NotifyPresentationStarted(intro->fence);
    // Opening the tab starts its introduction.
    TutorialPopup::ShowGuide(
        "faction_talent_tab_pointer",
        {{.message = "Open <color=#FFD64A>TALENTS</color> to see this hero's three permanent upgrade paths.",
          .highlight = tab,
          .advanceOnAction = Talents::TalentTabOpenedAction,
          .requiredButton = tab}});
    return true;
}

bool HeroDetailGuide::TryIntroduceTalents() {
    const Widget tree = Panel().TabContent().Find("FactionTalentTree");
    // Without the tree on the page there is nothing to point at, so the intro is not even
    // captured.
    const auto intro = tree ? TalentIntroDueFor(HeroId()) : std::nullopt;
    if (!intro) return false;
    // The label of the selected path is used both to find its button and in the message, so the
    // text names the button that is highlighted.
    const std::string path = TalentTab::TreeLabel(Panel().Talents().SelectedTree());
    const Ref<Button> treeButton = tree[path + "TalentTreeTab"];
    if (!treeButton->IsUsable()) return false;

    Talents::NotifyPresentationStarted(intro->fence);
    // Three steps: the token balance, a tap on the selected path's button, and the talent nodes.
    // The completion callback keeps its own copy of the intro, since it runs after this method has
    // returned, and marks the lesson done for the captured hero, not for the one then on the page.
    TutorialPopup::ShowGuide(
        kTalentIntroSequence,
        {{.message = fmt::format("This hero uses <color=#FFD64A>{}</color>. One token buys one permanent Talent rank.",
                                 HeroTalentSystem::TokenDisplayName(intro->tokenKey)),
          .highlight = tree["FactionTokenBalance"],
          .highlightSize = 230,
          .subtleHighlight = true},
         {.message = fmt::format("Tap <color=#FFD64A>{}</color> to confirm this path. You can switch between DEFENSE, "
                                 "OFFENSE, and UTILITY whenever no upgrade is processing.",
                                 path),
          .highlight = treeButton,
          .highlightSize = 250,
          .advanceOnAction = Talents::TalentTreeSelectedAction,
          .requiredButton = treeButton},
         {.message = "Invest 3 ranks in the first node to unlock the second, then max the second to reach the final "
                     "node. Choose when you're ready.",
          .highlight = FindFirstTalentNode(tree),
          .highlightSize = 280,
          .subtleHighlight = true,
          .keepInView = TalentNodes(tree)}},
        [intro] { Talents::MarkTalentIntroDone(intro->fence, intro->heroId); });
    // Must come after ShowGuide: the blocker goes away as soon as the sequence is not showing, so
    // started earlier it would end at once.
    StartRoutine(BlockTalentsWhileIntroduced(treeButton));
    return true;
}

// So that a tap meant for the guide cannot spend the token.
Routine HeroDetailGuide::BlockTalentsWhileIntroduced(Widget treeButton) {
    // Covers the whole parent of the path's button and swallows the taps there.
    const Widget blocker = treeButton.Parent().Add("FactionTalentTutorialInputBlocker").Stretch().CatchTaps();
    // Tied to the scope, so the blocker is removed when the guide ends and also if the coroutine
    // is destroyed while it waits.
    const ScopeExit release([&] { blocker.Destroy(); });
    // Raised above the blocker, because the second step needs this button to be tapped.
    treeButton.ToFront();
    co_await Until([] { return !TutorialPopup::IsShowingSequence(kTalentIntroSequence); });
}

}  // namespace qv
