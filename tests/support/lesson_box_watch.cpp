/*
 * Judges from the positions of nodes on screen whether the tutorial's popup points at a control
 * without hiding it. The two assertions look at a single moment and explain a failure with the
 * rectangles involved. LessonBoxWatch is fed once a frame instead, and remembers since when the
 * current message has covered its target, so that a short overlap during an opening animation is
 * forgiven. All of them measure the box together with its portrait.
 */
#include "support/lesson_box_watch.h"

#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "tutorial/tutorial_popup.h"

namespace qv::test {
namespace {

// A screen that opens grows or slides into place for about this long, and a box may stand over its target meanwhile.
constexpr double kSettlingSeconds = 0.5;

// The box with its portrait, which sticks out of it; nothing while it is not shown.
std::optional<Rect> ShownBox() {
    const Node* box = Scenes::Find("TutorialPopupCanvas/Dialog");
    if (!box || !box->IsActiveInHierarchy()) return std::nullopt;
    const Node* portrait = box->Find("Portrait");
    return portrait && portrait->IsActiveInHierarchy() ? box->WorldRect().Union(portrait->WorldRect())
                                                       : box->WorldRect();
}

std::string Described(Rect rect) {
    return fmt::format("({:.0f}, {:.0f}, {:.0f} x {:.0f})", rect.x, rect.y, rect.width, rect.height);
}

// The root counts as within itself, so a hit on the control or on anything below it passes.
bool IsWithin(const Node& node, const Node& root) {
    for (const Node* at = &node; at; at = at->Parent()) {
        if (at == &root) return true;
    }
    return false;
}

}  // namespace

// A canvas that is active but faded to under one percent counts as out of sight too.
bool LessonIsOutOfSight() {
    const Node* canvas = Scenes::Find("TutorialPopupCanvas");
    return !canvas || !canvas->IsActiveInHierarchy() || CanvasGroup::Above(canvas).alpha < 0.01f;
}

testing::AssertionResult LessonStandsOn(const Widget& control) {
    if (!control || !control->IsActiveInHierarchy()) return testing::AssertionFailure() << "the control is not shown";
    if (LessonIsOutOfSight()) return testing::AssertionFailure() << "no lesson is in sight";
    const Rect target = control->WorldRect();
    const Rect ring = Scenes::Find("TutorialPopupCanvas/TutorialFocus")->WorldRect();
    // The ring has to hold the target's middle and be at least as wide. A ring 90 wide round a
    // button 100 wide fails even when centred.
    if (!ring.Contains(target.Center()) || ring.width < target.width)
        return testing::AssertionFailure()
               << "the ring " << Described(ring) << " is not round " << control->Path() << " " << Described(target);
    // The proxy that the lesson lays over a button that it requires presses that button.
    const Node* hit = Canvas::HitTest(target.Center());
    if (!hit || !(IsWithin(*hit, *control) || hit->Name() == "RequiredButtonProxy"))
        return testing::AssertionFailure() << (hit ? hit->Path() : "nothing") << " stands over " << control->Path();
    // An absent box covers nothing, so it passes.
    if (const std::optional<Rect> box = ShownBox(); box && box->Overlaps(target))
        return testing::AssertionFailure() << "the box " << Described(*box) << " covers " << control->Path();
    return testing::AssertionSuccess();
}

testing::AssertionResult LessonBoxLeavesClear(const Widget& control) {
    if (!control || !control->IsActiveInHierarchy()) return testing::AssertionFailure() << "the control is not shown";
    const std::optional<Rect> box = ShownBox();
    if (box && box->Overlaps(control->WorldRect()))
        return testing::AssertionFailure() << "the box " << Described(*box) << " covers " << control->Path() << " "
                                           << Described(control->WorldRect());
    return testing::AssertionSuccess();
}

void LessonBoxWatch::Look() {
    const Widget target = TutorialPopup::ShownTarget();
    const std::optional<Rect> box = ShownBox();
    // One clear frame ends the spell: separate short overlaps are not added together.
    if (!target || !target->IsActiveInHierarchy() || !box || !box->Overlaps(target->WorldRect())) {
        _coveringMessage.clear();
        return;
    }
    const Node* message = Scenes::Find("TutorialPopupCanvas/Dialog/Message");
    const std::string shown = message ? message->GetComponent<Text>()->GetText() : "";
    const double now = Time::UnscaledNow();
    // A new message starts its own count, even when the box never left the target between the two
    // steps.
    if (shown != _coveringMessage) {
        _coveringMessage = shown;
        _coveringSince = now;
    }
    // Covering since 2.0 s, a message is still forgiven at 2.4 and reported at 2.5. The set keeps
    // later frames, and later spells of the same message, from adding it again.
    if (now - _coveringSince >= kSettlingSeconds && _reported.insert(shown).second) _faults.push_back(shown);
}

}  // namespace qv::test
