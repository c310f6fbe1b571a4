// The lobby's GUILD DAMAGE and REWARD TIERS popups. Each opens at once with what the lobby knows, reads the status
// again behind it, and says plainly when what it shows is older. One is open at a time; a late answer writes only into
// the popup of its own generation and kind.
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_lobby_info.h"
#include "raid/rules/raid_result_texts.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {

namespace {

constexpr Color kInk{0.96f, 0.93f, 0.86f, 1};
constexpr Color kDim{0.78f, 0.74f, 0.66f, 1};
constexpr Color kGold{1, 0.82f, 0.3f, 1};
constexpr Color kViolet{0.74f, 0.52f, 1, 1};
constexpr Color kReached{0.66f, 1, 0.78f, 1};
constexpr Color kUnreached{1, 0.95f, 0.86f, 1};
constexpr Vec2 kPanelSize{880, 880};
constexpr float kTierRowHeight = 116;
constexpr float kChipStep = 84;
// The gem stands in wherever a reward has no picture of its own.
constexpr const char* kShardGem = "icon/shard_epic";
constexpr const char* kDuzororShard = "portrait/Duzoror";

// Several shard categories share one gem sprite, so the tint is what tells them apart. A category
// not listed gets a pale gray.
Color RelicShardTint(ItemCategory category) {
    switch (category) {
        case ItemCategory::UpgradeStardust: return {0.62f, 0.95f, 1.0f, 1};
        case ItemCategory::RelicShardEpic: return {0.78f, 0.55f, 1.0f, 1};
        case ItemCategory::RelicShardLegendary: return {1.0f, 0.82f, 0.35f, 1};
        case ItemCategory::RelicShardUncommon: return {0.55f, 0.92f, 0.62f, 1};
        case ItemCategory::RelicShardRare: return {0.42f, 0.72f, 1.0f, 1};
        default: return {0.86f, 0.86f, 0.92f, 1};
    }
}

// Chips are 80 wide and step by 84, which leaves a gap of 4. Index 2 therefore stands at 300 + 2 *
// 84 = 468.
void AddChip(Widget row, int index, const SpriteSource& icon, Color tint, const std::string& amount) {
    Widget chip = row.Add("Chip").Left({80, 40}, {300 + kChipStep * index, -16});
    chip.Add("Icon").Left({40, 40}).Icon(icon, tint);
    chip.Add("Amount")
        .Left({44, 40}, {40, 0})
        .Text(amount, {.size = 20, .bold = true, .color = kInk, .align = Align::Left, .minSize = 12, .wrap = false});
}

}  // namespace

void RaidLobbyController::ShowLeaderboardModal() { OpenRaidInfoPopup(false); }

void RaidLobbyController::ShowTiersModal() { OpenRaidInfoPopup(true); }

// A request is ignored while a popup is open. The frame must be built before it is filled, because
// filling writes into the content widget the frame creates, and the refresh starts last so that
// known data is already on show while it runs.
void RaidLobbyController::OpenRaidInfoPopup(bool tiers) {
    if (_raidInfoPanel) return;
    // The number goes up on opening and again on closing. If the first popup is 1, closing makes
    // it 2 and the next popup is 3, so an answer still carrying 1 matches nothing.
    const int generation = ++_raidInfoPopupGeneration;
    _raidInfoPanel = BuildRaidInfoFrame(tiers, generation);
    FillRaidInfoPopup(LastStatusBelongsToCurrentAccount() ? &*_lastStatus : nullptr);
    RefreshRaidInfoPopupAsync(generation, tiers);
}

