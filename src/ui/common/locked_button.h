// A button that cannot be pressed yet: it wears the gray face, its own action does not run, and a tap says why, so
// that a player never meets a live-looking button that does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/widget.h"

namespace qv::LockedButton {

inline constexpr const char* kFace = "ui/button_gray";

// Locks `button` with the gray face (ornate or round when its live face is), or gives it back `liveFace` and its
// action. While locked a tap shows `why`; an empty `why` says nothing, for a button that is only waiting for an answer.
void Set(const Widget& button, bool locked, const SpriteSource& liveFace, std::string why, Color liveTint = kWhite);
// Locked, and says so, without touching its face: for a button drawn in code whose face is not a sprite.
void Explain(const Widget& button, bool locked, std::string why);
// Runs `told` after each tap on the locked button that tells why, for a refusal that is also counted. It holds until
// the button is next set.
void WhenTold(const Widget& button, std::function<void()> told);

// The one wording of an upgrade whose next level costs more gold than the purse holds.
inline constexpr const char* kNotEnoughGold = "Not enough gold for the next level.";
// ... and of one whose next level needs more tomes than the player holds.
inline constexpr const char* kNotEnoughTomes = "Not enough tomes for the next level.";
// A MAX that would raise one level only, beside the button that raises one.
inline constexpr const char* kMaxNeedsTwoLevels = "MAX raises two levels or more: tap +1 LEVEL.";

// The one wording of a price in gems that the player cannot pay yet: "You need 76 more gems."
std::string NeedMoreGems(int64_t lacking);

}  // namespace qv::LockedButton
