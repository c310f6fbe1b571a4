// The creation popup, behind the community rules, and the read-only table of what each guild level brings.
#include <fmt/format.h>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/guild_screen_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// One limit serves all three text fields of the popup: name, motto and description are each built
// with it in BuildCreateFields.
constexpr int kFieldLimit = 28;
// The number of swatches sizes the array in CreatePopupState, drives the loops that build and
// redraw them, and bounds the saved colour index. Each index below it also picks a picture from
// _art.flags, so raising it needs a flag for each new index and room in the row.
constexpr int kSwatches = 6;
constexpr const char* kStillConfirming =
    "Guild creation is still being confirmed. Your 200 gems are safe; VERIFY GUILD cannot charge twice.";

// Without a player profile the balance counts as 0, so a new creation is locked rather than
// offered.
int64_t PlayerGems() {
    const auto profile = GameServices::Player();
    return profile ? profile->gems : 0;
}

}  // namespace

// One shared state outlives ShowCreatePopup: the button handlers and the CreateAsync coroutine
// hold it by shared_ptr and read the widgets and choices from it after the building functions have
// returned.
struct GuildScreenController::CreatePopupState {
    Widget modal;
    Widget create;
    Widget cancel;
    Widget fields[3];
    Widget swatches[kSwatches];
    Widget privacy[2];
    int selected = 0;
    int privSelected = 0;
    // Set while a creation awaits confirmation. It turns CREATE into VERIFY GUILD, keeps the
    // inputs locked and lifts the gem requirement.
    bool pendingMode = false;
    // True from the press until the answer is handled. A second press and the cancel button both
    // check it.
    bool createInFlight = false;
    // Tells CreateAsync that ShowCreateResult has already destroyed the popup, so its buttons must
    // not be restored.
    bool modalClosed = false;
    // The button's own sprite, taken before any lock, so that ReopenCreatePopup can hand it back
    // to LockedButton.
    Sprite createFace;
};

namespace {

// Short of the gems, CREATE wears the gray face and a tap tells the price; with them it wears its own face again.
void LockCreateForGems(const Widget& create, const Sprite& face, bool locked) {
    LockedButton::Set(create, locked, face,
                      fmt::format("A guild costs {} gems: the shop sells more.", Grouped(GuildCosts::CREATE_GEMS)));
}

}  // namespace

// Opens the popup in one of two modes. With a saved creation it shows that creation's texts and
// emblem and offers to verify it; otherwise it offers a new one, locked when the gems fall short.
void GuildScreenController::ShowCreatePopup() {
    if (!UgcTermsGate::IsAccepted()) {
        // The terms may be answered after this screen has gone, so the callback holds a Ref and
        // tests it before calling back. The second call passes through the same gate again.
        UgcTermsGate::EnsureAccepted([self = Ref<GuildScreenController>(this)] {
            if (self) self->ShowCreatePopup();
        });
        return;
    }
    const std::optional<GuildCreatePayload> saved = GuildManager::TryGetPendingGuildCreation();
    auto state = std::make_shared<CreatePopupState>();
    state->pendingMode = saved.has_value();
    const int64_t gems = PlayerGems();
    // A pending creation ignores the balance: verifying makes no second charge, so a player whose
    // gems are now below the price must still be able to press VERIFY GUILD.
    const bool notEnough = !state->pendingMode && gems < GuildCosts::CREATE_GEMS;

    state->modal = Modal("CreateModal", 0.75f, {900, 900});
    const Widget box = state->modal["Box"];
    BuildCreateHeader(box, *state, gems, notEnough);
    BuildCreateFields(box, *state, saved);
    // A saved index outside the row is pulled to its nearest end: 7 becomes 5 and -1 becomes 0.
    // This has to precede BuildCreateSwatches, which draws the selection as soon as the swatches
    // exist.
    state->selected = saved ? std::clamp(saved->emblemColorIdx, 0, kSwatches - 1) : 0;
    BuildCreateSwatches(box, state);
    BuildCreatePrivacy(box, state);
    BuildCreateButtons(box, state, notEnough);
    KeepTopBarOnTop();
}