Widget RaidLobbyController::BuildRaidInfoFrame(bool tiers, int generation) {
    // FillRaidInfoPopup and the currency check both read this flag, so it must be set before
    // either runs.
    _raidInfoPopupShowsTiers = tiers;
    _raidInfoBackdrop = _root.Add(tiers ? "TiersBackdrop" : "DamageBackdrop").Stretch().Image({0, 0, 0, 0.82f});
    // The backdrop takes the taps, so the lobby's buttons behind it cannot be pressed while the
    // popup is open.
    _raidInfoBackdrop.CatchTaps();
    Widget panel =
        PopupFrame::Dress(_raidInfoBackdrop.Add(tiers ? "RewardTiersPanel" : "GuildDamagePanel").Centered(kPanelSize));
    // The corner button, the back key and the CLOSE bar share this closure. It carries the popup's
    // own generation, so a second close does nothing.
    const auto close = [this, generation] { CloseRaidInfoPopup(generation); };
    PopupFrame::TitleBand(panel, tiers ? "REWARD TIERS" : "GUILD DAMAGE", 560);
    PopupFrame::CloseButton(panel, close, 80, 62);
    BackKey::Join(panel, close);
    panel.Add(tiers ? "HeaderGem" : "DamageCrest")
        .Top({64, 64}, {0, -84})
        .Icon(tiers ? kShardGem : "icon/guild", tiers ? kViolet : kWhite);
    // The list starts lower for tiers to make room for the subtitle. The refresh line sits 34
    // above it, at 202 for tiers and 166 for damage.
    float listTop = 200;
    if (tiers) {
        panel.Add("Subtitle")
            .AlongTop(36, -160, 60)
            .Text("SLAY DUZEZO - EARN THE GUILD VICTORY BONUS",
                  {.size = 22, .color = kGold, .minSize = 14, .wrap = false, .italic = true});
        listTop = 236;
    } else {
        panel.Add("Divider").AlongTop(4, -166, 120).Image("ui/divider_gold", kWhite, kGold);
    }
    _raidInfoRefreshText =
        panel.Add("Status")
            .AlongTop(30, -(listTop - 34), 60)
            .Text(RaidLobbyInfo::kUpdating, {.size = 20, .bold = true, .color = kGold, .minSize = 12, .wrap = false});
    // The content grows with its rows, which is what gives a long list something to scroll.
    _raidInfoContent = panel.Add(tiers ? "TiersScroll" : "DamageList")
                           .Stretch({40, listTop, 40, 150})
                           .ScrollContent({.elasticity = 0.08f, .deceleration = 0.12f})
                           .Column({.spacing = tiers ? 16.0f : 6.0f,
                                    .align = Align::Top,
                                    .padding = {8, 4},
                                    .controlWidth = true,
                                    .expandWidth = true})
                           .FitHeight();
    panel.Add("CloseBar")
        .Bottom({300, 96}, {0, 36})
        .Sliced("ui/button_gray")
        .Button(this, close)
        .Label("CLOSE", {.size = 34, .bold = true});
    return panel;
}

// Raising the generation makes a refresh still in flight stale. Destroying the backdrop takes the
// panel and its children with it, and all four handles are then emptied, because OpenRaidInfoPopup
// refuses to open while _raidInfoPanel is set.
void RaidLobbyController::CloseRaidInfoPopup(int generation) {
    if (generation != _raidInfoPopupGeneration) return;
    ++_raidInfoPopupGeneration;
    _raidInfoBackdrop.Destroy();
    _raidInfoBackdrop = _raidInfoPanel = _raidInfoContent = _raidInfoRefreshText = {};
}

// Must be asked again after every wait, since the lobby may be gone or disabled, or the popup
// closed or replaced by then.
bool RaidLobbyController::RaidInfoPopupIsCurrent(int generation, bool tiers) const {
    return IsAlive() && IsActiveAndEnabled() && generation == _raidInfoPopupGeneration && _raidInfoPanel &&
           tiers == _raidInfoPopupShowsTiers;
}

