/*
 * Turns the code of a refused battle start into a next step and a sentence for the player. An
 * ordered table gives both, and the retry query, the stale-arena query and the message go through
 * the same search, so button and text come from one row. Some rows depend on the battle that is
 * chosen at the time of the call, so one code can give another answer after that choice changes. A
 * code without a row leads to neither step and falls back to the server's words or a general
 * sentence.
 */
#include "prep/squad/battle_start_refusal.h"

#include "arena/pvp_context.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "prep/battle_choice.h"

namespace qv {
namespace {

// Explain offers no step: both queries answer false for it, just as for a code that has no row.
enum class Next { Explain, Retry, BackToArena };

bool IsArena() { return PvPContext::IsActiveMatch(); }
bool IsHardDungeon() {
    return BattleChoice::IsDungeon() &&
           DungeonWeeklyRotation::UsesHardCampaignBalance(CampaignContext::SelectedChapter());
}
// With no chapter selected this is false, so invalid_stage goes on to the general row.
bool IsAscendant() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    return chapter && FactionCampaignProgression::IsAscendantChapter(chapter->chapterNumber);
}

// The first row that has the code and whose condition holds decides. One without a message passes the server's on.
struct Reason {
    std::vector<std::string_view> codes;
    Next next;
    std::string_view message = {};
    // Null means the row holds for any battle. The function is called at the search, not when the
    // table is built, so it sees the current choice.
    bool (*when)() = nullptr;
};

// Null when no row fits, which includes an empty code. The result points into the static table, so
// it stays valid and must not be freed.
const Reason* FindReason(std::string_view code) {
    using enum Next;
    // Rows with a condition must stand before the plain row for the same code, or they would never
    // be reached. For timeout in an Arena match the IsArena row gives the Arena text; elsewhere
    // that row fails and the next one answers. Of the invalid_stage rows, hard dungeon is tried
    // first, then hard tier, then ascendant, then the plain one.
    static const Reason kReasons[] = {
        {{"arena_ticket_lifetime_invalid", "arena_match_hash_mismatch", "arena_power_mismatch",
          "arena_ticket_identity_mismatch", "arena_team_power_mismatch", "arena_snapshot_hash_mismatch",
          "arena_ticket_invalid", "arena_ticket_missing", "arena_ticket_context_mismatch"},
         BackToArena,
         "Arena combat data changed. Return to Arena and select the opponent again."},
        {{"opponent_changed"},
         BackToArena,
         "That opponent's rank changed. Return to Arena and choose another opponent."},
        {{"arena_defender_unavailable", "invalid_defender_team"},
         BackToArena,
         "That opponent is not ready yet. Return to Arena and choose another opponent."},

        {{"economy_recovery_pending", "player_resource_lock_unavailable", "battle_integrity_authority_unavailable",
          "resource_recovery_pending", "player_resource_processing"},
         Retry,
         "Your account is still syncing. Please wait a moment, then retry."},
        {{"battle_result_submission_in_progress", "battle_result_pending"},
         Retry,
         "Your previous battle is still syncing. Reconnect, then retry."},
        {{"upgrade_syncing"}, Retry, "Your upgrades are still syncing. Please wait a moment, then retry."},
        {{"battle_start_in_progress"}, Retry, "The battle start is already being checked. Please wait a moment."},
        {{"parse_error"},
         Retry,
         "The Arena response could not be verified. Tap Retry to check the same request.",
         IsArena},
        {{"parse_error"}, Retry, "The battle response could not be verified. Tap Retry to check the same request."},
        {{"rate_limited"}, Retry, "The Arena is not ready yet. Try again in a moment.", IsArena},
        {{"rate_limited"}, Retry, "The battle service is busy. Try again in a moment."},
        {{"timeout"}, Retry, "The Arena is responding slowly. Please try again.", IsArena},
        {{"timeout"}, Retry, "The battle service is responding slowly. Please try again."},
        {{"cloudscript_error", "transport_error", "network_error"}, Retry},

        {{"invalid_arena_team", "invalid_attacker_team"},
         Explain,
         "Your selected Arena team could not be verified. Reopen the Arena and try again."},
        {{"arena_ticket_schema_unsupported", "arena_snapshot_revision_mismatch", "arena_attacker_revision_unsupported",
          "arena_combat_revision_mismatch"},
         Explain,
         "Arena is updating. No attempt was used. Please try again shortly."},
        {{"no_arena_attempts"}, Explain, "No Arena attacks remaining today."},
        {{"faction_hero_required"}, Explain, "Only owned heroes from the selected faction can enter this campaign."},
        {{"not_enough_faction_orders"}, Explain, "You do not have enough War Orders to start this battle."},
        {{"not_enough_energy"}, Explain, "Not enough Energy."},
        {{"energy_reward_syncing"}, Explain, "Your new Energy is still syncing. Tap Retry in a moment."},
        {{"stage_already_cleared"}, Explain, "Already cleared this week. The Crypt resets with the new element."},
        {{"dungeon_rotation_ended"}, Explain, "The Crypt rotation just reset. Return to the Crypt and start again."},
        {{"feature_unavailable"},
         Explain,
         "Faction Campaigns are temporarily unavailable while access syncs. Reconnect and try again.",
         BattleChoice::IsFactionBattleSelected},
        {{"feature_unavailable"}, Explain, "This battle mode is temporarily unavailable. Please try again shortly."},
        {{"invalid_team"},
         Explain,
         "Your faction team could not be verified. Select only owned heroes from the chosen faction.",
         BattleChoice::IsFactionBattleSelected},
        {{"invalid_team"}, Explain, "Your selected team could not be verified. Reopen team selection and try again."},
        {{"stage_locked"}, Explain, "Clear Chapter 3-10 to unlock the Crypt.", BattleChoice::IsDungeon},
        {{"stage_locked"}, Explain, "Complete the previous stage first."},
        {{"invalid_stage"},
         Explain,
         "Hard Dungeon is still updating. No entry or reward was used. Please try again after the battle service "
         "update.",
         IsHardDungeon},
        {{"invalid_stage"},
         Explain,
         "Hard Campaign is still updating. No Energy or reward was used. Please try again after the battle service "
         "update.",
         BattleChoice::IsHardTier},
        {{"invalid_stage"},
         Explain,
         "Ascendant Faction Campaign is still updating. No War Order or reward was used. Please try again after the "
         "battle service update.",
         IsAscendant},
        {{"invalid_stage"}, Explain, "This battle is not available on the current battle service. No entry was used."},
    };
    // A failed condition passes over just that row: stage_locked outside a dungeon skips the
    // Chapter 3-10 text and ends at "Complete the previous stage first."
    return FindIf(kReasons, [&](const Reason& row) { return Contains(row.codes, code) && (!row.when || row.when()); });
}

bool LeadsTo(std::string_view code, Next next) {
    const Reason* reason = FindReason(code);
    return reason && reason->next == next;
}

}  // namespace

bool BattleStartRefusal::ShouldShowBattleStartRetry() const { return LeadsTo(code, Next::Retry); }

bool BattleStartRefusal::IsStaleArenaStartCode() const { return LeadsTo(code, Next::BackToArena); }

// Both codes share one BackToArena row, so whenever this is true IsStaleArenaStartCode is true
// too, and a caller that tells them apart must ask this first. The codes are repeated here, so a
// new one in that row has to be added here as well to count.
bool BattleStartRefusal::IsDefenderUnavailable() const {
    return code == "arena_defender_unavailable" || code == "invalid_defender_team";
}

std::string BattleStartRefusal::BattleStartFailureMessage() const {
    if (const Reason* reason = FindReason(code); reason && !reason->message.empty())
        return std::string(reason->message);
    // Tested before the prefix goes on, or a blank message would leave the player with a bare
    // "Battle could not start: ".
    if (IsBlank(serverMessage)) return "The battle could not start. Please try again.";
    // Reached by codes without a row and by rows without a message: transport_error with the
    // server text "offline" gives "Battle could not start: offline" outside Arena.
    return (IsArena() ? "Arena could not start: " : "Battle could not start: ") + serverMessage;
}

}  // namespace qv
