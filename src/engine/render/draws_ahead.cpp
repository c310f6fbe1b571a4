/*
 * One flag for the process carries the ask to the renderer.
 */
#include "engine/render/draws_ahead.h"

#include <utility>

namespace qv {
namespace {

bool& Asked() {
    static bool asked = false;
    return asked;
}

}  // namespace

void ReadyTargetDrawsAhead() { Asked() = true; }

// Reading clears it, so asks repeated between looks count once.
bool TakeTargetDrawsAhead() { return std::exchange(Asked(), false); }

}  // namespace qv
