/*
 * Makes sure the service root exists, then hands it the given backend and profile with a
 * default-made title configuration.
 */
#include "support/test_account.h"

#include "app/game_services.h"
#include "core/records/title_config.h"

namespace qv::test {

void SignIn(std::shared_ptr<IBackendService> backend, std::shared_ptr<PlayerProfile> profile) {
    GameServices::EnsureInstance("GameServices")
        .AdoptAccount(std::move(backend), std::move(profile), std::make_shared<TitleConfig>());
}

}  // namespace qv::test