void GuildScreenController::BuildCreateHeader(const Widget& box, const CreatePopupState& state, int64_t gems,
                                              bool notEnough) const {
    PopupFrame::TitleBand(box, "CREATE GUILD", 640);
    const std::string cost =
        state.pendingMode ? "VERIFYING SAVED GUILD  -  NO SECOND CHARGE"
                          : fmt::format("COST: {} gems    (you have {})", GuildCosts::CREATE_GEMS, Grouped(gems));
    NewText(box, cost, 26, notEnough ? Color{1, 0.55f, 0.45f, 1} : Color{0.7f, 0.95f, 0.7f, 1}, true)
        .Top({800, 36}, {0, -104});
}

void GuildScreenController::BuildCreateFields(const Widget& box, CreatePopupState& state,
                                              const std::optional<GuildCreatePayload>& saved) const {
    // The order of the entries is a contract with CreatePayloadOf, which reads field 0 as the
    // name, 1 as the motto and 2 as the description.
    const struct {
        const char* label;
        const char* placeholder;
        std::string value;
    } fields[] = {{"GUILD NAME", "My Guild", saved ? saved->name : ""},
                  {"MOTTO", "United we stand", saved ? saved->motto : ""},
                  {"DESCRIPTION", "Tell others about your guild...", saved ? saved->description : ""}};
    for (int i = 0; i < 3; ++i) {
        // Each label and field pair takes 110 units: the labels stand at -156, -266 and -376, and
        // each field starts 38 below its label, the first at -194.
        const float y = -156 - i * 110;
        AddLabel(box, fields[i].label, 0, y);
        state.fields[i] =
            MakeInputField(box, fields[i].placeholder, kFieldLimit).Place({0.5f, 1}, {700, 55}, {0, y - 38}, {0.5f, 1});
        Ref<qv::InputField> input = state.fields[i];
        input->SetTextWithoutNotify(fields[i].value);
        // A pending creation is verified with what was saved, so its texts can be read here but
        // not edited.
        state.fields[i].Interactable(!state.pendingMode);
    }
}

void GuildScreenController::BuildCreateSwatches(const Widget& box, const std::shared_ptr<CreatePopupState>& state) {
    AddLabel(box, "EMBLEM", 0, -486);
    for (int i = 0; i < kSwatches; ++i) {
        // Subtracting 2.5 centres six swatches: their offsets run from -325 to 325 in steps of
        // 130, which leaves 20 between swatches 110 wide. Another count needs another midpoint.
        const Widget swatch =
            box.Add("Swatch_" + std::to_string(i)).Place({0.5f, 1}, {110, 110}, {(i - 2.5f) * 130, -580});
        swatch.Image({1, 1, 1, 0.01f});
        swatch.Add("Flag").Stretch(6).Icon(_art.flags[i]);
        // The index is captured by value, so each swatch keeps its own number after the loop moves
        // on.
        swatch.Button(this, [state, i] {
            state->selected = i;
            RedrawCreateSwatches(*state);
        });
        swatch.Interactable(!state->pendingMode);
        state->swatches[i] = swatch;
    }
    // The first drawing waits until the loop is done, because the redraw visits every entry of the
    // swatches array.
    RedrawCreateSwatches(*state);
}

void GuildScreenController::RedrawCreateSwatches(const CreatePopupState& state) {
    for (int i = 0; i < kSwatches; ++i) {
        const bool on = i == state.selected;
        state.swatches[i]["Flag"].Tint(on ? kWhite : Color{0.5f, 0.5f, 0.5f, 0.7f});
    }
}

