// The one rule for display names, and made-up names for new accounts and for the name dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "core/records/account_records.h"

namespace qv {

class DisplayNameUtility {
public:
    static constexpr int MIN_LENGTH = 3;
    static constexpr int MAX_LENGTH = 16;

    static ChangeNameResult Validate(std::string_view raw);
    static std::string GenerateRandomHeroName();
    // Exactly `count` valid names.
    static std::vector<std::string> SuggestVariants(std::string_view baseName, int count);
    // Underscores go too.
    static std::string StripTrailingDigits(std::string_view text);
};

using DisplayNameValidator = DisplayNameUtility;

}  // namespace qv
