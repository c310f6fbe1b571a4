// Introduces faction talents.
#pragma once

namespace qv {

namespace FactionTalentOnboarding {

void RestartForAccountChange();

}  // namespace FactionTalentOnboarding
}  // namespace qv