// Both privacies: the service keeps invite-only guilds, whose applications the leader reviews.
void GuildScreenController::BuildCreatePrivacy(const Widget& box, const std::shared_ptr<CreatePopupState>& state) {
    AddLabel(box, "PRIVACY", 0, -656);
    // The position in this list is what CreatePayloadOf casts to GuildPrivacy, so the labels must
    // stay in the order of that enum's values.
    const char* privacyLabels[] = {"OPEN", "INVITE ONLY"};
    for (int i = 0; i < 2; ++i) {
        state->privacy[i] = box.Add(std::string("Priv_") + privacyLabels[i])
                                .Place({0.5f, 1}, {220, 60}, {(i - 0.5f) * 240, -726})
                                .Image(CARD_DARK)
                                .Button(this,
                                        [this, state, i] {
                                            state->privSelected = i;
                                            RedrawCreatePrivacy(*state);
                                        })
                                .Label(privacyLabels[i], {.size = 22, .bold = true, .wrap = false});
        state->privacy[i].Interactable(!state->pendingMode);
    }
    RedrawCreatePrivacy(*state);
}

// Draws both buttons anew from privSelected, so choosing one also clears the other. Without the
// gold sprite the chosen one falls back to the card background, and white tint and the label
// colour still set it apart.
void GuildScreenController::RedrawCreatePrivacy(const CreatePopupState& state) const {
    for (int i = 0; i < 2; ++i) {
        const bool on = i == state.privSelected;
        state.privacy[i].Sliced(on ? OrElse(_art.btnGold, _art.cardBg) : _art.cardBg,
                                on ? kWhite : Color{0.3f, 0.22f, 0.4f, 1}, CARD_DARK);
        state.privacy[i]["Label"].With<Text>().Edit().color = on ? BUTTON_TEXT : kWhite;
    }
}

void GuildScreenController::BuildCreateButtons(const Widget& box, const std::shared_ptr<CreatePopupState>& state,
                                               bool notEnough) {
    state->create = MakeBigButton(box,
                                  state->pendingMode ? "VERIFY GUILD"
                                  : notEnough        ? "NOT ENOUGH GEMS"
                                                     : "CREATE",
                                  kWhite, [this, state] { CreateAsync(state); });
    state->create.Bottom({240, 90}, {-140, 36});
    // Its longest label, NOT ENOUGH GEMS, shrinks to stay within the button.
    TextStyle& label = state->create["Label"].With<Text>().Edit();
    label.minSize = 18;
    label.margins = {14, 0};
    // The face must be read before the lock below, which puts the gray one on the button. Read
    // later, the gray sprite would be kept as the button's own.
    if (const Image* face = state->create->GetComponent<Image>()) state->createFace = face->GetSprite();
    if (notEnough) LockCreateForGems(state->create, state->createFace, true);
    state->cancel = MakeBigButton(box, state->pendingMode ? "CLOSE" : "CANCEL", kWhite, [state] {
        // While a request runs the popup has to stay, since its answer is shown there and decides
        // which mode the buttons return to.
        if (!state->createInFlight) state->modal.Destroy();
    });
    state->cancel.Bottom({240, 90}, {140, 36}).Sliced(OrElse(_art.inviteButtonFrame, _art.btnDark));
    CloseOnBack(state->modal, state->cancel);
    // The corner button clicks the cancel button instead of destroying the popup, so the in-flight
    // check above holds for both.
    PopupFrame::CloseButton(box, [cancel = state->cancel] { Ref<Button>(cancel)->Click(); }).Named("CloseX");
}

