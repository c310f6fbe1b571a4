// The arena hub's opponent rows: loading them for the account and ladder state that asked, drawing them, and the
// guarded attack that each row's button starts.
#include "app/game_services.h"
#include "arena/ladder_attack_start.h"
#include "arena/ladder_manager.h"
#include "arena/legacy/arena_screen_controller.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_hub_texts.h"
#include "backend/backend_service.h"
#include "backend/server/play_fab_backend.h"
#include "base/format.h"
#include "base/log.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "ui/common/toast.h"

namespace qv::legacy {
namespace {

using Controller = ArenaScreenController;

// Offline play needs no server answer; online, the ladder manager must hold an authoritative state
// before an attack may start.
bool KnowsLadderState() { return GameServices::IsOffline() || LadderManager::HasAuthoritativeArenaState(); }

}  // namespace

// The backend's id wins, and the profile's id stands in when the backend is null or has none yet.
// With neither, the result is empty, which callers treat as no account.
std::string Controller::ResolveArenaOwnerPlayerId(const IBackendService* backend, const PlayerProfile* profile) {
    if (backend && !backend->PlayerId().empty()) return backend->PlayerId();
    return profile ? profile->playerId : "";
}

// Only a PlayFab backend counts account generations. A null pointer or another backend fails the
// cast and yields 0.
int64_t Controller::ResolveArenaAccountGeneration(const IBackendService* backend) {
    const auto* online = dynamic_cast<const PlayFabBackend*>(backend);
    return online ? online->AccountGeneration() : 0;
}

// Compares the captured context with the live one after a wait or a late tap. The services object,
// backend object and player id must all match, and on PlayFab the account generation too, which
// catches a change of account that leaves the same backend object in place. The ladder generation
// is not compared here; OnAttackOpponent checks it separately.
bool Controller::IsArenaOwnerContextCurrent(const GameServices* services,
                                            const std::shared_ptr<IBackendService>& backend,
                                            const std::string& ownerPlayerId, int64_t accountGeneration) {
    const GameServices* current = GameServices::Instance();
    if (!current || current != services || current->Backend() != backend || !current->CurrentPlayer()) return false;
    if (ResolveArenaOwnerPlayerId(backend.get(), current->CurrentPlayer().get()) != ownerPlayerId) return false;
    const auto* online = dynamic_cast<const PlayFabBackend*>(backend.get());
    return !online || online->AccountGeneration() == accountGeneration;
}

bool Controller::CanRefreshArenaForCurrentAccount() {
    const GameServices* services = GameServices::Instance();
    return services && services->Backend() && services->CurrentPlayer() &&
           !ResolveArenaOwnerPlayerId(services->Backend().get(), services->CurrentPlayer().get()).empty();
}

std::string Controller::LadderDisplayName(const LadderEntry& entry) {
    return ArenaHubTexts::LadderDisplayName(entry.displayName, entry.rank);
}

// Takes a snapshot of who is asking, to be compared later by IsArenaOwnerContextCurrent. Without
// services, only the ladder generation is filled in and the backend stays null.
Controller::OwnerContext Controller::CaptureOwnerContext() {
    const GameServices* services = GameServices::Instance();
    OwnerContext owner{.services = services, .arenaGeneration = LadderManager::ArenaStateRefreshGeneration()};
    if (!services) return owner;
    owner.backend = services->Backend();
    owner.ownerPlayerId = ResolveArenaOwnerPlayerId(owner.backend.get(), services->CurrentPlayer().get());
    owner.accountGeneration = ResolveArenaAccountGeneration(owner.backend.get());
    return owner;
}

// Entry point for a reload. At most one load runs at a time: a request during a load sets a flag,
// and FinishOpponentRefresh turns however many requests came in into a single further run.
void Controller::RefreshOpponents() {
    if (_rows.empty()) return;
    if (_opponentsLoading) {
        _opponentRefreshQueued = true;
        return;
    }
    RefreshOpponentsAsync();
}

// Loads the opponents and binds them only if the screen, account and ladder generation are still
// the ones the load began with. Each path on which the component is still alive ends in
// FinishOpponentRefresh, which clears the loading flag; skipping it would leave later refreshes
// queued for good.
Task<> Controller::RefreshOpponentsAsync() {
    const OwnerContext owner = CaptureOwnerContext();
    const std::shared_ptr<PlayerProfile> profile = owner.services ? owner.services->CurrentPlayer() : nullptr;
    _opponentsLoading = true;
    SetOpponentRefreshFeedback(true);
    // -1 means no ladder call has been made in this run. It keeps the stale check in
    // FinishOpponentRefresh from repeating a run that stopped for want of an account.
    _opponentLoadGeneration = -1;
    try {
        if (!owner.services || !profile || !owner.backend || owner.ownerPlayerId.empty()) {
            HideOpponentRows();
        } else {
            const Task<std::vector<std::shared_ptr<LadderEntry>>> load = LadderManager::GetAttackableOpponents();
            // Read after the call is made and before the wait, so a change during the wait shows
            // up as a different number.
            _opponentLoadGeneration = LadderManager::ArenaStateRefreshGeneration();
            const std::vector<std::shared_ptr<LadderEntry>> entries = co_await load;
            if (!IsAlive()) co_return;
            // A screen hidden during the wait drops the result, and FinishOpponentRefresh starts
            // no further run while it is inactive.
            if (!IsActiveAndEnabled()) {
            } else if (!IsArenaOwnerContextCurrent(owner.services, owner.backend, owner.ownerPlayerId,
                                                   owner.accountGeneration)) {
                HideOpponentRows();
                // The rows belonged to another account, so they are hidden first; another load is
                // queued only if there is now an account to load for.
                _opponentRefreshQueued = CanRefreshArenaForCurrentAccount();
            } else if (LadderManager::ArenaStateRefreshGeneration() != _opponentLoadGeneration) {
                _opponentRefreshQueued = true;
            } else {
                RefreshAuthoritativeArenaSummary();
                OwnerContext bound = owner;
                // The owner was captured before the ladder call, so its generation may be older
                // than the list. The rows must carry the list's own generation, or
                // OnAttackOpponent would reject fresh rows.
                bound.arenaGeneration = _opponentLoadGeneration;
                size_t next = 0;
                for (const std::shared_ptr<LadderEntry>& entry : entries) {
                    if (next >= _rows.size()) break;
                    // The row index moves only for a real entry, so a null leaves no gap: with
                    // three rows and the entries A, null, B, rows 0 and 1 are filled and row 2 is
                    // hidden below.
                    if (entry) BindRow(_rows[next++], entry, bound);
                }
                for (; next < _rows.size(); ++next) _rows[next].go.Active(false);
            }
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Opponent refresh failed: {}", fault.what());
        if (IsAlive() && IsActiveAndEnabled()) Toast::Show("Could not refresh opponents. Tap Refresh to retry.", 3);
    }
    if (IsAlive()) FinishOpponentRefresh();
}

// Clears both flags before calling RefreshOpponents, since a loading flag still set would only
// queue the request again.
void Controller::FinishOpponentRefresh() {
    _opponentsLoading = false;
    SetOpponentRefreshFeedback(false);
    // A list loaded at generation 7 is stale once the ladder stands at 8.
    const bool stale =
        _opponentLoadGeneration >= 0 && _opponentLoadGeneration != LadderManager::ArenaStateRefreshGeneration();
    const bool queued = _opponentRefreshQueued;
    _opponentRefreshQueued = false;
    if ((queued || stale) && IsActiveAndEnabled()) RefreshOpponents();
}

// Loading disables the attack buttons, but the end of loading does not enable them again; only
// BindRow does, for a row with fresh data. After a failed load the old rows therefore stay visible
// but cannot be attacked.
void Controller::SetOpponentRefreshFeedback(bool loading) {
    if (loading) {
        for (Row& row : _rows) {
            if (row.attack) row.attack->SetInteractable(false);
        }
    }
    if (_refreshButton) _refreshButton->SetInteractable(!loading);
    if (_refreshLabel) _refreshLabel->SetText(loading ? "REFRESHING..." : _refreshButtonIdleText);
}

void Controller::HideOpponentRows() {
    for (Row& row : _rows) {
        if (row.attack) row.attack->SetInteractable(false);
    }
    for (Row& row : _rows) row.go.Active(false);
}

// Fills one row and ties its button to this entry and this owner context. The entry must not be
// null. Parts missing from the layout are skipped.
void Controller::BindRow(Row& row, const std::shared_ptr<LadderEntry>& entry, const OwnerContext& owner) {
    row.go.Active(true);
    if (row.name) row.name->SetText(LadderDisplayName(*entry));
    if (row.rankShield) row.rankShield->SetColor(GetRankColor(entry->rank));
    if (row.power) row.power->SetText("Power: " + Grouped(entry->teamPower));
    for (size_t i = 0; i < row.heroSlots.size(); ++i) {
        // Slots beyond the end of the defence list are given a null hero.
        const HeroData* hero =
            i < entry->defenseHeroIds.size() ? HeroDatabase::GetById(entry->defenseHeroIds[i]) : nullptr;
        SetHeroSlot(row.heroSlots[i], hero);
    }
    ApplyDifficulty(row, *entry);
    if (!row.attack) return;
    // Entry and owner are captured by value, so a later tap is checked against the context the row
    // was loaded for, not the current one.
    row.attack->SetHandler(this, [this, entry, owner] { OnAttackOpponent(entry, owner); });
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const bool interactable = profile && profile->pvpDailyAttacks > 0 &&
                              (GameServices::IsOffline() || LadderManager::HasAuthoritativeArenaState());
    row.attack->SetInteractable(interactable);
    if (Text* label = Widget(row.attack)->GetComponentInChildren<Text>(Inactive::Include)) {
        // A smaller rank is better. From rank 50, an opponent at 40 reads "CLIMB +10", while one
        // at 47 is only 3 up and reads "ATTACK". An opponent below the player, or a current rank
        // of 0, clamps to 0.
        const int climb = std::max(0, LadderManager::CurrentRank - entry->rank);
        label->SetText(interactable && climb > 3 ? fmt::format("CLIMB +{}", climb) : "ATTACK");
    }
}

// Rates the opponent's team power against the player's best owned attack team of three, or against
// 0 without a profile.
void Controller::ApplyDifficulty(Row& row, const LadderEntry& entry) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int64_t mine = profile ? ArenaPowerModelV2::ComputeBestOwnedAttackTeamPower(*profile, 3) : 0;
    const ArenaHubTexts::Difficulty difficulty = ArenaHubTexts::DifficultyFor(entry.teamPower, mine);
    const Color color = difficulty.litPips == 1 ? EasyColor : difficulty.litPips == 2 ? EvenColor : HardColor;
    if (row.difficulty) {
        row.difficulty->SetText(difficulty.word);
        row.difficulty->SetColor(color);
    }
    // Pips fill from the left: with two lit, pips 0 and 1 take the difficulty colour and the rest
    // the unlit one.
    for (int j = 0; j < static_cast<int>(row.pips.size()); ++j) {
        if (row.pips[j]) row.pips[j]->SetColor(j < difficulty.litPips ? color : PipUnlit);
    }
}

void Controller::HandleArenaStateChanged() {
    if (!IsActiveAndEnabled()) return;
    RefreshAuthoritativeArenaSummary();
    if (!_opponentsLoading) {
        RefreshOpponents();
    } else if (_opponentLoadGeneration >= 0 &&
               _opponentLoadGeneration != LadderManager::ArenaStateRefreshGeneration()) {
        _opponentRefreshQueued = true;
    }
}

// The rank parts need only a known rank, above 0; the record and defence parts also need a profile
// and an authoritative ladder state.
void Controller::RefreshAuthoritativeArenaSummary() {
    if (LadderManager::CurrentRank > 0) {
        UpdateRankHero(LadderManager::CurrentRank);
        // The strip too: drawn before the ladder answered, it would still offer nothing for a rank that earns.
        UpdateRewardStrip(LadderManager::CurrentRank);
    }
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || !LadderManager::HasAuthoritativeArenaState()) return;
    RefreshRecord(*profile, true);
    RefreshDefenseTeam();
    RefreshDefensePower(*profile, true);
}

// Takes the context at the moment of the call, whereas row buttons pass the one they were bound
// with.
void Controller::OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry) {
    OnAttackOpponent(entry, CaptureOwnerContext());
}

void Controller::OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry, const OwnerContext& owner) {
    if (_opponentsLoading) {
        Toast::Show("Arena opponents are refreshing...", 2.5f);
        return;
    }
    // Either a changed account or a moved ladder makes the row outdated. The rows are hidden
    // before the reload so that no second tap can land on them.
    if (!IsArenaOwnerContextCurrent(owner.services, owner.backend, owner.ownerPlayerId, owner.accountGeneration) ||
        LadderManager::ArenaStateRefreshGeneration() != owner.arenaGeneration) {
        HideOpponentRows();
        Toast::Show("Arena changed. Refreshing opponents...", 2.5f);
        RefreshOpponents();
        return;
    }
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::Instance() || !entry || !profile) return;
    if (!KnowsLadderState()) {
        Toast::Show("Arena is not ready yet. Try again in a moment.", 2.5f);
        return;
    }
    StartLadderAttack(*profile, entry);
}

}  // namespace qv::legacy
