#include "battle/scene/hud/skill_bar_view.h"

#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/skill_bar.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "engine/assets/assets.h"
#include "engine/render/pictures_ahead.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(SkillBarView);

namespace {

constexpr Color kWaitingHeroTint{0.42f, 0.38f, 0.52f};

}  // namespace

void SkillBarView::OnFirstFrame() {
    _bar = Widget(BattleManager::Instance());
    BattleManager::Instance()->OnBattleStarted.Subscribe(this, &SkillBarView::ShowActiveHero);
    BattleManager::Instance()->OnTurnStart.Subscribe(this, [this] { ReadNextHeroAhead(); });
    _bar->OnDisplayChanged.Subscribe(this, &SkillBarView::Refresh);
    _bar->OnInputAllowedChanged.Subscribe(this, [this](bool allowed) {
        for (const Ref<SkillButtonSlot>& slot : Slots()) slot->SetInputAllowed(allowed);
    });
    for (int index = 0; index < SkillBar::kSlotCount; ++index) {
        const Ref<SkillButtonSlot> slot = Slots()[index];
        slot->SetInputAllowed(_bar->IsInputAllowed());
        slot->OnClicked.Subscribe(this, [this, slot, index] {
            slot->PlayUsePunch();
            _bar->OnSkillClicked(index);
        });
    }
    slot3->SetPulseEnabled(false);
    for (int index = 0; index < SkillBar::kSlotCount; ++index) {
        const Widget socket = Widget(this).Find("Still/Socket" + std::to_string(index + 1));
        if (socket) _waitingSkills[index] = socket.Add("WaitingSkill").Stretch(10).Icon("", kWaitingHeroTint);
    }
    Refresh();
}

void SkillBarView::Refresh() {
    for (int index = 0; index < SkillBar::kSlotCount; ++index) {
        SkillButtonSlot& slot = *Slots()[index];
        const std::optional<SkillBar::Slot> offer = _bar->GetSlot(index);
        slot.SetVisible(offer.has_value());
        if (!offer) continue;
        slot.SetSkill(offer->skill);
        slot.SetSkillLevel(offer->level);
        slot.SetCooldown(offer->cooldownRemaining > 0, offer->cooldownRemaining, offer->fullCooldown);
    }
    Widget(targetingHint).SetText(_bar->TargetingHint()).Parent().Active(_bar->IsAwaitingAllyTap());
    ShowActiveHero();
}

void SkillBarView::DrawHeroAhead(DrawList& picture, const BattleUnit& hero) const {
    if (!hero.data) return;
    heroPortrait->DrawAhead(picture, Assets::TryLoadSprite("bust/" + hero.data->battlePrefab));
    const std::vector<Ref<SkillButtonSlot>> slots = Slots();
    for (int index = 0; index < std::ssize(slots); ++index) {
        if (const SkillData* skill = hero.GetSkill(index))
            slots[index]->iconImage->DrawAhead(picture, Assets::TryLoadSprite(skill->icon));
    }
}

// As a turn begins, the pictures of the hero who acts after it are read: a new hero's bust and skills would
// otherwise be decoded in the very frame that shows them, and a turn ends within the second that a reading is kept.
void SkillBarView::ReadNextHeroAhead() const {
    const BattleUnits next = BattleManager::Instance()->GetTurnOrderPreview(2);
    if (next.size() < 2 || !next[1]->IsPlayer()) return;
    DrawList picture;
    DrawHeroAhead(picture, *next[1]);
    ReadPicturesAhead(std::move(picture), RoundToInt(Screen::Width()), RoundToInt(Screen::Height()), AsDrawn::Yes);
}

// Between the squad's turns the last hero stays, dimmed, with its skills; before the first, the leader.
void SkillBarView::ShowActiveHero() {
    const BattleManager& battle = *BattleManager::Instance();
    if (battle.playerUnits.empty()) return;
    const bool acting = _bar->GetSlot(0) && battle.GetActiveUnit()->IsPlayer();
    const BattleUnitPtr unit = acting ? battle.GetActiveUnit() : battle.playerUnits.front();
    heroPortrait->SetColor(acting ? kWhite : kWaitingHeroTint);
    heroName->SetColor(acting ? kWhite : kWaitingHeroTint);
    if (acting) _lastActing = unit;
    const std::shared_ptr<const BattleUnit> waiting = _lastActing.lock();
    ShowWaitingSkills(acting ? nullptr : waiting ? waiting.get() : unit.get());
    if (!acting && !heroName->GetText().empty()) return;
    heroPortrait->SetSprite(Assets::TryLoadSprite("bust/" + unit->data->battlePrefab));
    heroName->SetText(unit->unitName);
}

// The slots are hidden while no hero of the squad acts; their sockets keep that hero's skills, dimmed, so that the
// bar never stands empty.
void SkillBarView::ShowWaitingSkills(const BattleUnit* unit) {
    for (int index = 0; index < SkillBar::kSlotCount; ++index) {
        const Widget icon = _waitingSkills[index];
        if (!icon) continue;
        const SkillData* skill = unit ? unit->GetSkill(index) : nullptr;
        icon.Active(skill != nullptr);
        if (skill) icon.With<Image>().SetSprite(skill->icon);
    }
}

}  // namespace qv
