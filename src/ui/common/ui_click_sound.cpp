/*
 * Sounds a usable button when the pointer goes down on it, without waiting for the click, and
 * releases that feedback when the pointer goes up or the application loses focus. UIClickSound
 * plays on its own button's click instead.
 */
#include "ui/common/ui_click_sound.h"

#include "app/audio_manager.h"
#include "engine/ui/input.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(UIClickSound);
QV_COMPONENT(UIClickSoundInstaller);

void UIImmediateFeedback::EnsureInstalled() { EnsureInstance("UIImmediateFeedback"); }

// A quick tap is pressed and released within one frame, so its click comes before Update could see the press.
void UIImmediateFeedback::OnCreate() {
    if (ClaimInstance()) Button::AnyClicked().Subscribe(this, &UIImmediateFeedback::SoundPress);
}

void UIImmediateFeedback::SoundPress() {
    // Update and a click can both lead here in one frame, so the frame number lets a press sound
    // only once. It is recorded only after the press test has passed.
    if (!Input::PointerWentDown() || std::exchange(_soundedInFrame, Time::FrameCount()) == Time::FrameCount()) return;
    const Node* hit = Canvas::HitTest(Input::PointerPosition());
    const Button* button = hit ? hit->GetComponentInParent<Button>() : nullptr;
    if (button && button->IsUsable()) AudioManager::PlayButtonClickImmediate();
}

void UIImmediateFeedback::Update() {
    SoundPress();
    if (Input::PointerWentUp()) AudioManager::ReleaseImmediateButtonFeedback();
}

void UIImmediateFeedback::OnApplicationFocus(bool focused) {
    if (!focused) AudioManager::ReleaseImmediateButtonFeedback();
}

void UIClickSound::OnCreate() {
    if (Button* button = GetNode().GetComponent<Button>())
        button->OnClick().Subscribe(this, AudioManager::PlayButtonClick);
}

}  // namespace qv
