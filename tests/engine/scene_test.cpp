/*
 * Drives nodes and scenes frame by frame and checks when callbacks run, when references die and
 * how transforms combine. Changes are made between steps, and test::StepFrames() then runs the
 * frames in which the deferred part of the work happens. A probe component writes the callbacks it
 * gets into one shared list, which two of the tests compare whole.
 */
#include <gmock/gmock.h>

#include "base/time.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using testing::ElementsAre;

// ElementsAre matches the whole list, so a test that reads it relies on it being empty at its
// start.
std::vector<std::string> calls;

class Probe : public Component {
    void Note(const char* callback) { calls.push_back(GetNode().Name() + "." + callback); }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnFirstFrame() override { Note("first"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

TEST(Scene, CallbacksComeInTheirOrder) {
    Node& node = Node::Create("a");
    node.SetActive(false);
    node.AddComponent<Probe>();
    test::StepFrames();
    // An inactive node holds back even its create callback; the first activation brings it.
    EXPECT_TRUE(calls.empty());
    node.SetActive(true);
    test::StepFrames();
    node.Destroy();
    test::StepFrames();
    // The last frame adds no second update, as the node was destroyed before it began.
    EXPECT_THAT(calls, ElementsAre("a.create", "a.enable", "a.first", "a.update", "a.late", "a.disable", "a.destroy"));
}

TEST(Scene, ADestroyedNodeLeavesLookUpsAtOnceAndRefsAtTheEndOfTheFrame) {
    Node& root = Node::Create("Root");
    const Ref<Node> leaf = root.AddChild("Branch").AddChild("Leaf");
    EXPECT_EQ(Scenes::Find("Branch/Leaf"), leaf.Get());
    root.DestroyChildren();
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(Scenes::Find("Leaf", Inactive::Include), nullptr);
    EXPECT_TRUE(leaf);
    test::StepFrames();
    EXPECT_FALSE(leaf);
    EXPECT_THROW(leaf->Name(), DeadReference);
}

TEST(Scene, AHeldLoadWaitsAndThenReplacesAllThatIsNotKept) {
    Scenes::Register("Next", [] { Node::Create("new").AddComponent<Probe>(); });
    Scenes::Loaded().Subscribe(kForever, [](const Scene& scene) { calls.push_back("loaded " + scene.name); });
    const Ref<Node> old = Node::Create("old");
    const Ref<Node> kept = Node::Create("kept");
    kept->KeepAcrossScenes();

    EXPECT_FALSE(Scenes::Load("Nowhere"));
    const auto load = Scenes::LoadAsync("Next");
    // Set before the first step, so that the load cannot activate in between.
    load->allowActivation = false;
    test::StepFrames(3);
    EXPECT_TRUE(old);
    load->allowActivation = true;
    test::StepFrames();
    EXPECT_FALSE(old);
    EXPECT_TRUE(kept);
    // The new node is created and enabled before the loaded event, and gets its first frame only
    // after it.
    EXPECT_THAT(calls, ElementsAre("new.create", "new.enable", "loaded Next", "new.first", "new.update", "new.late"));
}

TEST(Scene, AnchorsRotationAndScaleCarryThroughTheTree) {
    Node& parent = Node::Create("Parent");
    parent.SetSizeDelta({400, 200});
    parent.SetRotation(90);
    parent.SetScale({-2, 1});
    Node& child = parent.AddChild("Child");
    child.SetAnchors({0.5f, 0}, {1, 1});
    child.SetOffsets({10, 10}, {-10, -10});
    EXPECT_EQ(child.Size(), Vec2(180, 180));
    // The anchors span x 0 to 200 in the parent, so the centre is (100, 0); the scale makes it
    // (-200, 0) and the quarter turn (0, -200).
    EXPECT_LT(Distance(child.WorldPosition(), {0, -200}), 0.01f);

    const Vec2 corner = child.LocalToWorld({90, 90});
    child.SetParent(nullptr, Keep::World);
    EXPECT_LT(Distance(child.LocalToWorld({90, 90}), corner), 0.01f);
}

TEST(Scene, APauseStopsFramesAndForegroundTime) {
    Application::SetPaused(true);
    test::StepSeconds(10);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_NEAR(Time::RealtimePrecise(), 10, 0.01);
    EXPECT_NEAR(Time::Foreground(), 0, 0.01);
}

}  // namespace
}  // namespace qv