Task<> RaidLobbyController::RefreshRaidInfoPopupAsync(int generation, bool tiers) {
    // The account is captured before the request, so the answer can be checked against whoever is
    // signed in when it arrives.
    const std::optional<RaidStatusAccountScope> scope = CaptureRaidStatusAccountScope();
    if (!scope || !RaidInfoPopupIsCurrent(generation, tiers)) co_return;
    std::shared_ptr<RaidStatusView> status;
    try {
        status = co_await GetRaidInfoStatusSingleFlight(*scope);
    } catch (const std::exception& fault) {
        // The failure is logged even if the popup has closed, but the line is changed only in the
        // popup that asked. Rows already on show stay, and the wording depends on whether they
        // come from this account's status.
        Log::Warning("[RaidLobby] Raid info refresh failed: {}", fault.what());
        if (RaidInfoPopupIsCurrent(generation, tiers)) {
            SetRaidInfoRefreshStatus(LastStatusBelongsToCurrentAccount() ? RaidLobbyInfo::kOfflineLastKnown
                                                                         : RaidLobbyInfo::kCouldNotLoad);
        }
        co_return;
    }
    // The account may have changed during the wait. An answer dropped here touches neither the
    // popup nor _lastStatus.
    if (!RaidInfoPopupIsCurrent(generation, tiers) || !RaidStatusAccountScopeIsCurrent(scope)) co_return;
    if (!status) {
        // A null answer is not an error. The popup is filled again from this account's last
        // status, which may have been replaced during the wait, and marked as last known.
        if (!LastStatusBelongsToCurrentAccount()) co_return SetRaidInfoRefreshStatus(RaidLobbyInfo::kCouldNotLoad);
        FillRaidInfoPopup(&*_lastStatus);
        co_return SetRaidInfoRefreshStatus(RaidLobbyInfo::kOfflineLastKnown);
    }
    // Must come before _lastStatus is replaced, because it compares the old state with the new one
    // to notice that a raid has ended.
    SynchronizeDifficultySelection(*status, *scope);
    // The status and its account are stored together, since the one may be shown only while the
    // other is signed in.
    _lastStatus = *status;
    _lastStatusScope = scope;
    PaintDifficulty();
    // A status without a boss id means the default boss. An id the database does not know leaves
    // the previous boss in place.
    const RaidBossDefinition* boss =
        status->raidBossId.empty() ? RaidBossDatabase::Default() : RaidBossDatabase::GetById(status->raidBossId);
    if (boss) _boss = boss;
    // _boss has to be settled by now, because the tier rows are taken from it as well as from the
    // status.
    FillRaidInfoPopup(status.get());
    SetRaidInfoRefreshStatus("");
}

// The popup's kind decides what is filled, so callers need not know which one is open.
void RaidLobbyController::FillRaidInfoPopup(const RaidStatusView* status) {
    if (_raidInfoPopupShowsTiers) return PopulateTiersPopup(status, RaidLobbyInfo::DamageForDisplay(status));
    PopulateDamagePopup(status);
}

void RaidLobbyController::PopulateDamagePopup(const RaidStatusView* status) {
    if (!_raidInfoContent || _raidInfoPopupShowsTiers) return;
    ClearRaidInfoContent();
    // The placeholder must cover a null status, because the rows below dereference it.
    if (const std::string placeholder = RaidLobbyInfo::DamagePlaceholder(status); !placeholder.empty())
        return AddRaidInfoPlaceholder(placeholder);
    for (const RaidLobbyInfo::DamageRow& row : RaidLobbyInfo::DamageRows(*status))
        AddDamageRow(row.rank, row.name, row.damage, row.mine);
}

void RaidLobbyController::PopulateTiersPopup(const RaidStatusView* status, int64_t damage) {
    if (!_raidInfoContent || !_raidInfoPopupShowsTiers) return;
    ClearRaidInfoContent();
    const std::vector<RaidRewardTier> tiers = RaidLobbyInfo::RewardTiersFor(status, _boss, _selectedDifficulty);
    if (tiers.empty()) return AddRaidInfoPlaceholder("No reward tiers are available.");
    // Reaching the threshold exactly counts: at a threshold of 1000, damage of 1000 is reached and
    // 999 is not.
    for (int i = 0; i < Count(tiers); ++i) AddRewardTierRow(i, tiers[i], damage >= tiers[i].damageThreshold);
}

// Filling happens on opening and again when the answer arrives, so the old rows must go first or
// they would stand twice.
void RaidLobbyController::ClearRaidInfoContent() { _raidInfoContent->DestroyChildren(); }

void RaidLobbyController::AddRaidInfoPlaceholder(const std::string& message) {
    _raidInfoContent.Add("Placeholder").Preferred({-1, 60}).Text(message, {.size = 26, .color = kDim, .italic = true});
}

void RaidLobbyController::SetRaidInfoRefreshStatus(const std::string& message) {
    _raidInfoRefreshText.SetText(message);
}

