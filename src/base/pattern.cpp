#include "base/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "base/strings.h"

namespace qv {
namespace {

PCRE2_SPTR Bytes(const std::string& text) { return reinterpret_cast<PCRE2_SPTR>(text.c_str()); }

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
    const auto* code = static_cast<const pcre2_code*>(_code.get());
    const std::string subject = ToValidUtf8(text);
    const std::shared_ptr<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code, nullptr),
                                                 pcre2_match_data_free);
    std::vector<std::string> groups;
    if (pcre2_match(code, Bytes(subject), subject.size(), 0, 0, data.get(), nullptr) < 0) return groups;
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data.get());
    for (uint32_t i = 0; i < pcre2_get_ovector_count(data.get()); ++i, bounds += 2) {
        groups.push_back(bounds[0] == PCRE2_UNSET ? "" : subject.substr(bounds[0], bounds[1] - bounds[0]));
    }
    return groups;
}

std::string Pattern::Replace(std::string_view text, std::string_view replacement) const {
    const std::string subject = ToValidUtf8(text);
    const std::string with(replacement);
    std::string result(subject.size() + 64, '\0');
    while (true) {
        PCRE2_SIZE length = result.size();
        const int status = pcre2_substitute(static_cast<const pcre2_code*>(_code.get()), Bytes(subject), subject.size(),
                                            0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                                            nullptr, Bytes(with), with.size(),
                                            reinterpret_cast<PCRE2_UCHAR*>(result.data()), &length);
        if (status < 0 && status != PCRE2_ERROR_NOMEMORY) throw std::runtime_error("pattern replacement failed");
        result.resize(length);
        if (status >= 0) return result;
    }
}

}  // namespace qv
