/*
 * Collapses the white space of a raw text and then accepts or refuses it as a whole. Accepted text
 * is short, stays within a small character set and matches none of the patterns for links, domains
 * and long identifiers.
 */
#include "analytics/attribution/campaign_label.h"

#include "base/collections.h"
#include "base/pattern.h"
#include "base/strings.h"

namespace qv {
namespace {

constexpr int MaxLabelLength = 80;

bool IsAllowedCharacter(char32_t character) {
    return IsLetter(character) || IsDigit(character) || Contains(std::u32string_view(U" (),-._"), character);
}

// The characters of links and addresses are not allowed in the first place.
bool LooksLikeUrlOrOpaqueIdentifier(const std::string& label) {
    // The patterns see the label in lower case, so their classes name small letters alone.
    // "summer.sale" is refused as a domain, while "v1.5" passes, because the ending needs two
    // letters.
    static const Pattern kSuspects[] = {
        Pattern(R"(^(www\.|http))"),
        Pattern(R"(^[^ ]+\.[a-z]{2,12}$)"),         // a domain
        Pattern(R"(^[^ _.,()-]{24,}$)"),            // one long word
        Pattern(R"(^.{8}-.{4}-.{4}-.{4}-.{12}$)"),  // a GUID
        Pattern(R"(^\d{16,}$)"),
        Pattern(R"(^-*([0-9a-f]-*){32,}$)"),
    };
    const std::string lower = ToLower(label);
    return AnyOf(kSuspects, [&](const Pattern& suspect) { return suspect.IsFoundIn(lower); });
}

}  // namespace

std::string ReadBusinessLabel(std::string_view text) {
    static const Pattern kWhiteSpace(R"(\s+)");
    const std::string label = kWhiteSpace.Replace(Trim(text), " ");
    const bool accepted = Utf16Length(label) <= MaxLabelLength && AllOf(DecodeUtf8(label), IsAllowedCharacter) &&
                          !LooksLikeUrlOrOpaqueIdentifier(label);
    return accepted ? label : "";
}

}  // namespace qv
