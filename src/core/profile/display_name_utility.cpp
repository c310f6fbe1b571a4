/*
 * Checks display names and makes up new ones. Suggestions add random digits to a cleaned base and
 * pass through the same validation as typed names, with generic hero names filling any shortfall.
 */
#include "core/profile/display_name_utility.h"

#include "base/collections.h"
#include "base/pattern.h"
#include "base/random.h"
#include "base/strings.h"

namespace qv {

namespace {

constexpr std::string_view kDefaultBase = "Hero";
constexpr int kLongestBase = 12;
constexpr int kSuggestionAttempts = 30;

ChangeNameResult Refusal(std::string code, std::string message) {
    return {.errorCode = std::move(code), .errorMessage = std::move(message)};
}

}  // namespace

ChangeNameResult DisplayNameUtility::Validate(std::string_view raw) {
    // One letter plus 2 to 15 more characters repeats the length limits of 3 and 16, so change
    // them together.
    static const Pattern namePattern("^[A-Za-z][A-Za-z0-9_]{2,15}$");
    const std::string name = Trim(raw);
    // Length is tested before the pattern so that the player gets the specific message.
    const int length = Utf16Length(name);
    if (length == 0) return Refusal("TooShort", "Name can't be empty.");
    if (length < MIN_LENGTH)
        return Refusal("TooShort", fmt::format("Name must be at least {} characters.", MIN_LENGTH));
    if (length > MAX_LENGTH) {
        return Refusal("TooLong", fmt::format("Name can't be longer than {} characters.", MAX_LENGTH));
    }
    if (!namePattern.IsFoundIn(name)) {
        return Refusal("Invalid", "Letters, digits, and underscores only (must start with a letter).");
    }
    return {.success = true, .finalName = name};
}

std::string DisplayNameUtility::GenerateRandomHeroName() { return fmt::format("Hero_{}", Random::Range(1000, 10000)); }

std::vector<std::string> DisplayNameUtility::SuggestVariants(std::string_view baseName, int count) {
    // Twelve characters leave room for four digits within the limit of 16.
    std::string base = Utf16Prefix(StripTrailingDigits(Trim(baseName)), kLongestBase);
    // An input such as "12345" strips down to nothing and falls back to the default.
    if (Utf16Length(base) < 2) base = kDefaultBase;

    std::vector<std::string> names;
    // The attempt limit ends the loop for a base that can never pass, such as one with a space
    // inside.
    for (int attempt = 0; attempt < kSuggestionAttempts && Count(names) < count; ++attempt) {
        const std::string candidate = base + std::to_string(Random::Range(10, 10000));
        if (Validate(candidate).success) AddUnique(names, candidate);
    }
    while (Count(names) < count) names.push_back(GenerateRandomHeroName());
    return names;
}

std::string DisplayNameUtility::StripTrailingDigits(std::string_view text) {
    // "Rex_42" becomes "Rex", while "A1b2" keeps its inner digit and becomes "A1b".
    const size_t last = text.find_last_not_of("0123456789_");
    return std::string(last == text.npos ? "" : text.substr(0, last + 1));
}

}  // namespace qv
