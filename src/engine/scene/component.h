// A piece of behaviour on a node. Override the callbacks you need; an exception in one is logged and the frame goes on.
//
// Order: OnCreate (once, when the node is first active; at once inside AddComponent if it is), OnEnable, OnFirstFrame
// (before the first Update), Update, routines and delayed calls, LateUpdate; at the end OnDisable, then OnDestroy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/event.h"
#include "base/lifetime.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"

namespace qv {

class Node;
class UiComponent;

class Component : public Lifetime, public std::enable_shared_from_this<Component> {
public:
    Component();
    virtual ~Component();

    // Throws once the component is destroyed.
    Node& GetNode() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _running; }

    // Destroys this component alone; GetNode().Destroy() destroys the whole object. See Node::Destroy.
    void Destroy();
    bool IsBeingDestroyed() const { return _doomed; }

    // Nothing starts on an inactive node. Disabling the component does not stop its routines.
    RoutineHandle StartRoutine(Routine routine);
    // Stops what `slot` holds, then starts the routine in it.
    void RestartRoutine(RoutineHandle& slot, Routine routine);
    void StopAllRoutines();

    // Null for any but an interface component: drawing asks it of every component of every node at every frame, where
    // a cast cost a seventh of the tree's walk.
    virtual UiComponent* AsUi() { return nullptr; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    // A component that does not override these two leaves the frame's lists, so never call the base versions.
    virtual void Update() { _updates = false; }
    virtual void LateUpdate() { _lateUpdates = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}  // only after OnCreate
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Node;
    friend class World;

    Node* _node = nullptr;
    std::vector<RoutineHandle> _routines;
    bool _enabled = true;
    bool _created = false;
    bool _running = false;
    bool _started = false;
    bool _doomed = false;
    bool _updates = true;
    bool _lateUpdates = true;
};

}  // namespace qv
