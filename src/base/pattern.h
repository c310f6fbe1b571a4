// A compiled regular expression in Perl syntax, over UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Pattern {
public:
    // Throws for a malformed expression. Start it with (?i) to ignore case.
    explicit Pattern(std::string_view expression);

    bool IsFoundIn(std::string_view text) const;
    // The first match followed by its groups; empty when there is none.
    std::vector<std::string> Match(std::string_view text) const;
    // Replaces every match; $1 names a group.
    std::string Replace(std::string_view text, std::string_view replacement) const;
    // Replaces every match by what the function makes of it and its groups.
    std::string ReplaceEach(std::string_view text,
                            const std::function<std::string(const std::vector<std::string>&)>& replace) const;

private:
    std::shared_ptr<void> _code;
};

}  // namespace qv
