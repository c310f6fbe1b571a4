// The battle screen. It sits on the scene's canvas, holds the scene's widgets, and wires together the components that
// do the work: those of start/ build and approve the fight, field/ shows it, and settlement/ ends it.
#pragma once

#include <memory>

#include "engine/scene/singleton.h"
#include "engine/scene_file/component_type.h"

namespace qv {

class BattleBackdrop;
class BattleField;
class BattlePauseMenu;
class BattleResultScreen;
class BattleStageBanner;
class BattleStartGuard;
class BattleUnit;
class CombatPresentation;
class FloatingTexts;
class HeroUnitView;
class SkillBarView;
class WaveDirector;
struct BattleSession;

class BattleUI : public Singleton<BattleUI> {
public:
    BattleUI();
    ~BattleUI() override;

    Ref<Text> turnLabel;
    Ref<SkillBarView> skillBar;
    Ref<BattleStageBanner> stageBanner;
    Ref<BattlePauseMenu> pauseMenu;

    // Null for a unit that is not on the field.
    HeroUnitView* GetViewFor(const BattleUnit& unit) const;
    void RefreshHPFor(const BattleUnit& unit) const;
    // Selects a tapped enemy, or gives a tapped hero the skill that waits for an ally.
    void OnUnitClicked(HeroUnitView& view);
    // Writes over the turn label until the turn changes hands.
    void ShowTurnLabel(const std::string& text, Color color);

    BattleSession& Session() const { return *_session; }
    BattleBackdrop& Backdrop() const;
    BattleField& Field() const;
    FloatingTexts& Texts() const;
    CombatPresentation& Combat() const;
    WaveDirector& Waves() const;
    BattleStartGuard& StartGuard() const;
    BattleResultScreen& ResultScreen() const;

private:
    void OnCreate() override;
    void OnFirstFrame() override;

    std::unique_ptr<BattleSession> _session;
};

}  // namespace qv
