// The banner that offers the comeback supply drop.
#pragma once

namespace qv {

class Widget;

namespace ComebackRewardBanner {

void Ensure(const Widget& canvas);
void ResetForAccountChange();

}  // namespace ComebackRewardBanner
}  // namespace qv
