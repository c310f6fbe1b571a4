/*
 * Wraps PCRE2: an expression is compiled once, and copies of a pattern share the compiled code.
 * Matching and replacing by a function go through one search that copies the groups out, while
 * replacing by a text leaves the walk over the matches to the library. Subjects are made valid
 * UTF-8 first, since the code is compiled for UTF.
 */
#include "base/pattern.h"

// Must stand before the include: the header chooses by it what the names without a suffix mean.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "base/strings.h"

namespace qv {
namespace {

PCRE2_SPTR Bytes(const std::string& text) { return reinterpret_cast<PCRE2_SPTR>(text.c_str()); }

struct Found {
    size_t start = 0;
    std::vector<std::string> groups;  // none without a match
};

Found Search(const void* compiled, const std::string& subject, size_t from, uint32_t options) {
    const auto* code = static_cast<const pcre2_code*>(compiled);
    const std::shared_ptr<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code, nullptr),
                                                 pcre2_match_data_free);
    // Any negative status, a failure as well as a plain miss, comes back as no match.
    if (pcre2_match(code, Bytes(subject), subject.size(), from, options, data.get(), nullptr) < 0) return {};
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data.get());
    Found found{.start = bounds[0]};
    // Bounds come in pairs, the whole match first. A group that took no part gives an empty text,
    // so that the numbering holds: (a)|(b) on "b" gives "b", "", "b".
    for (uint32_t i = 0; i < pcre2_get_ovector_count(data.get()); ++i, bounds += 2) {
        found.groups.push_back(bounds[0] == PCRE2_UNSET ? "" : subject.substr(bounds[0], bounds[1] - bounds[0]));
    }
    return found;
}

}  // namespace

Pattern::Pattern(std::string_view expression) {
    const std::string source(expression);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(Bytes(source), source.size(), PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (!code) throw std::invalid_argument("malformed pattern: " + source);
    _code = std::shared_ptr<pcre2_code>(code, pcre2_code_free);
}

bool Pattern::IsFoundIn(std::string_view text) const { return !Match(text).empty(); }

std::vector<std::string> Pattern::Match(std::string_view text) const {
    return Search(_code.get(), ToValidUtf8(text), 0, 0).groups;
}

std::string Pattern::ReplaceEach(std::string_view text,
                                 const std::function<std::string(const std::vector<std::string>&)>& replace) const {
    const std::string subject = ToValidUtf8(text);
    std::string result;
    size_t copied = 0;
    while (true) {
        // An empty match would leave `copied` where it is and the loop would never end. The whole
        // subject is passed with an offset, so a lookbehind still sees the text already copied.
        const Found found = Search(_code.get(), subject, copied, PCRE2_NOTEMPTY);
        if (found.groups.empty()) return result.append(subject, copied);
        result.append(subject, copied, found.start - copied).append(replace(found.groups));
        copied = found.start + found.groups.front().size();
    }
}

std::string Pattern::Replace(std::string_view text, std::string_view replacement) const {
    const std::string subject = ToValidUtf8(text);
    const std::string with(replacement);
    std::string result(subject.size() + 64, '\0');
    while (true) {
        PCRE2_SIZE length = result.size();
        const int status =
            pcre2_substitute(static_cast<const pcre2_code*>(_code.get()), Bytes(subject), subject.size(), 0,
                             PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr, Bytes(with),
                             with.size(), reinterpret_cast<PCRE2_UCHAR*>(result.data()), &length);
        // When the buffer is too small, `length` comes back as the size needed, so the resize
        // makes room for a second try; after a success the same resize trims the result.
        if (status < 0 && status != PCRE2_ERROR_NOMEMORY) throw std::runtime_error("pattern replacement failed");
        result.resize(length);
        if (status >= 0) return result;
    }
}

}  // namespace qv
