// The banner that offers the comeback supply drop.
#pragma once

namespace qv {

namespace ComebackRewardBanner {

void ResetForAccountChange();

}  // namespace ComebackRewardBanner
}  // namespace qv