// Sends the creation, or sends it again to verify, then closes or reopens the popup by the answer.
// The state is taken by value, so the coroutine keeps it alive across the wait.
Task<> GuildScreenController::CreateAsync(std::shared_ptr<CreatePopupState> state) {
    if (state->createInFlight) co_return;
    state->createInFlight = true;
    state->modalClosed = false;
    state->create.Interactable(false).SetText(state->pendingMode ? "VERIFYING..." : "CREATING...");
    state->cancel.Interactable(false);
    SetCreateInputsInteractable(*state, false);
    // The inputs are read once, before the wait. The same payload later supplies the name for the
    // success message.
    const GuildCreatePayload payload = CreatePayloadOf(*state);
    // Checked after each wait before the interface is touched: the screen, its root or the popup
    // may have gone in the meantime.
    const auto stillThere = [this, state] { return IsAlive() && _root && state->modal; };
    try {
        const GuildOpResult result = co_await GuildManager::CreateGuildAsync(payload);
        if (stillThere()) ShowCreateResult(*state, result, payload.name);
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] Guild creation confirmation failed: {}", error.what());
        // An exception does not tell whether the request got through, so the saved record decides:
        // if one exists the popup turns to verifying, otherwise the request counts as not started
        // and can be tried anew.
        state->pendingMode = GuildManager::TryGetPendingGuildCreation().has_value();
        if (stillThere()) {
            Toast::Show(state->pendingMode
                            ? kStillConfirming
                            : "The guild request did not start. Please check your connection and try again.",
                        5);
        }
    }
    // Cleared before the popup is checked, so the flag is released on success, refusal and
    // exception alike.
    state->createInFlight = false;
    if (state->modalClosed || !stillThere()) co_return;
    ReopenCreatePopup(*state);
}

void GuildScreenController::SetCreateInputsInteractable(const CreatePopupState& state, bool on) {
    for (const Widget& field : state.fields) field.Interactable(on);
    for (const Widget& swatch : state.swatches) swatch.Interactable(on);
    for (const Widget& button : state.privacy) button.Interactable(on);
}

// Outer spaces are trimmed from the texts, so " Owls " is sent as "Owls". The chosen swatch sets
// both the emblem colour and the banner sprite.
GuildCreatePayload GuildScreenController::CreatePayloadOf(const CreatePopupState& state) {
    const auto textOf = [](const Widget& field) { return Trim(Ref<qv::InputField>(field)->GetText()); };
    return {.name = textOf(state.fields[0]),
            .motto = textOf(state.fields[1]),
            .description = textOf(state.fields[2]),
            .emblemColorIdx = state.selected,
            .bannerSpriteIdx = state.selected,
            .privacy = static_cast<GuildPrivacy>(state.privSelected)};
}

// A created guild closes the popup for the new screen; one still being confirmed keeps it open to verify again.
void GuildScreenController::ShowCreateResult(CreatePopupState& state, const GuildOpResult& result,
                                             const std::string& askedName) {
    if (result.success) {
        // The name in the answer wins over the typed one, which stands in when the answer has no
        // guild or a blank name.
        const std::string name = result.guild && !IsBlank(result.guild->name) ? result.guild->name : askedName;
        Toast::Show("Guild '" + name + "' created!", 2.5f);
        // Set before the popup is destroyed and the screen rebuilt, so that CreateAsync returns
        // without reopening it.
        state.modalClosed = true;
        state.modal.Destroy();
        BuildScreen();
    } else if (result.error == GuildErrorCode::PendingVerification) {
        state.pendingMode = true;
        Toast::Show(IsBlank(result.message) ? kStillConfirming : result.message, 5);
    } else {
        // Any other refusal ends the pending mode, which lets ReopenCreatePopup unlock the inputs
        // for a corrected attempt.
        state.pendingMode = false;
        // The service asks for the community rules of this account, which another account on the device accepted.
        if (result.error == GuildErrorCode::NotAuthorized) UgcTermsGate::Invalidate();
        Toast::Show(OrElse(result.message, "Failed to create guild"), 2.5f);
    }
}

// The popup open again after an answer: to verify a pending creation, or to try again while the gems suffice.
void GuildScreenController::ReopenCreatePopup(const CreatePopupState& state) {
    // The balance is read again here, as it may have changed since the popup opened.
    const bool canCreate = state.pendingMode || PlayerGems() >= GuildCosts::CREATE_GEMS;
    LockCreateForGems(state.create, state.createFace, !canCreate);
    state.create.SetText(state.pendingMode ? "VERIFY GUILD" : canCreate ? "CREATE" : "NOT ENOUGH GEMS");
    state.cancel.Interactable(true);
    SetCreateInputsInteractable(state, !state.pendingMode);
}

