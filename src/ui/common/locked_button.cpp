#include "ui/common/locked_button.h"

#include "base/format.h"
#include "engine/ui/ui.h"
#include "ui/common/toast.h"

namespace qv::LockedButton {
namespace {

constexpr const char* kWhyNode = "Why";

// The reason that a locked button's tap tells, kept on its tap layer so that a refresh only changes the words.
class LockedReason : public Component {
public:
    std::string why;
    std::function<void()> told;
};

// A clear layer over the locked button that takes its taps and tells the reason.
void SetReason(const Widget& button, bool locked, std::string why) {
    Widget layer = button.Find(kWhyNode);
    if (!locked || why.empty()) {
        if (layer) layer.Destroy();
        return;
    }
    if (!layer) {
        // Out of the layout of a button that lays out its own contents.
        layer = button.Add(kWhyNode).IgnoreLayout().Stretch().Image({0, 0, 0, 0}).CatchTaps();
        layer.TapArea(button.AsOwner(), [layer] {
            const auto* reason = layer->GetComponent<LockedReason>();
            if (!reason) return;
            Toast::Show(reason->why);
            if (const std::function<void()> told = reason->told) told();
        });
    }
    LockedReason& reason = layer.With<LockedReason>();
    reason.why = std::move(why);
    reason.told = nullptr;
}

// The gray of the live face's own shape: an ornate or a round button stays ornate or round.
SpriteSource GrayFor(const SpriteSource& liveFace) {
    const std::string& name = liveFace.Name();
    if (name.find("button_ornate_") != std::string::npos) return "ui/button_ornate_gray";
    if (name.find("button_round_") != std::string::npos) return "ui/button_round_gray";
    return kFace;
}

}  // namespace

void Set(const Widget& button, bool locked, const SpriteSource& liveFace, std::string why, Color liveTint) {
    if (!button) return;
    button.Sliced(locked ? GrayFor(liveFace) : liveFace, locked ? kWhite : liveTint);
    Explain(button, locked, std::move(why));
}

void Explain(const Widget& button, bool locked, std::string why) {
    if (!button) return;
    button.Interactable(!locked);
    SetReason(button, locked, std::move(why));
}

void WhenTold(const Widget& button, std::function<void()> told) {
    if (const Widget layer = button ? button.Find(kWhyNode) : Widget())
        layer.With<LockedReason>().told = std::move(told);
}

std::string NeedMoreGems(int64_t lacking) {
    return lacking == 1 ? "You need 1 more gem." : fmt::format("You need {} more gems.", Grouped(lacking));
}

}  // namespace qv::LockedButton
