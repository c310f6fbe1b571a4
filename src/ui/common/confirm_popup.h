// The game's one modal question: a title, a message, cancel and confirm, and optionally a link line. It exists at most
// once and outlives scene loads. Exactly one outcome is taken: confirm, cancel, or dismissal without a choice.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/singleton.h"

namespace qv {

// Texts are shown as they are given.
struct ConfirmOptions {
    std::string title = {};
    std::string message = {};
    std::string confirmLabel = {};  // "OK" when empty
    std::string cancelLabel = {};   // "Cancel" when empty
    Action onConfirm = {};
    Action onCancel = {};
    bool destructive = false;
    std::string linkLabel = {};  // shown only with an action; the popup stays open
    Action onLink = {};
    bool autoSizeMessage = false;
    float dimmerAlpha = 0.8f;
    bool cancelOnBackdrop = true;
    Action onDismissedWithoutChoice = {};  // replaced by a newer popup, or destroyed by other code
};

class ConfirmPopup : public Singleton<ConfirmPopup> {
public:
    static constexpr float FRAME_W = 1037;
    static constexpr float FRAME_H = 524;

    // Replaces the popup that is open.
    static Ref<ConfirmPopup> Show(ConfirmOptions options);

protected:
    void OnDestroy() override;

private:
    void Build();
    void Confirm();
    void Cancel();
    void OpenLink();
    void Finish(const Action& outcome, std::string_view name);

    ConfirmOptions _options;
    bool _done = false;
};

}  // namespace qv
