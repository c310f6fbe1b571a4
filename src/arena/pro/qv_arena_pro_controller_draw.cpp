// What the arena screen shows: the player's numbers, the rank banner, the defence and the opponent rows.
#include "app/game_services.h"
#include "arena/ladder_attack_start.h"
#include "arena/ladder_manager.h"
#include "arena/pro/defense_slot_view.h"
#include "arena/pro/opponent_row_view.h"
#include "arena/pro/qv_arena_pro_controller.h"
#include "arena/pvp_manager.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "base/clock.h"
#include "base/format.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/assets/assets.h"
#include "ui/common/reward_icons.h"
#include "ui/common/toast.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

using Controller = QVArenaProController;
using ArenaController::Difficulty;

constexpr Color kAttemptsLeft{0.984f, 0.933f, 0.694f, 1};
constexpr Color kNoAttempts{1, 0.42f, 0.42f, 1};
constexpr Color kUnknown{0.72f, 0.70f, 0.76f, 1};
constexpr const char* kClimbToEarn = "Climb the ladder to earn daily rewards";
// Counts rows built, not entries read, so an entry that is skipped does not use up a place.
constexpr size_t kMaxRows = 3;

// Decides between real figures and "--". The offline backend's counters count as known at once;
// with a server they do not until LadderManager holds the authoritative state.
bool KnowsLadderState() { return GameServices::IsOffline() || LadderManager::HasAuthoritativeArenaState(); }

// Until the next 00:00 UTC, as "5h 12m".
std::string UntilDailyReset() {
    const DateTime now = Clock::UtcNow();
    // Seconds are cut off: at 18:47:30 there are 312 whole minutes left, shown as "5h 12m", and
    // the last minute of the day reads "0h 0m".
    const int minutes = static_cast<int>((now.Date().AddDays(1) - now).TotalMinutes());
    return fmt::format("{}h {}m", minutes / 60, minutes % 60);
}

const HeroData* HeroOf(const std::string& heroId) { return heroId.empty() ? nullptr : HeroDatabase::GetById(heroId); }

}  // namespace

// Adding total - 1 before the division rounds up: rank 7 of 200 gives (700 + 199) / 200 = 4. The
// product is 64-bit because rank × 100 could overflow an int. totalPlayers must be at least 1,
// which UpdateRankBanner checks first.
int Controller::TopPercent(int rank, int totalPlayers) {
    // Whole numbers only: ceil(rank × 100 / total).
    const int64_t percent = (int64_t{rank} * 100 + totalPlayers - 1) / totalPlayers;
    // A rank past the known total would exceed 100: 250 of 200 works out at 125 and is shown as
    // 100.
    return static_cast<int>(std::clamp<int64_t>(percent, 1, 100));
}

// Ranks from 51 on, and ranks below 1, have no tier and give an empty string.
std::string Controller::TierIdForRank(int rank) {
    if (rank == 1) return "rank1";
    if (rank == 2) return "rank2";
    if (rank == 3) return "rank3";
    if (rank >= 4 && rank <= 10) return "top10";
    if (rank >= 11 && rank <= 50) return "top50";
    return "";
}

Sprite Controller::RarityFrame(Rarity rarity) {
    using RewardIcons::FrameColor;
    switch (rarity) {
        case Rarity::Rare: return RewardIcons::GetFrameSprite(FrameColor::Blue);
        case Rarity::Epic: return RewardIcons::GetFrameSprite(FrameColor::Purple);
        case Rarity::Legendary: return RewardIcons::GetFrameSprite(FrameColor::Red);
        case Rarity::Uncommon: return RewardIcons::GetFrameSprite(FrameColor::Green);
        default: return RewardIcons::GetFrameSprite(FrameColor::Brown);
    }
}

// Against a playerPower of 1000, 850 is Easy, 1050 Normal and 1200 Hard. Power below 1 is caught
// first, since it is the divisor; BuildRows passes 0 when there is no profile, so its rows then
// read Normal.
Difficulty Controller::ComputeDifficulty(int64_t enemyPower, int playerPower) {
    if (playerPower < 1) return Difficulty::Normal;
    const float ratio = static_cast<float>(enemyPower) / static_cast<float>(playerPower);
    if (ratio < 0.9f) return Difficulty::Easy;
    return ratio <= 1.1f ? Difficulty::Normal : Difficulty::Hard;
}

