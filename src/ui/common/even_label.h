// A short label that its box cannot hold on one line, broken where it reads well: between the words that leave its
// two lines most even, so that no word is left alone under the others ("ARENA" over "CLASH PTS").
#pragma once

#include <string>
#include <string_view>

namespace qv {

class Widget;

// The label as it stands when it fits the text's box on one line at the text's size, else broken once, at the space
// that makes its wider line the narrowest. Markup is kept and measured as drawn.
std::string BreakEvenly(const Widget& text, std::string_view label);
// Sets the label, broken evenly where its box needs it.
void SetEvenLabel(const Widget& text, std::string_view label);

}  // namespace qv
