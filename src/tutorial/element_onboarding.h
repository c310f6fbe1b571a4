// The introduction to element advantages.
#pragma once

namespace qv::ElementOnboarding {

bool IntroDone();
bool IsIntroPending();
void MarkIntroDone();
void ResetForTutorialReplay();

}  // namespace qv::ElementOnboarding