void GuildScreenController::ShowDonatePopup() {
    // The guild selected on the screen comes before the player's own. With neither, the table
    // still opens, marks level 1 and shows a plain title on the badge.
    const GuildPtr guild = _selectedGuild ? _selectedGuild : GuildManager::CachedCurrentGuild();
    const int level = guild ? guild->level : 1;
    const Widget modal = Modal("GuildRewardsModal", 0.82f, {980, 720});
    const Widget box = modal["Box"];
    modal.Add("BoxGlow").Centered({1200, 900}).Image("ui/glow", {1, 0.72f, 0.4f, 0.2f}).ToBack();
    // The game's frame: the title on its ribbon above the box, and the round close button in the corner.
    PopupFrame::TitleBand(box, "GUILD LEVEL REWARDS", 700);
    PopupFrame::CloseButton(box, [modal] { modal.Destroy(); }).Named("CloseX");
    BackKey::Join(modal, [modal] { modal.Destroy(); });
    Widget note = NewText(box, "Defeat the guild raid boss to earn Guild XP and unlock permanent guild perks.", 24,
                          SOFT_GRAY, false);
    note.Top({860, 34}, {0, -98});
    const Widget badge = box.Add("CurrentLevelBadge").Top({820, 56}, {0, -136});
    badge.Sliced(OrElse(_art.btnGreen, _art.statBg), kWhite, CARD_DARK);
    NewText(badge,
            guild ? fmt::format("CURRENT LEVEL {}   +{}% GOLD   +{}% PLAYER XP", level, guild->PerkGoldBonus(),
                                guild->PerkXpBonus())
                  : "GUILD LEVEL REWARDS",
            26, kWhite, true)
        .Stretch({16, 0})
        .With<Text>()
        .Edit()
        .minSize = 16;

    const Widget rows = BuildScrollView(box.Add("RewardRowsRegion").Stretch({40, 210, 40, 120}), 8, {0, 4});
    // At least 20 levels are listed, and always ten beyond the current one: level 4 gives 20 rows,
    // level 15 gives 25.
    for (int n = 1; n <= std::max(level + 10, 20); ++n) {
        const bool current = n == level;
        const Widget row = rows.Add("GuildReward_Lv" + std::to_string(n)).Preferred({-1, 76});
        // If the focus sprite is missing, the current row uses the ordinary card, and its white
        // tint, accent, gradient and CURRENT label still mark it.
        row.Sliced(current ? OrElse(_art.cardFocus, _art.cardBg) : OrElse(_art.cardBg, _art.statBg),
                   current ? kWhite : Color{0.62f, 0.68f, 0.82f, 0.75f}, MG_ROW);
        row.Add("Accent").AlongLeft(6).Image(current ? CREAM_GOLD : Color{0.4f, 0.6f, 1, 1});
        const Widget medal = row.Add("LevelMedal").Left({60, 60}, {18, 0});
        medal.Icon(OrElse(_art.levelBadge, _art.iconShield));
        Widget number = NewText(medal, std::to_string(n), 26, kWhite, true);
        number.Stretch();
        if (current) number.Gradient({1, 0.96f, 0.78f, 1}, {0.82f, 0.58f, 0.2f, 1});
        Widget perks = NewText(row, GuildViewRules::LevelRewardText(n), 26, kWhite, false);
        perks.Box(100, 0, 620, 76).With<Text>().Edit().align = Align::Left;
        if (current) {
            NewText(row, "CURRENT", 24, kWhite, true)
                .Right({140, 76}, {-16, 0})
                .Gradient({1, 0.96f, 0.78f, 1}, {0.82f, 0.58f, 0.2f, 1});
        }
    }
    const Widget close = MakeBigButton(box, "Close", kWhite, [modal] { modal.Destroy(); }).Bottom({320, 72}, {0, 30});
    if (!_art.btnBlue.empty()) close.Sliced(_art.btnBlue);
    KeepTopBarOnTop();
}

}  // namespace qv
