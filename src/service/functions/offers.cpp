// StartWelcomeOffer and StartRuvavirAscensionOffer: the windows of the two one-time offers, opened and judged on the
// service's clock by the rules that the offline game uses; and the claims of the hero that the oldest packs let their
// buyers choose. Their purchase is the platform store's; the service sells
// nothing for real money, since it has no store to check a payment with.
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/rules/hero_choice_rules.h"
#include "offers/rules/sequential_offer_rules.h"
#include "service/functions/claim_replay.h"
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
    return Started(
        call, [&](PlayerProfile& profile) { return SequentialOfferRules::StartWelcome(profile, version, call.now); });
}

FunctionAnswer StartRuvavirAscensionOffer(FunctionCall& call) {
    const int version = call.parameter["ruvavirAscensionChoiceVersion"].AsInt();
    return Started(
        call, [&](PlayerProfile& profile) { return SequentialOfferRules::StartAscension(profile, version, call.now); });
}

// A granted claim is kept under its request id, so that a repeat is answered again and grants nothing twice.
template <class Claim>
FunctionAnswer Claimed(FunctionCall& call, Claim claim) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    auto result = claim(call.profile, call.parameter["heroId"].AsString(), call.parameter["requestId"].AsString());
    if (result.success && !result.alreadyProcessed) AdvanceRevision(call.profile);
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    const Json answer = ToJson(result);
    if (result.success) KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(answer);
}

FunctionAnswer ClaimWelcomeHeroChoice(FunctionCall& call) { return Claimed(call, HeroChoiceRules::ClaimWelcome); }

FunctionAnswer ClaimRuvavirAscensionHeroChoice(FunctionCall& call) {
    return Claimed(call, HeroChoiceRules::ClaimAscension);
}

const FunctionRegistration welcome{Read("StartWelcomeOffer", StartWelcomeOffer)};
const FunctionRegistration ascension{Read("StartRuvavirAscensionOffer", StartRuvavirAscensionOffer)};
const FunctionRegistration welcomeChoice{Read("ClaimWelcomeHeroChoice", ClaimWelcomeHeroChoice)};
const FunctionRegistration ascensionChoice{Read("ClaimRuvavirAscensionHeroChoice", ClaimRuvavirAscensionHeroChoice)};

}  // namespace
}  // namespace qv::service
