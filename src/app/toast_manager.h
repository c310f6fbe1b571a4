// The older host of short messages, which now passes them on to the shared toast.
#pragma once

#include <string>

#include "engine/scene/singleton.h"

namespace qv {

class ToastManager : public Singleton<ToastManager> {
public:
    static void Show(const std::string& message);

private:
    void OnCreate() override;
};

}  // namespace qv
