/*
 * Gives empty bodies to the HUD's methods, so that code naming these classes links while the calls
 * do nothing and GetViewFor answers null. SkillBarView and SkillButtonSlot have working bodies for
 * the same methods in their own sources, and one program cannot link both.
 */
#include "battle/scene/battle_ui.h"
#include "battle/scene/hud/battle_controls_ui.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/hud/skill_bar_view.h"

namespace qv {

struct BattleSession {};
BattleUI::BattleUI() = default;
BattleUI::~BattleUI() = default;
HeroUnitView* BattleUI::GetViewFor(const BattleUnit&) const { return nullptr; }
void BattleUI::OnUnitClicked(HeroUnitView&) {}
void BattleUI::OnCreate() {}
void BattleUI::OnFirstFrame() {}
void BattlePauseMenu::Close() {}
void BattlePauseMenu::OnFirstFrame() {}
void BattlePauseMenu::OnDestroy() {}
void BattleControlsUI::OnFirstFrame() {}
void SkillBarView::OnFirstFrame() {}
void SkillButtonSlot::OnPointerDown(const PointerEvent&) {}
void SkillButtonSlot::OnCreate() {}
void SkillButtonSlot::Update() {}
void SkillButtonSlot::OnDisable() {}
void SkillButtonSlot::Release() {}

}  // namespace qv
