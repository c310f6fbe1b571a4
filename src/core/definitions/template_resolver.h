// Finds what to show for an owned piece, be it gear or a relic.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class TemplateResolver {
public:
    struct Appearance {
        std::string icon;
        std::string displayName;
    };

    // An unknown template has no icon and shows its own name.
    static Appearance Resolve(std::string_view templateName);
    static bool IsRelic(std::string_view templateName);
};

}  // namespace qv
