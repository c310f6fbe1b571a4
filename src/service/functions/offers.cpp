// StartWelcomeOffer and StartRuvavirAscensionOffer: the windows of the two one-time offers, opened and judged on the
// service's clock by the rules that the offline game uses. Their purchase is the platform store's; the service sells
// nothing for real money, since it has no store to check a payment with.
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/rules/sequential_offer_rules.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

// Runs a start, and raises the revision when it opened a window.
template <class Start>
FunctionAnswer Started(FunctionCall& call, Start start) {
    call.profile.CaptureTrustedServerUtc(call.now.UnixMilliseconds());
    const std::string before = ToJsonText(call.profile);
    const auto state = start(call.profile);
    if (ToJsonText(call.profile) != before) AdvanceRevision(call.profile);
    return FunctionAnswer::Result(ToJson(state));
}

FunctionAnswer StartWelcomeOffer(FunctionCall& call) {
    const int version = call.parameter["welcomeChoiceVersion"].AsInt();
    return Started(call, [&](PlayerProfile& profile) {
        return SequentialOfferRules::StartWelcome(profile, version, call.now);
    });
}

FunctionAnswer StartRuvavirAscensionOffer(FunctionCall& call) {
    const int version = call.parameter["ruvavirAscensionChoiceVersion"].AsInt();
    return Started(call, [&](PlayerProfile& profile) {
        return SequentialOfferRules::StartAscension(profile, version, call.now);
    });
}

const FunctionRegistration welcome{Read("StartWelcomeOffer", StartWelcomeOffer)};
const FunctionRegistration ascension{Read("StartRuvavirAscensionOffer", StartRuvavirAscensionOffer)};

}  // namespace
}  // namespace qv::service
