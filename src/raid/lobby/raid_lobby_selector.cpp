// The RAID TIER selector: the leader of an idle raid chooses Normal or Hard before starting it; a raid under way shows
// its own tier, and a change of account or the end of a raid starts over at Normal.
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_entry_rules.h"
#include "ui/common/locked_button.h"

namespace qv {

namespace {

constexpr Color kLightGold{1, 0.88f, 0.6f, 1};
constexpr Color kDim{0.78f, 0.74f, 0.66f, 1};
constexpr Color kNormalTint{0.48f, 0.7f, 0.4f, 1};
constexpr Color kHardTint{0.8f, 0.34f, 0.22f, 1};
constexpr const char* kTierFace = "ui/button_white";
constexpr Color kUnselected{0.34f, 0.32f, 0.36f, 1};
constexpr Color kUnselectedHighlight{0.44f, 0.41f, 0.46f, 1};
constexpr Color kSelectedLabel{1, 0.94f, 0.76f, 1};
constexpr Color kUnselectedLabel{0.74f, 0.71f, 0.74f, 1};
constexpr Color kMarker{1, 0.78f, 0.3f, 0.95f};

// A straight mix of all four channels, where share 0 gives the first colour and 1 the second. From
// 0.48 towards 1 with a share of 0.14, a channel becomes 0.48 + 0.52 * 0.14, about 0.55.
Color Toward(Color from, Color to, float share) {
    return {from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share, from.b + (to.b - from.b) * share,
            from.a + (to.a - from.a) * share};
}

// A tier that cannot be chosen now wears the plain gray face; its marker still shows the tier in force.
void TintTier(Widget button, bool selected, Color tint, bool locked, const std::string& why) {
    LockedButton::Set(button, locked, kTierFace, why);
    // The pressed colour is darkened from whichever face is on show, selected or not. The disabled
    // colour is white, so the locked face appears without the tier's tint.
    const Color normal = selected ? tint : kUnselected;
    button.Tints({.normal = normal,
                  .highlighted = selected ? Toward(tint, kWhite, 0.14f) : kUnselectedHighlight,
                  .pressed = Toward(normal, kBlack, 0.18f),
                  .disabled = kWhite});
    button["Label"].With<Text>().SetColor(selected ? kSelectedLabel : kUnselectedLabel);
}

// The marker goes back through the reference, so the caller can keep it in a field. It starts
// hidden, and RepaintDifficultySelector decides which of the two is lit.
Widget AddTierButton(Widget panel, const char* name, const char* label, float x, Widget& marker, Action choose,
                     Owner owner) {
    Widget button = panel.Add(name).Right({190, 64}, {x, 6}).Sliced(kTierFace).Button(owner, std::move(choose));
    button.Label(label, {.size = 21, .bold = true, .minSize = 14, .wrap = false, .spacing = 6}, {8, 0});
    marker = button.Add(std::string(name) + "Selected").AlongBottom(6, 2, 14).Image(kMarker);
    marker.Active(false);
    return button;
}

}  // namespace

// Both buttons lead to SelectDifficulty, which checks again whether the choice is allowed, so a
// tap does not rely on how the button was last painted.
void RaidLobbyController::BuildDifficultySelector(Widget column) {
    _difficultyPanel = column.Add("RaidDifficultySelector").Top({560, 112}, {0, -118});
    _difficultyPanel.Add("Title")
        .Left({150, 40}, {0, 12})
        .Text("RAID TIER", {.size = 24, .bold = true, .color = kLightGold, .align = Align::Left, .spacing = 8});
    _difficultyPanel.Add("Divider").Left({2, 56}, {160, 6}).Image({kLightGold.r, kLightGold.g, kLightGold.b, 0.4f});
    _normalBtn = AddTierButton(
        _difficultyPanel, "Normal", "NORMAL", -200, _normalDifficultyMarker,
        [this] { SelectDifficulty(RaidDifficulty::Normal); }, this);
    _hardBtn = AddTierButton(
        _difficultyPanel, "Hard", "HARD", 0, _hardDifficultyMarker, [this] { SelectDifficulty(RaidDifficulty::Hard); },
        this);
    _difficultyHintText = _difficultyPanel.Add("Hint").AlongBottom(34, 0).Text(
        "LEADER CHOOSES",
        {.size = 20, .color = kDim, .minSize = 12, .wrap = false, .overflow = TextOverflow::Ellipsis});
    // The panel stays hidden until a repaint brings a status with a guild.
    _difficultyPanel.Active(false);
}

void RaidLobbyController::SynchronizeDifficultySelection(const RaidStatusView& status,
                                                         const RaidStatusAccountScope& scope) {
    // Only a step from another state to idle ends a raid. A first status has nothing before it and
    // does not count, and idle followed by idle leaves the leader's choice alone.
    const bool raidEnded = _lastStatus && _lastStatus->state != RaidState::Idle && status.state == RaidState::Idle;
    // A choice made under another account must not carry over, so a new scope starts again at
    // Normal.
    if (!RaidStatusScopesMatch(_difficultySelectionScope, scope) || raidEnded)
        _selectedDifficulty = RaidDifficulty::Normal;
    _difficultySelectionScope = scope;
    // The leader of an idle raid keeps the local choice across refreshes: Hard picked before an
    // idle answer is still Hard after it, unless the status does not support Hard. In every other
    // case the status's own tier replaces the local one.
    if (status.state == RaidState::Idle && status.isLeader) {
        if (!RaidDifficultySelectorPolicy::SupportsHard(&status)) _selectedDifficulty = RaidDifficulty::Normal;
    } else {
        _selectedDifficulty = RaidDifficultySelectorPolicy::Normalize(status.difficultyTier);
    }
}

void RaidLobbyController::RepaintDifficultySelector(const RaidStatusView* status) {
    const bool shown = status && !status->noGuild;
    _difficultyPanel.Active(shown);
    // Set before the early return, so the label follows the selection even when the panel is
    // hidden. While a start is under way the label is left as it is.
    if (!_startingRaid) _startBtn["Label"].SetText(RaidDifficultySelectorPolicy::StartButtonLabel(_selectedDifficulty));
    // Past this point the status is not null, which the state check below relies on.
    if (!shown) return;
    const bool saving = RaidManager::HasPendingAttemptSubmission();
    const bool normalOpen = RaidDifficultySelectorPolicy::CanChange(status, _startingRaid, saving);
    const bool hardChoosable =
        RaidDifficultySelectorPolicy::CanChoose(status, RaidDifficulty::Hard, _startingRaid, saving);
    // This decides only the wording, while hardChoosable decides the lock. An unlocked Hard that
    // cannot be chosen right now therefore still reads "HARD", as it does in a raid that is not
    // idle.
    const bool hardOpen =
        RaidDifficultySelectorPolicy::SupportsHard(status) && RaidDifficultySelectorPolicy::IsHardUnlocked(status);
    _hardBtn["Label"].SetText(status->state != RaidState::Idle || hardOpen ? "HARD" : "HARD LOCKED");
    const bool hard = _selectedDifficulty == RaidDifficulty::Hard;
    // The markers follow the selection and not the locks, so exactly one is lit even when neither
    // tier can be chosen.
    _normalDifficultyMarker.Active(!hard);
    _hardDifficultyMarker.Active(hard);
    const std::string hint = RaidDifficultySelectorPolicy::Hint(status, _selectedDifficulty);
    // While a raid is starting or an attempt is being saved, the hint would not explain the lock,
    // so the buttons get no reason. The hint line below still shows it.
    const std::string why = _startingRaid || saving ? "" : hint;
    TintTier(_normalBtn, !hard, kNormalTint, !normalOpen, why);
    TintTier(_hardBtn, hard, kHardTint, !hardChoosable, why);
    _difficultyHintText.SetText(hint);
}

}  // namespace qv
