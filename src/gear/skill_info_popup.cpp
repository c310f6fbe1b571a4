/*
 * Shows one skill in a popup over the canvas and runs its upgrades. Open checks its arguments,
 * removes the popup already under that root, takes a SkillOffer from the profile and hands it to
 * Build, which draws everything from that snapshot. Nothing is updated in place: after an upgrade
 * or a profile change the kept Context calls Open again. The flag upgradeInFlight is shared by all
 * popups; while it is set no second upgrade starts and profile changes cause no rebuild.
 */
#include "gear/skill_info_popup.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/skill_upgrade_manager.h"
#include "engine/ui/ui.h"
#include "gear/skill_offer.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_icons.h"
#include "ui/common/toast.h"

namespace qv::SkillInfoPopup {
namespace {

constexpr Color Gold = Color::Hex(0xE0B652);
constexpr const char* BtnGray = "ui/button_gray";
constexpr const char* BtnGreen = "ui/button_green";
constexpr const char* BtnRed = "ui/button_red";
// Counted in UTF-16 units: a description of 14 is left out when there are rules to show, one of 15
// stands above them.
constexpr int kShortestFlavour = 15;

// What a popup was opened with, and is built from again.
struct Context {
    Widget canvasRoot;
    OwnedHero hero;
    int skillIndex;
    Action onChanged;

