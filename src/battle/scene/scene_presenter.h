// The battle scene's answers to what the rules ask of a screen.
#pragma once

#include <memory>

namespace qv {

class BattlePresenter;
class BattleUI;

// The battle manager that takes it must not run on after the screen is gone.
std::shared_ptr<BattlePresenter> MakeScenePresenter(BattleUI& screen);

}  // namespace qv
