// The analytics of a purchase of an offer for real money: its intent, its failures and a blocked repeat.
#pragma once

#include <string_view>

namespace qv::OfferPurchaseEvents {

inline constexpr const char* kOnlineUnavailable =
    "Purchases for real money are not available while playing online. Nothing was charged.";

void TrackIntent(std::string_view productId, std::string_view source);
void TrackFailed(std::string_view productId, std::string_view source, std::string_view reason);
void TrackBlockedDuplicate(std::string_view productId, std::string_view source, std::string_view reason);
void TrackDeferred(std::string_view productId, std::string_view source, std::string_view reason);

}  // namespace qv::OfferPurchaseEvents
