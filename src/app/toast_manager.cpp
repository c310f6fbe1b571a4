/*
 * Hands each message to the shared toast with a fixed 2.2f, needing no instance for it.
 */
#include "app/toast_manager.h"

#include "engine/ui/widget.h"
#include "ui/common/toast.h"

namespace qv {

void ToastManager::OnCreate() {
    if (ClaimInstance()) Widget(this).Canvas(9000, 0).Add("Container").Top({900, 200}, {0, -130});
}

void ToastManager::Show(const std::string& message) { Toast::Show(message, 2.2f); }

}  // namespace qv
