// The community rules that a player accepts once before publishing anything that other players see: a chat message,
// a new guild, a guild announcement. The acceptance belongs to the device and to one version of the terms.
#pragma once

#include "base/event.h"
#include "base/record.h"
#include "guild/rules/chat_rules.h"

namespace qv::UgcTermsGate {

// The version that the service asks for before it takes a post.
inline constexpr const char* CurrentVersion = ChatRules::kTermsVersion;
inline constexpr const char* PreferencePrefix = "ugc_terms_accepted_";

// What "AcceptUgcTerms" answers.
struct AcceptResult {
    bool ok = false;
    QV_RECORD(ok)
};

bool IsAccepted();
// Runs `action` at once when the terms are accepted; otherwise shows the rules and runs it after an acceptance. A newer
// request replaces a waiting one.
void EnsureAccepted(Action action);
// Forgets the acceptance: the server says that it has none.
void Invalidate();
// The rules popup's accept button. Online the server records the acceptance first; offline the device alone does.
void RegisterAcceptance();

}  // namespace qv::UgcTermsGate
