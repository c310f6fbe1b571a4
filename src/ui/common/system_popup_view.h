// The widgets of the two system popups. Each comes from its template, or, when that is missing or malformed, is a plain
// dialog built in code: a broken layout must never leave the player without a way to retry or update.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct SystemPopupView {
    Widget overlay;
    Ref<Text> message;
    Ref<Button> primary;  // retry or update
    Ref<Text> primaryLabel;
    Ref<Button> secondary;  // later
    Ref<Text> secondaryLabel;

    static SystemPopupView BuildNetwork(const Widget& parent, const char* templateKey);
    static SystemPopupView BuildUpdate(const Widget& parent, const char* templateKey);

    explicit operator bool() const { return static_cast<bool>(overlay); }
    void Close();
};

}  // namespace qv
