// The scene "Bosses": the boss command centre with every active relic boss, the first boss's one-time introduction,
// and the way into a boss's stages.
#pragma once

#include <memory>

#include "engine/async/routine.h"
#include "engine/ui/widget.h"
#include "events/boss/boss_command_center_layout.h"

namespace qv {

struct BossDefinition;

class BossesController : public Component {
public:
    Widget cardContent;
    Ref<Button> backButton;
    Ref<Button> homeButton;
    Ref<Text> titleText;
    QV_RECORD(cardContent, backButton, homeButton, titleText)

    static constexpr const char* IntroSequenceId = "relicboss_frostspire_pointer";

    // The current profile's level, at least 1.
    static int CurrentPlayerLevel();
    void OnBossSelected(const BossDefinition* boss);
    void OnBack();
    void OnHome();
    const BossCommandCenterLayout::View* CommandCenter() const { return _commandCenterView.get(); }

private:
    void OnCreate() override;
    Widget FindCanvas() const;
    void TidyHeader(const Widget& canvas) const;
    void BuildCommandCenter(const Widget& canvas);
    Routine MaybeShowFrostspireIntro();

    std::shared_ptr<BossCommandCenterLayout::View> _commandCenterView;
};

}  // namespace qv
