#include "ui/common/ui_click_sound.h"

#include "app/audio_manager.h"
#include "engine/ui/input.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(UIClickSound);
QV_COMPONENT(UIClickSoundInstaller);

void UIImmediateFeedback::EnsureInstalled() { EnsureInstance("UIImmediateFeedback"); }

// The press is heard before its click's handlers run, even when it is released within the same frame.
void UIImmediateFeedback::OnCreate() {
    if (ClaimInstance()) Selectable::AnyPressed().Subscribe(this, [](Selectable& control) {
        if (dynamic_cast<Button*>(&control)) AudioManager::PlayButtonClickImmediate();
    });
}

void UIImmediateFeedback::Update() {
    if (Input::PointerWentUp()) AudioManager::ReleaseImmediateButtonFeedback();
}

void UIImmediateFeedback::OnApplicationFocus(bool focused) {
    if (!focused) AudioManager::ReleaseImmediateButtonFeedback();
}

void UIClickSound::OnCreate() {
    if (Button* button = GetNode().GetComponent<Button>()) button->OnClick().Subscribe(this, AudioManager::PlayButtonClick);
}

}  // namespace qv
