// The way from stage 1-2 to stage 1-3: a prompt to upgrade one piece of armour, the wait for its confirmation, and a
// prompt that carries the player on to stage 1-3.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

namespace EarlyRetentionOnboarding {

bool IsEnabled();
bool OwnsEarlyWindow();
// While true, the screens' own gear pointers stay away.
bool ShouldOwnGearHandoff();
bool CanContinueToStageOneThree();
bool HasPendingContinueRequest();

// These answer whether the prompt was shown. With no `continueOnCurrentStageMap`, continuing opens the stage map.
bool TryShowGearHandoffPrompt(const std::string& source, Action onDismissed = {});
bool TryShowContinuePrompt(const std::string& source, Action continueOnCurrentStageMap = {}, Action onDismissed = {},
                           Action beforeRoute = {});
// True when this flow takes over from the upgrade popup. `popup` is the node that is active while the popup shows,
// and `beforeRoute` hides it.
bool TryHandleSuccessfulGearUpgrade(Widget popup, Action beforeRoute);

// All of the stage map's share: both prompts, and pressing stage 3 for the player. The map restarts it when it opens
// and when the server's profile arrives, unless it shows the hard tier.
Routine RunOnStageMap(std::function<Ref<Button>()> stageOneThreeButton);

bool TryRouteToGearGuide();
bool TryRouteToStageOneThree();

// The hashed account, or empty when there is none.
std::string OwnerScope(const PlayerProfile* profile);
// The prefix and the owner scope; empty when the scope is.
std::string AccountKey(std::string_view prefix, const PlayerProfile* profile);

void ResetForTutorialReplay();
void ResetForAccountChange();

}  // namespace EarlyRetentionOnboarding
}  // namespace qv
