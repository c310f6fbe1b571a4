#include "service/social/name_skeleton.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <stdexcept>

#include "base/strings.h"
#include "guild/rules/guild_rules.h"

namespace qv::service {
namespace {

// A fold and a skeleton again change a skeleton that ends in capitals ("I" is "l"); they settle within a few rounds.
constexpr int kMostRounds = 4;

void ThrowOnFailure(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// Made once; its skeletons are asked on any thread, which a checker that is no longer configured allows.
const USpoofChecker& Checker() {
    static const USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        ThrowOnFailure(status, "ICU has no confusables");
        return made;
    }();
    return *checker;
}

std::string Skeleton(const std::string& text) {
    std::string skeleton(text.size() * 2 + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uspoof_getSkeletonUTF8(&Checker(), 0, text.data(), static_cast<int32_t>(text.size()),
                                                      skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            skeleton.resize(static_cast<size_t>(length) + 1);
            continue;
        }
        ThrowOnFailure(status, "no skeleton for a name");
        skeleton.resize(static_cast<size_t>(length));
        return skeleton;
    }
}

std::u32string Normalized(const UNormalizer2* form, std::u32string_view codePoints) {
    const std::u16string units = ToUtf16(EncodeUtf8(codePoints));
    std::u16string normal(units.size() * 3 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unorm2_normalize(form, units.data(), static_cast<int32_t>(units.size()), normal.data(),
                                            static_cast<int32_t>(normal.size()), &status);
    ThrowOnFailure(status, "a name cannot be normalised");
    normal.resize(static_cast<size_t>(length));
    std::u32string out;
    for (size_t i = 0; i < normal.size(); ++i) {
        const char16_t unit = normal[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < normal.size()) {
            out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (normal[++i] - 0xDC00));
        } else {
            out += unit;
        }
    }
    return out;
}

const UNormalizer2* Form(const UNormalizer2* (*instance)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = instance(&status);
    ThrowOnFailure(status, "ICU has no normal form");
    return form;
}

// Accents on the letters that the confusables fold to Latin ones, and on digits and signs, are small beside the
// letter: "Èmber wátch" reads as "Ember watch". The marks of other scripts (a Thai vowel, a Devanagari sign) are
// letters of their words and stay.
bool AccentsFade(char32_t base) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(base), &status);
    return U_SUCCESS(status) && (script == USCRIPT_LATIN || script == USCRIPT_GREEK || script == USCRIPT_CYRILLIC ||
                                 script == USCRIPT_COMMON || script == USCRIPT_INHERITED);
}

// The name as it is compared: as a guild keeps it, in its compatibility form or as it is written, without the accents
// that fade and without its spaces, so that "Ember watch", "Ember  watch", "Emberwatch" and "Ember" U+3164 "watch" (a
// filler that draws a space) read as one. The compatibility form makes plain letters of full-width and mathematical
// ones, and of a few that looked like Latin ones only before it: a Greek lunate sigma "ϲ", which reads as "c", is a
// final sigma "ς" there.
std::u32string Compared(std::string_view name, bool inCompatibilityForm) {
    static const UNormalizer2* const compatible = Form(unorm2_getNFKCInstance);
    static const UNormalizer2* const decomposed = Form(unorm2_getNFDInstance);
    const std::u32string kept = DecodeUtf8(GuildRules::CleanName(name));
    const std::u32string written = inCompatibilityForm ? Normalized(compatible, kept) : kept;
    std::u32string plain;
    char32_t base = U' ';
    for (const char32_t c : Normalized(decomposed, written)) {
        if (!IsCombiningMark(c))
            base = c;
        else if (AccentsFade(base))
            continue;
        plain += c;
    }
    std::erase_if(plain, [](char32_t c) { return IsWhiteSpace(c) || IsDrawnBlank(c) || IsDefaultIgnorable(c); });
    return plain;
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

template <class Change>
std::u32string Rewritten(std::u32string text, Change change) {
    std::ranges::transform(text, text.begin(), change);
    return text;
}

std::string SettledSkeleton(const std::u32string& written) {
    std::string key = EncodeUtf8(written);
    for (int round = 0; round < kMostRounds; ++round) {
        std::string next = FoldForComparison(Skeleton(key));
        if (next == key) break;
        key = std::move(next);
    }
    return key;
}

// A blank that draws as a space compares as one, and none at either end counts. The Hangul fillers, which Unicode
// has shown as nothing, go with the other ignorables in the folding.
std::string BlanksAsSpaces(std::string_view name) {
    std::u32string codePoints = DecodeUtf8(ToValidUtf8(name));
    std::ranges::replace_if(codePoints, [](char32_t c) { return IsDrawnBlank(c) && !IsDefaultIgnorable(c); }, U' ');
    return Trim(EncodeUtf8(codePoints));
}

}  // namespace

std::vector<std::string> NameSkeletons(std::string_view name) {
    const auto upper = [](char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); };
    const auto lower = [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); };
    const auto latinUpper = [&](char32_t c) { return IsAsciiLetter(c) ? upper(c) : c; };
    const auto latinLower = [&](char32_t c) { return IsAsciiLetter(c) ? lower(c) : c; };
    std::vector<std::u32string> writings;
    for (const std::u32string& compared : {Compared(name, true), Compared(name, false)}) {
        for (std::u32string written :
             {compared, DecodeUtf8(FoldForComparison(EncodeUtf8(compared))), Rewritten(compared, upper),
              Rewritten(compared, latinLower), Rewritten(compared, latinUpper)}) {
            if (std::ranges::find(writings, written) == writings.end()) writings.push_back(std::move(written));
        }
    }
    std::vector<std::string> skeletons;
    for (const std::u32string& written : writings) {
        std::string skeleton = SettledSkeleton(written);
        if (std::ranges::find(skeletons, skeleton) == skeletons.end()) skeletons.push_back(std::move(skeleton));
    }
    return skeletons;
}

std::string EarlierNameSkeleton(std::string_view name) {
    return FoldForComparison(Skeleton(FoldForComparison(BlanksAsSpaces(name))));
}

}  // namespace qv::service