    // Goes through the whole of Open, so level, holdings and prices are read from the profile
    // again.
    void Reopen() const { Open(canvasRoot, hero, skillIndex, onChanged); }
};

// Set anew by each Build. LastUpgradeDetails also finds the panel through it.
Ref<Node> lastActionButton;
// Kept outside Context because a popup can be replaced while an upgrade is away, and the new one
// must still know of it.
bool upgradeInFlight = false;

struct Skin {
    Color accent;
    const char* banner;
};

Skin RaritySkin(ItemCategory tome) {
    switch (tome) {
        case ItemCategory::SkillTomeLegendary: return {Color::Hex(0xFFC23D), "ui/banner_yellow"};
        case ItemCategory::SkillTomeEpic: return {Color::Hex(0xB04DFF), "ui/banner_purple"};
        case ItemCategory::SkillTomeRare: return {Color::Hex(0x3B9EFF), "ui/banner_blue"};
        // Covers the uncommon tome and every category not named above.
        default: return {Color::Hex(0x46D17A), "ui/banner_green"};
    }
}

TextStyle OneLine(float size, Color color, Align align = Align::Center) {
    // Text that is too long may shrink to half its size instead of wrapping, so 26 can go down to
    // 13.
    return {.size = size, .bold = true, .color = color, .align = align, .minSize = size / 2, .wrap = false};
}

std::string Describe(const SkillData& skill, int level) {
    const std::string flavour = Trim(skill.description);
    const std::string rules = skill.BuildMechanicalDescription(level, true);
    // A skill without rules text shows its description whatever its length, and the fixed phrase
    // only if that is blank.
    if (rules.empty()) return OrElse(flavour, "A basic attack.");
    return Utf16Length(flavour) >= kShortestFlavour ? flavour + "\n\n" + rules : rules;
}

std::string Announcement(const UpgradeResult& result) {
    if (!result.success) return OrElse(result.errorMessage, "Cannot upgrade skill");
    const int gained = result.newLevel - result.previousLevel;
    // Going from level 2 to 3 names the level reached; going from 2 to 5 reports +3 levels.
    return gained <= 1 ? fmt::format("Skill upgraded to level {}!", result.newLevel)
                       : fmt::format("Skill upgraded +{} levels!", gained);
}

// Takes the context by value because the coroutine can outlive the button handler, and the popup,
// that started it.
Task<> DoUpgrade(Context context, int targetLevel) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (upgradeInFlight || !profile || !context.canvasRoot) co_return;
    const HeroData& hero = *context.hero.data;
    UpgradeResult result;
    {
        upgradeInFlight = true;
        // Clears the flag however the block is left. The block ends before Reopen, since a popup
        // built with the flag still set would come up with locked buttons.
        const ScopeExit done([] { upgradeInFlight = false; });
        result = co_await SkillUpgradeManager::TryUpgradeAsync(
            profile, hero.name, context.skillIndex, SkillUpgradeManager::GetRequiredTome(hero.rarity), targetLevel);
    }
    if (result.success) AudioManager::PlayLevelUp();
    Toast::Show(Announcement(result));
    // The canvas is tested a second time because it may have gone during the wait. A failed
    // upgrade comes this way too, so the caller refreshes and the popup is rebuilt in either case.
    if (context.onChanged && context.canvasRoot) context.onChanged();
    context.Reopen();
}

void BuildHeading(const Widget& panel, const SkillOffer& offer) {
    const SkillData& skill = *offer.skill;
    const Skin skin = RaritySkin(offer.tome);
    const Widget banner = panel.Add("Banner").Top({600, 92}, {0, 34}).Sliced(skin.banner);
    banner.Add("Title")
        .Stretch({56, 10})
        .Text(ToUpper(OrElse(skill.skillName, "SKILL")),
              {.size = 38, .font = "font/display_black", .minSize = 24, .wrap = false, .spacing = 2})
        .Shadow(Color::Hex(0x080A1A, 0.9f), {2, -3});
    panel.Add("LevelBadge")
        .TopRight({142, 58}, {-50, -84})
        .Sliced("ui/button_dark")
        .Add("Lvl")
        .Stretch({8, 0})
        .Text(offer.IsMaxed() ? "MAX" : fmt::format("Lv {}/{}", offer.level, SkillUpgradeManager::MAX_SKILL_LEVEL),
              OneLine(26, Color::Hex(offer.IsMaxed() ? 0xFFDB66 : 0xE0EBFF)));
    panel.Add("Glow").Top({420, 300}, {0, -28}).Image("ui/glow_oval", skin.accent.WithAlpha(0.55f));
    panel.Add("IconFrame").Top({192, 192}, {0, -82}).Sliced("ui/slot_common").Add("Icon").Stretch(6).Icon(skill.icon);
    panel.Add("DivLine").Top({660, 4}, {0, -298}).Image("ui/line", Gold.WithAlpha(0.7f));
    panel.Add("DivDiamond").Place({0.5f, 1}, {14, 14}, {0, -300}).Rotation(45).Image(skin.accent);
}

void BuildCostRow(const Widget& panel, const SkillOffer& offer) {
    const Color accent = RaritySkin(offer.tome).accent;
    const Widget row = panel.Add("CostRow").Bottom({716, 92}, {0, 150}).Sliced("ui/button_dark");
    const Widget icon = row.Add("TomeIcon").Left({68, 68}, {30, 2});
    // Without an icon of the item's own, a general tome icon is tinted with the rarity's accent.
    // Every tome but the uncommon one shares the second of the two.
    if (const ItemData* item = ItemDatabase::GetItem(offer.tome); item && !item->icon.empty()) {
        icon.Icon(item->icon);
    } else {
        const bool uncommon = offer.tome == ItemCategory::SkillTomeUncommon;
        icon.Icon(uncommon ? RewardIcons::ICON_TOME_COMMON : RewardIcons::ICON_TOME_RARE, accent);
    }
    row.Add("TomeLabel")
        .Left({340, 34}, {114, 17})
        .Text(SkillUpgradeManager::GetTomeLabel(offer.tome) + " TOME", OneLine(24, accent, Align::Left));
    // Turns red when gold is short, even while the action button is still asking for tomes.
    row.Add("GoldCost")
        .Left({340, 32}, {114, -14})
        .Text(Grouped(offer.nextLevel.goldCost) + " GOLD",
              OneLine(22, offer.IsGoldShort() ? Color::Hex(0xFF6B6B) : Gold, Align::Left));
    row.Add("VDiv").Right({2, 54}, {-246, 2}).Image(Color::Hex(0x999EB2, 0.4f));
    row.Add("Owned")
        .Right({200, 72}, {-36, 2})
        .Text(fmt::format("Owned: <color=#FFFFFF>{}</color>\n<size=88%>Gold: <color=#FFFFFF>{}</color></size>",
                          offer.ownedTomes, Grouped(offer.ownedGold)),
              OneLine(23, Color::Hex(0xCCD4E6), Align::Right));
}

std::string ActionLabel(const SkillOffer& offer) {
    // Must come first: a maxed offer has no next level, so its costs were never filled in.
    if (offer.IsMaxed()) return "MAXED";
    const int missingTomes = offer.nextLevel.tomeCost - offer.ownedTomes;
    // Tomes are named before gold. With a cost of 5 and 3 owned the label reads NEED 2, and NEED
    // GOLD appears only once the tomes suffice.
    if (missingTomes > 0) return fmt::format("NEED {}", missingTomes);
    return offer.IsGoldShort() ? "NEED GOLD" : "+1 LEVEL";
}

std::string MaxLabel(const SkillOffer& offer) {
    // A gain of one level is what the action button already offers, so the label stays plain. From
    // level 2 to 4 it reads MAX +2 with the cost of both levels together.
    if (offer.MaxGain() < 2) return "MAX";
    const TomeCost cost = offer.MaxCost();
    return fmt::format("MAX +{}\n{} TOMES + {} G", offer.MaxGain(), cost.tomeCost, Grouped(cost.goldCost));
}

// A button that is not available is grey, and a tap on it tells `why`; while an upgrade is away it only waits.
Widget AddButton(const Widget& panel, const char* name, float x, const char* face, const std::string& label,
                 bool available, Color labelColor, Action onClick, std::string why = "") {
    const Widget button = panel.Add(name).Bottom({230, 88}, {x, 46});
    button.Button(available ? face : BtnGray, panel.AsOwner(), std::move(onClick))
        .Label(label, OneLine(30, labelColor), {10, 2, 10, 6});
    // The flag is read when the button is built. A button locked only by a running upgrade gets no
    // reason, because nothing is lacking.
    LockedButton::Explain(button, !available || upgradeInFlight, available || upgradeInFlight ? "" : std::move(why));
    button["Label"].Shadow(kBlack.WithAlpha(0.45f), {1, -2});
    return button;
}

void Build(const Context& context, const SkillOffer& offer) {
    const Widget backdrop = context.canvasRoot.Add(RootName).Stretch().Image(Color::Hex(0x050508, 0.8f));
    // Shared by the outside tap, the back key and the close button, so each way out also tells the
    // caller.
    const Action close = [backdrop, onChanged = context.onChanged] {
        backdrop.Destroy();
        if (onChanged) onChanged();
    };
    // The panel stands beside the tap area, not in it: a tap climbs to the nearest button above what it hits.
    backdrop.Add("Outside").Stretch().TapArea(backdrop.AsOwner(), close).Interactable(!upgradeInFlight);
    BackKey::Join(backdrop, close);
    // Given as a function, so the flag's value isn't fixed when the popup is built.
    BackKey::Hold(backdrop, [] { return upgradeInFlight; });
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(backdrop.AsOwner(), [backdrop, context] {
        // During an upgrade DoUpgrade does the reopening itself, after its toast. A popup on its
        // way out must not bring up a new one.
        if (!upgradeInFlight && !backdrop->IsBeingDestroyed()) context.Reopen();
    });

    const Widget panel = PopupFrame::Dress(backdrop.Add("Panel").Centered({830, 890}, {0, -14}));
    BuildHeading(panel, offer);
    panel.Add("Desc")
        .AlongTop(164, -320, 64)
        .Text(Describe(*offer.skill, offer.level), {.size = 26, .color = Color::Hex(0xE8EDFA), .minSize = 18});
    // At the maximum level there is no cost row below, and the box sits 54 units lower.
    panel.Add("PreviewTextArea")
        .Bottom({716, 138}, {0, offer.IsMaxed() ? 200 : 254})
        .Sliced("ui/inset")
        .Add("PreviewText")
        .Stretch({20, 10})
        .Text(BuildUpgradePreview(*offer.skill, offer.level),
              {.size = 28, .color = Color::Hex(0xEBF0FA), .minSize = 15, .lineSpacing = 6});
    if (!offer.IsMaxed()) BuildCostRow(panel, offer);

    const bool affordable = offer.IsAffordable();
    // The three buttons stand 243 apart and are 230 wide, which leaves gaps of 13. The target
    // level is fixed here from the snapshot, not read at the press.
    lastActionButton = AddButton(
                           panel, "ActionButton", -243, BtnGreen, ActionLabel(offer), affordable,
                           Color::Hex(affordable ? 0xF2FFF5 : 0xF0F5FF),
                           [context, target = offer.level + 1] { DoUpgrade(context, target); }, offer.LockedReason())
                           .Get();
    // At least two levels must be affordable. When just one is, the button stays grey and says so;
    // when none is, it gives the same reason as the action button.
    const bool offersMax = offer.MaxGain() > 1;
    AddButton(
        panel, "MaxButton", 0, BtnGreen, MaxLabel(offer), offersMax, Color::Hex(offersMax ? 0xF2FFF5 : 0xC7CCDB),
        [context, offer] {
            // Several levels are spent at once, so this asks first, while the one-level button
            // upgrades directly. The handler keeps its own copy of the offer, as Build's reference
            // ends with the call.
            offer.ConfirmMaxUpgrade([context, target = offer.maxLevel] { DoUpgrade(context, target); });
        },
        affordable ? LockedButton::kMaxNeedsTwoLevels : offer.LockedReason());
    AddButton(panel, "CloseButton", 243, BtnRed, "CLOSE", true, kWhite, close);
}

}  // namespace

