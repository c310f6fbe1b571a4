#include "service/social/name_skeleton.h"

#include <unicode/uspoof.h>

#include <algorithm>
#include <stdexcept>

#include "base/strings.h"

namespace qv::service {
namespace {

// Made once; its skeletons are asked on any thread, which a checker that is no longer configured allows.
const USpoofChecker& Checker() {
    static const USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU has no confusables: ") + u_errorName(status));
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
        if (U_FAILURE(status)) throw std::runtime_error(std::string("no skeleton for a name: ") + u_errorName(status));
        skeleton.resize(static_cast<size_t>(length));
        return skeleton;
    }
}

// A blank that draws as a space compares as one, and none at either end counts: "Ember" U+2800 "watch" looks like
// "Ember watch", and a name with one before it like the name without. The Hangul fillers, which Unicode has shown
// as nothing, go with the other ignorables in the folding.
std::string BlanksAsSpaces(std::string_view name) {
    std::u32string codePoints = DecodeUtf8(ToValidUtf8(name));
    std::ranges::replace_if(codePoints, [](char32_t c) { return IsDrawnBlank(c) && !IsDefaultIgnorable(c); }, U' ');
    return Trim(EncodeUtf8(codePoints));
}

}  // namespace

std::string NameSkeleton(std::string_view name) {
    return FoldForComparison(Skeleton(FoldForComparison(BlanksAsSpaces(name))));
}

}  // namespace qv::service
