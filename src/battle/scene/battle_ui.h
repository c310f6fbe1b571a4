// The battle screen. It sits on the scene's canvas, holds the scene's widgets, and wires together the components that
// do the work: those of start/ build and approve the fight, field/ shows it, and settlement/ ends it.
#pragma once

#include <memory>

#include "battle/rules/battle_types.h"
#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"
#include "ui/common/back_key.h"

namespace qv {

class BattleBackdrop;
class BattleBossIntro;
class BattleField;
class BattlePauseMenu;
class BattleResultScreen;
class BattleStageBanner;
class BattleStartGuard;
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

    // All there from the moment the scene is loaded.
    Ref<Text> turnLabel;
    Ref<SkillBarView> skillBar;
    Ref<BattleStageBanner> stageBanner;
    Ref<BattlePauseMenu> pauseMenu;
    Ref<BattleBossIntro> bossIntro;

    // Null for a unit that is not on the field.
    HeroUnitView* GetViewFor(const BattleUnit& unit) const;
    void RefreshHPFor(const BattleUnit& unit) const;
    // Selects a tapped enemy, or gives a tapped hero the skill that waits for an ally.
    void OnUnitClicked(HeroUnitView& view);
    // Writes over the turn label until the turn changes hands. The empty text hides it.
    void ShowTurnLabel(const std::string& text, Color color);
    // Asks for what a coming wave's first frames show beside its figures: the plates' gems, the waves' bar, the turn
    // label's shade, the squad's first hero on the skill bar and the bands that the pan's end paints back.
    void ReadWaveAhead(const BattleUnits& enemies) const;

    // From the moment the last wave is won or the squad falls: nothing the player presses may then lose the result.
    bool IsBattleDecided() const { return _decided; }

    BattleSession& Session() const { return *_session; }
    BattleBackdrop& Backdrop() const { return *_backdrop; }
    BattleField& Field() const { return *_field; }
    FloatingTexts& Texts() const { return *_texts; }
    CombatPresentation& Combat() const { return *_combat; }
    WaveDirector& Waves() const { return *_waves; }
    BattleStartGuard& StartGuard() const { return *_startGuard; }
    BattleResultScreen& ResultScreen() const { return *_resultScreen; }

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    Routine SetupBattleNextFrame();
    void HandleStateChanged(BattleState state);
    // VICTORY! and DEFEAT wait for the field to show the blow that decided them.
    Routine ShowEndLabel(std::string text, Color color);
    RoutineHandle _endLabel;
    BackKey::Taken OnBackKey();

    std::unique_ptr<BattleSession> _session;
    Ref<BattleBackdrop> _backdrop;
    Ref<BattleField> _field;
    Ref<FloatingTexts> _texts;
    Ref<CombatPresentation> _combat;
    Ref<WaveDirector> _waves;
    Ref<BattleStartGuard> _startGuard;
    Ref<BattleResultScreen> _resultScreen;
    bool _decided = false;
};

}  // namespace qv
