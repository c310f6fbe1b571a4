// Tells a campaign's plain business name from anything that could identify a person or a device.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The label with its white space collapsed, or empty when it is rejected. It is never shortened or partly cleaned.
std::string ReadBusinessLabel(std::string_view text);

}  // namespace qv
