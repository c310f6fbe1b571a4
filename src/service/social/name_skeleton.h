// What a name looks like, as Unicode's confusables tell it (UTS #39): "Еmberwatch" with a Cyrillic "Е", "EMBERWATCH",
// "Ember-watch" with a soft hyphen for its dash and "Emberwatch" itself share one skeleton, so a name that only
// imitates another is found by the other's key.
#pragma once

#include <string>
#include <string_view>

namespace qv::service {

// The skeleton of the name folded for comparison (NFKC, case folded, without the characters that show as nothing),
// folded again so that its case never tells two skeletons apart.
std::string NameSkeleton(std::string_view name);

}  // namespace qv::service
