/*
 * Hands a component's changes of state to the World, which runs the callbacks, and keeps the
 * handles of its routines so that they can be stopped together.
 */
#include "engine/scene/component.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace qv {

Component::Component() = default;
Component::~Component() = default;

Node& Component::GetNode() const {
    if (!_node) ThrowDeadReference();
    return *_node;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!_node) return;
    World::Get().SyncState(*this);
    _node->Notify(NodeChange::Components);
}

void Component::Destroy() {
    if (_node && !_doomed) World::Get().Doom(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!_node || !_node->IsActiveInHierarchy()) return {};
    std::erase_if(_routines, [](const RoutineHandle& handle) { return !handle.IsRunning(); });
    const RoutineHandle handle = _routines.emplace_back(RoutineHandle::Prepare(std::move(routine), this));
    // The handle is a copy and is listed before Begin, so StopAllRoutines can already reach the
    // routine, and growth of the list cannot invalidate what is returned.
    handle.Begin();
    return handle;
}

void Component::RestartRoutine(RoutineHandle& slot, Routine routine) {
    slot.Stop();
    slot = StartRoutine(std::move(routine));
}

void Component::StopAllRoutines() {
    for (const RoutineHandle& handle : std::exchange(_routines, {})) handle.Stop();
}

}  // namespace qv
