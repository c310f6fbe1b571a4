// What a name looks like, as Unicode's confusables tell it (UTS #39): "Еmberwatch" with a Cyrillic "Е", "EMBERWATCH",
// "Ember-watch" with a soft hyphen for its dash and "Emberwatch" itself share a skeleton, so a name that only imitates
// another is found by one of the other's keys.
//
// Case and look pull apart: folding the case first turns a Greek capital beta, which looks like "B", into a "β",
// which does not, and a skeleton taken first keeps "I" (which looks like "l") apart from "i". So a name has a skeleton
// for each of the ways that its letters can be written: as sent, all small, all capitals, and its Latin letters alone
// small or capital beside the others as sent. Each is folded and its skeleton taken again until nothing changes. Two
// names that share any one of them read alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::service {

// The name's skeletons, each once, taken of the name as a guild keeps it (`GuildRules::CleanName`), both in its
// compatibility form (NFKC: full-width and mathematical letters are plain ones) and as it is written (a lunate sigma
// "ϲ" reads as "c", its compatibility form "ς" does not), without its spaces and without the accents of Latin, Greek
// and Cyrillic letters and of digits and signs.
std::vector<std::string> NameSkeletons(std::string_view name);

// The one skeleton that names were kept by before: the compatibility form case folded, its skeleton, folded again.
// Only for finding and freeing the rows that those names hold.
std::string EarlierNameSkeleton(std::string_view name);

}  // namespace qv::service
