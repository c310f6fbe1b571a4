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

}  // namespace

void LessonBoxWatch::Look() {
    const Widget target = TutorialPopup::ShownTarget();
    const std::optional<Rect> box = ShownBox();
    if (!target || !target->IsActiveInHierarchy() || !box || !box->Overlaps(target->WorldRect())) {
        _coveringMessage.clear();
        return;
    }
    const Node* message = Scenes::Find("TutorialPopupCanvas/Dialog/Message");
    const std::string shown = message ? message->GetComponent<Text>()->GetText() : "";
    const double now = Time::UnscaledNow();
    if (shown != _coveringMessage) {
        _coveringMessage = shown;
        _coveringSince = now;
    }
    if (now - _coveringSince >= kSettlingSeconds && _reported.insert(shown).second) _faults.push_back(shown);
}

}  // namespace qv::test
