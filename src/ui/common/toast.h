// The short message bubble.
#pragma once

#include <string>

namespace qv {

namespace Toast {

void Show(const std::string& message, float seconds = 2.5f);

}  // namespace Toast
}  // namespace qv
