// The battle's pause overlay: resume, restart and give up.
#pragma once

#include <string>

#include "engine/scene_file/component_type.h"

namespace qv {

class ConfirmPopup;

class BattlePauseMenu : public Component {
public:
    Widget overlayRoot;
    Ref<Button> pauseButton;
    Ref<Button> continueButton;
    Ref<Button> restartButton;
    Ref<Button> giveUpButton;
    Ref<Text> chapterLabel;

    QV_RECORD(overlayRoot, pauseButton, continueButton, restartButton, giveUpButton, chapterLabel)

    void SetChapterLabel(const std::string& text);
    void Open();
    void Close();
    // For when the battle is over: closes the menu and its question, and takes its button away.
    void Retire();
    void OnRestart();
    // The give-up button's question; its answer gives up.
    void AskToGiveUp();
    // A ladder match is left only once its defeat is on record.
    Task<> OnGiveUp();

private:
    void OnFirstFrame() override;
    void OnDestroy() override;
    void SetExitControlsInteractable(bool interactable);

    bool _wasPaused = false;
    bool _exitResolving = false;
    Ref<ConfirmPopup> _giveUpQuestion;
    Widget _closeButton;
};

}  // namespace qv