void RaidLobbyController::AddDamageRow(int rank, const std::string& name, int64_t damage, bool mine) {
    Widget row = _raidInfoContent.Add("DamageRow").Preferred({-1, 76});
    // Gold goes by rank and not by position, so rows that share rank 1 would all wear it.
    const bool first = rank == 1;
    if (first) row.Image({kGold.r, kGold.g, kGold.b, 0.22f});
    const Color accent = first ? kGold : kInk;
    row.Add("Rank").AlongLeft(90, 10).Text("#" + std::to_string(rank), {.size = 30, .bold = true, .color = accent});
    // The name is data of unknown length, so it is set as literal text, kept on one line and
    // allowed to shrink to 16. The player's own row is bold and ends in "(you)".
    row.Add("Name")
        .Stretch({110, 0, 220, 0})
        .Text(name + (mine ? "  (you)" : ""), {.size = 28,
                                               .bold = mine,
                                               .color = kInk,
                                               .align = Align::Left,
                                               .minSize = 16,
                                               .wrap = false,
                                               .literal = true});
    row.Add("Damage").AlongRight(200, -16).Text(RaidResultTexts::Short(damage),
                                                {.size = 28, .bold = true, .color = accent, .align = Align::Right});
    row.Add("Accent").AlongBottom(2, 0, 10).Image({kGold.r, kGold.g, kGold.b, 0.35f});
}

// The index counts from 0 and the badge from 1. Whether the tier is reached changes only the
// label's colour.
void RaidLobbyController::AddRewardTierRow(int index, const RaidRewardTier& tier, bool reached) {
    Widget row = _raidInfoContent.Add("TierRow").Preferred({-1, kTierRowHeight}).Sliced("ui/row");
    row.Add("Rank")
        .Left({72, 72}, {16, 0})
        .Image("ui/rank_badge")
        .Add("Number")
        .Stretch()
        .Text(std::to_string(index + 1), {.size = 28, .bold = true, .color = kInk});
    row.Add("Label")
        .Box(104, 16, 190, 44)
        .Text(tier.label, {.size = 28,
                           .bold = true,
                           .color = reached ? kReached : kUnreached,
                           .align = Align::Left,
                           .minSize = 16,
                           .wrap = false});
    row.Add("Threshold")
        .Box(104, 60, 190, 36)
        .Text(RaidLobbyInfo::ThresholdLine(tier), {.size = 22, .color = kDim, .align = Align::Left, .wrap = false});
    const std::vector<RaidLobbyInfo::RewardChip> chips = RaidLobbyInfo::ChipsOf(tier);
    // The position in the list is also the chip's slot, so chips appear from left to right in the
    // order ChipsOf gives them.
    for (int i = 0; i < Count(chips); ++i) {
        const RaidLobbyInfo::RewardChip& chip = chips[i];
        switch (chip.kind) {
            case RaidLobbyInfo::ChipKind::Gold: AddChip(row, i, "icon/coin", kWhite, chip.amount); break;
            case RaidLobbyInfo::ChipKind::Item: {
                const ItemData* item = ItemDatabase::GetItem(chip.category);
                // Both an unknown item and an item without an icon fall back to the tinted gem, so
                // the amount is still shown.
                if (item && !item->icon.empty()) {
                    AddChip(row, i, item->icon, kWhite, chip.amount);
                } else {
                    AddChip(row, i, kShardGem, RelicShardTint(chip.category), chip.amount);
                }
                break;
            }
            case RaidLobbyInfo::ChipKind::DuzororShards: AddChip(row, i, kDuzororShard, kWhite, chip.amount); break;
            case RaidLobbyInfo::ChipKind::HeroShards: AddChip(row, i, HeroShardIcon(chip.heroId), kWhite, chip.amount);
        }
    }
}

// The cheap answers come first: the fixed portrait, matched without regard to case, then the gem
// for an empty id. Only other ids reach the database.
SpriteSource RaidLobbyController::HeroShardIcon(const std::string& heroId) {
    if (EqualsIgnoreCase(heroId, "Duzoror")) return kDuzororShard;
    if (heroId.empty()) return kShardGem;
    const HeroData* hero = HeroDatabase::GetById(heroId);
    // An id the plain lookup does not find gets a second try as a server's name for a hero.
    if (!hero) hero = HeroDatabase::ResolveServerHero(heroId);
    // An unknown hero and one without a portrait both end at the gem, so a hero chip never lacks
    // an icon.
    return hero && !hero->portrait.empty() ? SpriteSource(hero->portrait) : SpriteSource(kShardGem);
}

}  // namespace qv