void Open(const Widget& canvasRoot, const OwnedHero& hero, int skillIndex, Action onChanged) {
    if (!canvasRoot || !hero.data || skillIndex < 0 || skillIndex >= Count(hero.data->skills)) return;
    // A hero's list may hold an empty entry within its range.
    if (!hero.data->skills[skillIndex]) return;
    const Context context{canvasRoot, hero, skillIndex, std::move(onChanged)};
    // Comes after the checks, so a call with bad arguments leaves the present popup open.
    canvasRoot.Find(RootName).Destroy();

    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Without a profile the popup still opens, with the offer's initial level and holdings.
    const SkillOffer offer = SkillOffer::For(profile.get(), *hero.data, skillIndex);
    // Runs on each reopening as well, so a player who has just used up the tomes is noted too.
    if (profile) offer.NoteIfBlocked(*profile, "skill_info_popup");
    Build(context, offer);
    if (SkillOnboarding::IsPending()) TutorialPopup::NotifyAction("skill_medallion_open");
}

Widget LastActionButton() { return lastActionButton; }

std::vector<Widget> LastUpgradeDetails() {
    const Widget button = lastActionButton;
    if (!button) return {};
    const Widget panel = button.Parent();
    // These are the names given in Build and BuildHeading; renaming a part there breaks the lookup
    // here.
    return {panel["PreviewTextArea"], panel["Desc"], panel["LevelBadge"], panel["IconFrame"], panel["Banner"]};
}

}  // namespace qv::SkillInfoPopup
