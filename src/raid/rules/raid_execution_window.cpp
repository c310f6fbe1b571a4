/*
 * Remembers a landed break until the next Reset, so later breaks stay too; a ready actor that acts
 * without landing one fails the window, and no break can land after that.
 */
#include "raid/rules/raid_execution_window.h"

namespace qv {

void RaidExecutionWindow::Reset(bool open) {
    _open = open;
    _landed = _failed = _failedWithReadyBreak = false;
}

RaidExecutionWindow::BreakVerdict RaidExecutionWindow::BreakSeen(bool byReadyActor, bool autoplay) {
    if (_open && !_failed && !autoplay && byReadyActor) {
        _landed = true;
        return BreakVerdict::Stays;
    }
    return _landed ? BreakVerdict::Stays : BreakVerdict::Shed;
}

bool RaidExecutionWindow::ReadyActorActed() {
    if (_landed) return false;
    _failed = _failedWithReadyBreak = true;
    return true;
}

}  // namespace qv
