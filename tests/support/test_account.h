// A signed-in account for tests of rules and screens, without the start-up.
#pragma once

#include <memory>

namespace qv {
class IBackendService;
struct PlayerProfile;
}  // namespace qv

namespace qv::test {

// Makes the service root, with this backend and profile. Calling it again is an account change.
void SignIn(std::shared_ptr<IBackendService> backend, std::shared_ptr<PlayerProfile> profile);

}  // namespace qv::test
