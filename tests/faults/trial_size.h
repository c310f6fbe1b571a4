// The fault trials are short in CI. An environment variable asks for a long one, or for another seed.
#pragma once

#include <cstdlib>

#include "base/strings.h"

namespace qv::test {

inline int TrialSetting(const char* variable, int usual) {
    const char* text = std::getenv(variable);
    return ParseInt(text ? text : "").value_or(usual);
}

}  // namespace qv::test