ArenaController::OpponentData Controller::ToRowData(const LadderEntry& entry) {
    ArenaController::OpponentData data{.rank = entry.rank,
                                       .name = entry.displayName,
                                       .power = entry.teamPower,
                                       .eventPoints = std::max(0, entry.arenaEventPointsOnWin),
                                       .eventBountyAvailable = entry.arenaEventBountyAvailable};
    // The entry's lists may be shorter than three. A place without a hero keeps its default
    // portrait and frame, and missing levels or stars become 0.
    for (size_t index = 0; index < 3; ++index) {
        const HeroData* hero = HeroOf(index < entry.defenseHeroIds.size() ? entry.defenseHeroIds[index] : "");
        if (hero) {
            data.heroPortraits[index] = Assets::LoadSprite(hero->portrait);
            data.heroFrames[index] = RarityFrame(hero->rarity);
        }
        data.heroLevels[index] = index < entry.defenseHeroLevels.size() ? entry.defenseHeroLevels[index] : 0;
        data.heroStars[index] = index < entry.defenseHeroStars.size() ? entry.defenseHeroStars[index] : 0;
    }
    return data;
}

void Controller::ShowNoAttacksToast() { Toast::Show("No attacks left today — resets in " + UntilDailyReset(), 2.5f); }

void Controller::UpdateResetLabel() {
    if (!attemptsResetLabel) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Shown only once the count is known and used up; a count not yet confirmed must not announce
    // a reset.
    const bool visible = profile && KnowsLadderState() && profile->pvpDailyAttacks < 1;
    Widget label(attemptsResetLabel);
    if (label->IsActive() != visible) label.Active(visible);
    if (visible) attemptsResetLabel->SetText("Resets in " + UntilDailyReset());
}

void Controller::RefreshPlayerStats(const PlayerProfile* profile) {
    if (!profile) return;
    const int max = PvPManager::MAX_DAILY_ATTACKS;
    const bool known = KnowsLadderState();
    if (winsValue) winsValue->SetText(known ? std::to_string(profile->pvpWins) : "--");
    if (lossesValue) lossesValue->SetText(known ? std::to_string(profile->pvpLosses) : "--");
    if (!attemptsValue) return;
    const int left = std::clamp(profile->pvpDailyAttacks, 0, max);
    attemptsValue->SetText(known ? fmt::format("{}/{} left", left, max) : fmt::format("--/{} left", max));
    attemptsValue->SetColor(!known ? kUnknown : left > 0 ? kAttemptsLeft : kNoAttempts);
}

void Controller::RefreshDefensePower(const PlayerProfile* profile) {
    if (teamPowerValue) {
        teamPowerValue->SetText(profile && KnowsLadderState() ? Grouped(LadderManager::CurrentDefensePower) : "--");
    }
}

void Controller::UpdateRankBanner(int rank) {
    const int total = LadderManager::TotalPlayers;
    const bool ranked = rank >= 1;
    if (rankNumber) rankNumber->SetText(ranked ? "#" + Grouped(rank) : "—");
    if (tierLabel) {
        // The total is tested before TopPercent divides by it. A ranked player without a known
        // total gets the bare rank.
        tierLabel->SetText(!ranked     ? "Unranked"
                           : total < 1 ? "Rank " + Grouped(rank)
                                       : fmt::format("Top {}%", TopPercent(rank, total)));
    }
    if (ranksToLabel) {
        // Rank 37 reads "27 ranks to Top 10".
        ranksToLabel->SetText(!ranked      ? "Win a battle to enter the ladder"
                              : rank <= 10 ? "You're in the Top 10!"
                                           : Grouped(rank - 10) + " ranks to Top 10");
    }
    if (tierBarFill) {
        // Rank 1 fills the bar: of 200 players, rank 51 gives 1 - 50 / 200 = 0.75 and rank 200
        // gives 0.005. Unranked or without a total it is empty.
        const float fill = ranked && total >= 1 ? 1 - static_cast<float>(rank - 1) / static_cast<float>(total) : 0;
        tierBarFill->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
    }
    if (dailyRewardLabel) {
        // Unranked players skip the lookup; they and ranks for which it finds no reward get the
        // fallback text.
        const std::optional<PendingLadderReward> reward = ranked ? LadderRewardTiers::ForRank(rank, "") : std::nullopt;
        dailyRewardLabel->SetText(
            reward ? fmt::format("Rank #{}  →  {} gems daily", Grouped(rank), Grouped(reward->gems)) : kClimbToEarn);
    }
}

