// The base of a component that exists once and is reached through Instance().
//
//     class SceneLoader : public Singleton<SceneLoader> {
//         void OnCreate() override { if (!ClaimInstance()) return; ... }
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace qv {

enum class Lasts { AcrossScenes, ThisScene };

template <class Self>
class Singleton : public Component {
public:
    // Null while there is none, and from the moment it is told to be destroyed.
    static Self* Instance() {
        Component* instance = Slot().Get();
        return instance && !instance->IsBeingDestroyed() ? static_cast<Self*>(instance) : nullptr;
    }

    // The instance, made on a new root of that name if there is none.
    static Self& EnsureInstance(std::string nodeName) {
        if (Self* instance = Instance()) return *instance;
        return Node::Create(std::move(nodeName)).AddComponent<Self>();
    }

protected:
    void OnCreate() override { ClaimInstance(); }

    // Becomes the instance. If there is another already, this one's node is destroyed and the answer is false.
    bool ClaimInstance(Lasts lasts = Lasts::AcrossScenes) {
        if (Instance() && Slot() != this) {
            GetNode().Destroy();
            return false;
        }
        Slot() = this;
        if (lasts == Lasts::AcrossScenes) GetNode().KeepAcrossScenes();
        return true;
    }

private:
    // Only the class that names itself as Self derives from this.
    Singleton() = default;
    friend Self;

    static Ref<Component>& Slot() {
        static Ref<Component> slot;
        return slot;
    }
};

}  // namespace qv
