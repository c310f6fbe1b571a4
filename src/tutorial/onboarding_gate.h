// Spaces out the feature introductions. The deferred ones (roulette, shop, faction talents, roadmap) wait for the
// second session and the end of chapter 1, and only one of them starts in a run.
#pragma once

#include <string>

#include "base/enum.h"

namespace qv::OnboardingGate {

QV_ENUM(Beat, None, Roulette, Shop, Skill, Energy, Elements, RelicBoss, Arena, Dungeon, FactionTalent,
        RetentionRoadmap);

bool FirstRunComplete();
bool LegacyChain();
bool SecondSessionReached();
bool ReturnGapPromiseEnabled();
bool RetentionRoadmapEnabled();
bool AllowsRetentionRoadmapPreview();

bool AllowsContextualIntro(Beat beat);
bool Allows(Beat beat);
// Whether this build has the screen on which the introduction ends. Without it, it would be owed for ever.
bool CanIntroduce(Beat beat);
// For tests: every introduction can be given.
void AssumeEveryScreenExists();
// Uses up the run's deferred beat.
void NotifyBeatStarted(Beat beat);
// The free first summon is waiting to be pointed at.
bool IsRouletteIntroPending();

// Whether a title-data switch is on.
bool IsExplicitlyEnabled(const std::string& titleDataKey);
void ResetForTutorialReplay();

}  // namespace qv::OnboardingGate
