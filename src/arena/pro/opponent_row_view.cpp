/*
 * Fills one opponent row from its data and drives the look and taps of its attack button. Setup
 * writes the texts, passes each hero thumb to SetupHero and shows the bounty line through
 * EnsureBountyLabel, which builds that label on first need and then reuses it. The attack state is
 * set apart from Setup: SetAttack replaces the handlers, SetAttackEnabled only toggles the button,
 * and both end in ShowEnabled for the colours and sprites. Widget references are tested before
 * use, so a row laid out without some of them still works.
 */
#include "arena/pro/opponent_row_view.h"

#include "base/format.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

constexpr Color kBountyOpen{1, 0.78f, 0.24f, 1};
constexpr Color kBountyUsed{0.58f, 0.58f, 0.64f, 1};

}  // namespace

QV_COMPONENT(OpponentRowView);

void OpponentRowView::Setup(const ArenaController::OpponentData& data, ArenaController::Difficulty difficulty) {
    if (rankLabel) rankLabel->SetText(fmt::format("#{}", data.rank));
    if (opponentName) opponentName->SetText(data.name);
    if (powerLabel) powerLabel->SetText(Grouped(data.power));
    // Stops at the shorter list: with three thumbs and two portraits, the third thumb is left as
    // it was.
    for (size_t index = 0; index < heroes.size() && index < data.heroPortraits.size(); ++index) {
        SetupHero(heroes[index], data, index);
    }
    using ArenaController::Difficulty;
    // Any value other than Easy or Hard reads as MEDIUM.
    const auto [text, color] = difficulty == Difficulty::Easy   ? std::pair("EASY", easyColor)
                               : difficulty == Difficulty::Hard ? std::pair("HARD", hardColor)
                                                                : std::pair("MEDIUM", normalColor);
    if (difficultyLabel) {
        difficultyLabel->SetText(text);
        difficultyLabel->SetColor(color);
    }
    if (difficultyIcon) difficultyIcon->SetColor(color);
    if (const Ref<Text> bounty = EnsureBountyLabel()) {
        // Rows can be set up again with other data, so the label is hidden at zero points as well
        // as shown above it.
        Widget(bounty).Active(data.eventPoints > 0);
        if (data.eventPoints > 0) {
            bounty->SetText(data.eventBountyAvailable ? fmt::format("+{} EVENT PTS", Grouped(data.eventPoints))
                                                      : "BOUNTY USED TODAY");
            bounty->SetColor(data.eventBountyAvailable ? kBountyOpen : kBountyUsed);
        }
    }
}

// Each list is checked by itself, so one shorter than the portraits gives level 0, no stars or an
// unchanged frame instead of a read past its end.
void OpponentRowView::SetupHero(HeroThumb& thumb, const ArenaController::OpponentData& data, size_t index) {
    const Sprite portrait = index < data.heroPortraits.size() ? data.heroPortraits[index] : Sprite();
    const Sprite frame = index < data.heroFrames.size() ? data.heroFrames[index] : Sprite();
    const int level = index < data.heroLevels.size() ? data.heroLevels[index] : 0;
    const int stars = index < data.heroStars.size() ? data.heroStars[index] : 0;
    if (thumb.portrait) {
        thumb.portrait->SetEnabled(static_cast<bool>(portrait));
        if (portrait) thumb.portrait->SetSprite(portrait);
    }
    if (thumb.frame && frame) thumb.frame->SetSprite(frame);
    if (thumb.levelChip) thumb.levelChip->SetText(std::to_string(level));
    for (size_t star = 0; star < thumb.stars.size(); ++star) {
        const Ref<Image>& image = thumb.stars[star];
        if (!image) continue;
        // Stars fill from the first: a count of 2 lights indexes 0 and 1 and leaves the rest
        // unlit.
        const bool lit = static_cast<int>(star) < stars;
        if (starOn && starOff) {
            image->SetEnabled(true);
            image->SetSprite(lit ? starOn : starOff);
        } else {
            // Without both star sprites an unlit star can't be drawn, so it is hidden instead.
            image->SetEnabled(lit);
        }
    }
}

// Returns an empty reference when there is no difficulty label, or no parent to hold the copy;
// callers must test the result.
Ref<Text> OpponentRowView::EnsureBountyLabel() {
    if (difficultySub) return difficultySub;
    if (!difficultyLabel) return {};
    const Widget label(difficultyLabel);
    const Widget parent = label.Parent();
    if (!parent) return {};
    Widget copy = parent.AddCopyOf(label).Named("EventBountyLabel");
    Text& text = copy.With<Text>();
    text.SetText("");
    TextStyle& style = text.Edit();
    // Readable at 10 pixels in a window 1024 wide, whose canvas follows the width.
    style.size = 19;
    style.bold = true;
    style.minSize = 19;
    style.align = Align::Center;
    text.SetCatchesTaps(false);
    copy.PlaceLike(label);
    copy.Position(label->Position() - Vec2{0, 25});
    // At least 190 wide, and wider when the difficulty label is: a label of 240 gives 240.
    copy.Size({std::max(190.0f, label->SizeDelta().x), 26});
    difficultySub = copy;
    return difficultySub;
}

// A disabled attack with an onUnavailable action stays tappable, so the tap can run that action
// while ShowEnabled still greys the button. Without one the button takes no taps.
void OpponentRowView::SetAttack(Action onAttack, bool enabled, Action onUnavailable, const std::string& disabledLabel) {
    if (attackButton) {
        attackButton->OnClick().Clear();
        if (enabled) {
            if (onAttack) attackButton->OnClick().Subscribe(Owner(this), std::move(onAttack));
            attackButton->SetInteractable(true);
        } else if (onUnavailable) {
            attackButton->OnClick().Subscribe(Owner(this), std::move(onUnavailable));
            attackButton->SetInteractable(true);
        } else {
            attackButton->SetInteractable(false);
        }
    }
    ShowEnabled(enabled);
    if (!enabled && attackLabel && !disabledLabel.empty()) attackLabel->SetText(disabledLabel);
}

// Leaves the subscribed handler in place, so whichever action SetAttack last chose runs again once
// taps are allowed.
void OpponentRowView::SetAttackEnabled(bool enabled) {
    if (attackButton) attackButton->SetInteractable(enabled);
    ShowEnabled(enabled);
}

void OpponentRowView::ShowEnabled(bool enabled) {
    if (attackButton) {
        if (const Widget glow = Widget(attackButton).Find("Glow"); glow && glow->IsActive() != enabled)
            glow.Active(enabled);
    }
    if (attackButtonBg && attackGold && attackDisabled)
        attackButtonBg->SetSprite(enabled ? attackGold : attackDisabled);
    if (attackLabel) attackLabel->SetColor(enabled ? attackTextGold : attackTextGray);
}

}  // namespace qv
