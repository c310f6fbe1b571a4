#include "ui/common/locked_button.h"

#include "engine/ui/ui.h"
#include "ui/common/toast.h"

namespace qv::LockedButton {
namespace {

constexpr const char* kWhyNode = "Why";

// A clear layer over the locked button that takes its taps and tells the reason.
void SetReason(const Widget& button, bool locked, std::string why) {
    if (const Widget old = button.Find(kWhyNode)) old.Destroy();
    if (!locked || why.empty()) return;
    button.Add(kWhyNode).Stretch().Image({0, 0, 0, 0}).CatchTaps().TapArea(button.AsOwner(), [why = std::move(why)] {
        Toast::Show(why);
    });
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

}  // namespace qv::LockedButton
