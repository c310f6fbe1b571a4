// The account-loading half of the start-up: connect, sign in, check the version, load and repair the profile, and
// recover what the last run left unfinished.
#pragma once

#include <optional>

#include "app/boot/boot_result.h"
#include "app/game_services.h"

namespace qv {

class AccountLoader : public Singleton<AccountLoader> {
public:
    // A second caller joins the running attempt; after a success the same result is given until the next reset.
    Task<BootResult> InitializeAsync(GameServices::ProgressCallback progress);

    // The journals and caches that the device keeps for an account. A failure is only logged.
    static void BindOptionalLocalAccountState(const std::string& playerId);

private:
    struct Attempt;
    using AttemptPtr = std::shared_ptr<Attempt>;
    // A stage answers the result that ends the boot, or nothing to go on.
    using Stage = Task<std::optional<BootResult>>;

    static Task<BootResult> InitializeCoreAsync(AttemptPtr attempt);
    static Task<BootResult> InitializeCoreStepsAsync(AttemptPtr attempt);
    static Stage ConnectAsync(AttemptPtr attempt);
    static Stage SignInAsync(AttemptPtr attempt);
    static Stage FetchConfigurationAsync(AttemptPtr attempt);
    static Stage ReplayServerEconomyAsync(AttemptPtr attempt);
    static Stage LoadProfileAsync(AttemptPtr attempt);
    static Stage RepairAsync(AttemptPtr attempt);
    static Stage LoadContentAsync(AttemptPtr attempt);
    static Stage RecoverBattlesAsync(AttemptPtr attempt);
    static BootResult Finish(const Attempt& attempt);

    Task<BootResult> _initializeTask;
    int _initializeTaskGeneration = -1;
};

}  // namespace qv