void Controller::RefreshDefense() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Runs over the slots rather than the team, so a slot whose hero was removed is drawn empty
    // again.
    for (size_t index = 0; index < defenseSlots.size(); ++index) {
        const Ref<DefenseSlotView>& slot = defenseSlots[index];
        if (!slot) continue;
        const std::string heroId =
            profile && index < profile->pvpDefenseTeam.size() ? profile->pvpDefenseTeam[index] : "";
        const HeroData* hero = HeroOf(heroId);
        // A defender the player does not own still shows its portrait, with level 0.
        const OwnedHeroData* owned = profile && hero ? profile->FindOwnedHero(heroId) : nullptr;
        slot->SetHero(hero ? Assets::LoadSprite(hero->portrait) : Sprite(), owned ? owned->level : 0);
        slot->SetClick([this] { OpenDefenseSetup(); });
    }
}

void Controller::ClearOpponentRows() {
    if (opponentList) opponentList->DestroyChildren();
    _rows.clear();
}

void Controller::BuildRows(const std::vector<std::shared_ptr<LadderEntry>>& entries) {
    ClearOpponentRows();
    if (opponentRowPrefab.empty() || !opponentList) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int playerPower = profile ? ArenaPowerModelV2::ComputeBestOwnedAttackTeamPower(*profile, 3) : 0;
    // With the offline backend this call can also restore the day's attacks in the profile, so it
    // is more than a read. Its answer is taken once and serves all rows.
    const bool canAttack = profile && PvPManager::HasAttacksRemaining(*profile);
    for (const std::shared_ptr<LadderEntry>& entry : entries) {
        if (_rows.size() >= kMaxRows) break;
        if (!entry || entry->isYou) continue;
        Widget copy = opponentList.AddTemplate(opponentRowPrefab);
        Ref<OpponentRowView> row = copy.With<OpponentRowView>();
        row->Setup(ToRowData(*entry), ComputeDifficulty(entry->teamPower, playerPower));
        // The click handler holds its own shared_ptr to the entry, so the entry outlives the list
        // passed in here.
        row->SetAttack([this, entry] { OnAttackOpponent(entry); }, canAttack, &ShowNoAttacksToast,
                       canAttack ? "" : "0 LEFT");
        if (canAttack && row->attackLabel) {
            // Rank 40 attacking rank 25 reads "CLIMB +15"; attacking rank 38 gains only 2 and
            // stays "ATTACK". A target ranked below the player counts as 0.
            const int climb = std::max(0, LadderManager::CurrentRank - entry->rank);
            row->attackLabel->SetText(climb < 4 ? "ATTACK" : fmt::format("CLIMB +{}", climb));
        }
        _rows.push_back(row);
    }
    // The pulse goes on the first row alone, and its settings are applied just when it is newly
    // added, so a pulse already on the button keeps its own.
    if (canAttack && !_rows.empty() && _rows.front()->attackButton) {
        Widget button(_rows.front()->attackButton);
        if (!button->GetComponent<UIGentlePulse>()) {
            UIGentlePulse& pulse = button.With<UIGentlePulse>();
            pulse.scaleAmplitude = 0.04f;
            pulse.speed = 2;
        }
    }
}

void Controller::OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::Instance() || !entry || !profile) return;
    StartLadderAttack(*profile, entry);
}

}  // namespace qv
