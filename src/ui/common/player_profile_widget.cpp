/*
 * Polls the player each frame through a LevelProgress and rewrites the header's parts only when
 * that value has changed. The tap on the name is wired from the same Update, and the button and
 * the larger zone over the name both lead to the one dialog.
 */
#include "ui/common/player_profile_widget.h"

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/scene_file/component_type.h"
#include "ui/common/change_name_dialog.h"

namespace qv {

QV_COMPONENT(PlayerProfileWidget);

void PlayerProfileWidget::OpenChangeNameDialog() {
    Log::Info("[PlayerProfileWidget] Name tap registered — opening ChangeNameDialog");
    ChangeNameDialog::Show();
}

void PlayerProfileWidget::Update() {
    // Tried each frame until there is a button or a name to wire, and not again after that, so the
    // handlers are not added over and over.
    if (!_changeNameWired) _changeNameWired = WireChangeName();
    if (!_shown.Refresh()) return;
    // The name is the player's own input, so the label is made literal before it receives it.
    if (playerNameText) playerNameText->Edit().literal = true;
    Widget(playerNameText).SetText(ToUpper(_shown.name));
    Widget(levelText).SetText(std::to_string(_shown.level));
    // 250 of 800 reads "250 / 800 XP" and fills the bar to 0.3125; at the highest level it reads
    // "MAX" and the bar is full.
    Widget(xpText).SetText(
        _shown.maxed ? "MAX" : fmt::format("{} / {} XP", Grouped(_shown.experience), Grouped(_shown.toNext)));
    if (xpBarFill) xpBarFill->SetFillAmount(_shown.Fraction());
}

bool PlayerProfileWidget::WireChangeName() {
    const Widget target = changeNameButton ? Widget(changeNameButton) : Widget(playerNameText);
    if (!target) return false;
    target.Button(this, &PlayerProfileWidget::OpenChangeNameDialog);
    // Only a bare name gets the larger zone; a button of its own keeps its size.
    if (!changeNameButton) EnsureTapOverlay();
    return true;
}

// A short name is hard to hit.
void PlayerProfileWidget::EnsureTapOverlay() {
    const Widget name = playerNameText;
    // The zone becomes a sibling of the name, so without a parent there is nowhere to put it.
    if (!name.Parent()) return;
    const Widget zone = name.Parent().Ensure("_ChangeNameTapZone").IgnoreLayout().PlaceLike(name);
    // A name of 140 by 50 gets a zone of 320 by 80; one 400 wide keeps its width.
    zone->SetSize({std::max(name->Size().x, 320.0f), std::max(name->Size().y, 80.0f)});
    zone.TapArea(this, &PlayerProfileWidget::OpenChangeNameDialog);
}

}  // namespace qv
