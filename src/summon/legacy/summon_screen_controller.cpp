/*
 * Sells one or ten hero pulls for gems and plays the reveal of what was drawn. Both buttons lead
 * to Press, which settles the pull at once through RunOffline or starts RequestOnlineSummon, a
 * coroutine that journals the request, sends it, checks the answer, brings the profile up to date,
 * settles the journal and then reveals. The request must be in the journal before it is sent, so
 * that a later press can take up the same request id. Work resuming after a wait is held to the
 * AccountFence captured at its start and to the generation number that Press and OnDestroy raise.
 */
#include "summon/legacy/summon_screen_controller.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/enum.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "summon/legacy/summon_drop_rates_disclosure.h"
#include "summon/legacy/summon_reveal.h"
#include "summon/rules/standard_summon.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/toast.h"

namespace qv::legacy {
namespace {

// Flow and action together name one journal slot, which x1 and x10 share, so a pending summon of
// either size is found by the next press of both. Stored entries are looked up by these strings;
// changing them would leave earlier entries unfound.
constexpr const char* kFlow = "summon";
constexpr const char* kAction = "pull";
constexpr const char* kStillProcessing = "Your summon is still processing. Tap again to resume it.";
constexpr const char* kReconciling = "Your summon is being reconciled. Tap again shortly.";

// Gives back a stored request only when the entry's own fields and its JSON payload agree. The
// item id must be the pull count as text, as TakeSummonRequest writes it: a payload for 10 pulls
// needs the item id "10". Anything else yields nullopt, and the caller then stops without sending.
std::optional<SummonRequest> ReadStored(const DurablePendingEconomy::Entry& entry) {
    if (entry.requestId.empty() || entry.payload.empty()) return std::nullopt;
    std::optional<SummonRequest> request = FromJsonText<SummonRequest>(entry.payload);
    if (!request || (request->pullCount != 1 && request->pullCount != 10) ||
        entry.itemId != std::to_string(request->pullCount) || request->requestId != entry.requestId ||
        request->summonBannerId != StandardSummon::StandardBannerId)
        return std::nullopt;
    return request;
}

// A replayed answer, marked alreadyProcessed, reports nothing, so resuming a summon does not count
// its gems and heroes twice. The balance before the purchase is rebuilt from the answer: 450 spent
// with 50 left is reported as 500 before and 50 after.
void EmitTelemetry(const SummonResult& result, int pullCount, bool profileApplied) {
    if (result.alreadyProcessed) return;
    AnalyticsTracker::TrackCurrency(
        "gems_spent", "gems", result.gemsSpent, std::max<int64_t>(0, result.gemsSpent + result.gemsBalance),
        std::max<int64_t>(0, result.gemsBalance), pullCount == 10 ? "summon_x10" : "summon_single", "", "");
    AnalyticsTracker::Track(
        "summon_purchase",
        {{"pull_count", pullCount}, {"cost_gems", result.gemsSpent}, {"server_authoritative", true}});
    for (const SummonReward& reward : result.rewards) {
        if (reward.isNewUnlock) {
            AnalyticsTracker::TrackHeroUnlocked(reward.heroName, reward.rarity, "summon");
            // The announcement waits on the profile: without an applied profile the hero would be
            // announced while the local profile may not own it yet.
            if (profileApplied) HeroUnlockAnnouncement::Queue(reward.heroName);
        }
        AnalyticsTracker::Track("summon_result", {{"hero", reward.heroName},
                                                  {"rarity", reward.rarity},
                                                  {"shards", reward.shardCount},
                                                  {"is_new_unlock", reward.isNewUnlock},
                                                  {"pity_counter", result.legendaryPityCounter},
                                                  {"server_authoritative", true}});
    }
}

// The journaled request of one press, resolved only while the account that made it is the current one.
struct SummonJournal {
    // Both references point at locals of RequestOnlineSummon, which must be declared before the
    // journal and live as long as it does.
    const AccountFence& fence;
    const Stopwatch& latency;
    std::optional<SummonRequest> request;

    void Resolve(DurablePendingEconomy::Outcome outcome) const {
        // Without a request there is no id to resolve, as when a fault comes before
        // TakeSummonRequest has filled it in.
        if (!request || !fence.IsCurrent()) return;
        // The stopwatch starts before the journal is read, so the figure also takes in a profile
        // refresh made after the answer.
        outcome.latencyMs = latency.ElapsedMs();
        outcome.retainAfterCommit = outcome.committed && outcome.profileSyncPending;
        DurablePendingEconomy::Resolve(kFlow, request->requestId, outcome);
    }
};

// Journals a request that failed on its way, and gives what the player is told of it. After the service committed
// it, the summon is kept as done and its rewards wait for the profile.
std::string JournalFault(const SummonJournal& journal, const std::exception& fault, bool confirmed) {
    // A cancelled task and any other exception differ only in the error code; the player sees the
    // same text for both. What changes the text is whether the service had already confirmed the
    // summon.
    const bool cancelled = dynamic_cast<const TaskCanceled*>(&fault) != nullptr;
    journal.Resolve({.committed = confirmed,
                     .profileSyncPending = confirmed,
                     .errorCode = cancelled ? "request_cancelled" : "transport_exception",
                     .errorMessage = fault.what()});
    Log::Warning("[Summon] Server request failed: {}", fault.what());
    return confirmed ? "Summon completed. Your rewards are syncing." : kStillProcessing;
}

// Why an answer is not taken as the summon it was asked for, journaled and shown so.
struct SummonRefusal {
    DurablePendingEconomy::Outcome outcome;
    std::string toast;
};

// Returns nullopt when the answer may be taken as this request's summon. The checks run from the
// id to the failure flag to the full envelope, so a failure that names another request is not
// taken as the refusal of this one.
std::optional<SummonRefusal> RefusalOf(const SummonRequest& request, const SummonResult& answer) {
    const SummonRefusal mismatch{
        .outcome = {.errorCode = "response_mismatch", .errorMessage = "Summon response did not match the request"},
        .toast = kReconciling};
    // An empty id passes here so that a failure without an id can still show its own message. A
    // success without one is stopped below, where the envelope demands an equal id.
    if (!answer.requestId.empty() && answer.requestId != request.requestId) return mismatch;
    if (!answer.success) {
        const std::string message = OrElse(answer.errorMessage, "Summon could not be completed.");
        return SummonRefusal{
            .outcome = {.errorCode = OrElse(answer.errorCode, "summon_rejected"), .errorMessage = message},
            .toast = message};
    }
    if (!MatchesSummonResponseEnvelope(request, answer)) return mismatch;
    return std::nullopt;
}

// The profile that the answer carries, when it has one.
bool ApplyCarriedProfile(const SummonResult& answer, PlayerProfile& profile) {
    // False tells the caller to fetch the profile itself; a snapshot that is present but
    // unsuccessful counts as none.
    if (!answer.trustedProfile || !answer.trustedProfile->success) return false;
    OptimisticUpgradeCoordinator::ApplyCanonicalSnapshot(profile, *answer.trustedProfile);
    return true;
}

void PlayPullSound(int pullCount) {
    if (pullCount == 1)
        AudioManager::PlaySummon();
    else
        AudioManager::PlayLevelUp();
}

// A request whose answer came too late is left to the journal; only its failure is worth a line.
Task<bool> ObserveLateSummonTask(Task<SummonResult> late) {
    try {
        // The result is dropped on purpose: the press has already told the player that the summon
        // is still processing, and a late reveal would contradict that. Awaiting here keeps a late
        // exception from going unseen.
        co_await late;
    } catch (const std::exception& fault) {
        Log::Warning("[Summon] Late request ended with: {}", fault.what());
    }
    co_return true;
}

}  // namespace

std::vector<SummonManager::SummonResultRow> BuildAuthoritativeRewardRows(const std::vector<SummonReward>& rewards) {
    std::vector<SummonManager::SummonResultRow> rows;
    for (const SummonReward& reward : rewards) {
        // The local definition is sought by id, then through the server hero lookup, and by
        // display name last. Name, portrait and rarity come from that definition; shard count and
        // unlock flag come from the server.
        const HeroData* hero = HeroDatabase::GetById(reward.heroId);
        if (!hero) hero = HeroDatabase::ResolveServerHero(reward.heroId);
        if (!hero) hero = HeroDatabase::GetByDisplayName(reward.heroName);
        // Skipping makes the result shorter than the rewards, and PresentOnlineSummon relies on
        // that difference to notice a hero it cannot show.
        if (!hero) continue;
        rows.push_back(
            {hero->heroName, hero->portrait, hero->rarity, std::max(0, reward.shardCount), reward.isNewUnlock});
    }
    return rows;
}

bool MatchesSummonResponseEnvelope(const SummonRequest& request, const SummonResult& result) {
    return result.success && request.summonBannerId == StandardSummon::StandardBannerId &&
           result.requestId == request.requestId && Count(result.rewards) == request.pullCount;
}

SummonScreenController& SummonScreenController::Open() {
    return Node::Create("SummonScreen").AddComponent<SummonScreenController>();
}

void SummonScreenController::OnCreate() { Build(); }

void SummonScreenController::Build() {
    _root = Widget(this).Canvas(100);
    _root.Add("Background").Stretch().Image("ui/backdrop");
    _root.Add("Title")
        .Place({0.5f, 1}, {900, 90}, {0, -90})
        .Text("HERO SUMMON", {.size = 56, .bold = true, .font = "font/display"});
    _root.Add("Subtitle")
        .Place({0.5f, 1}, {1100, 50}, {0, -160})
        .Text("Each pull grants shards of one hero. Ten shards unlock a new hero.",
              {.size = 28, .color = {0.85f, 0.8f, 0.95f, 1}});
    // The cost text is handed out through the reference because UpdateButtons rewrites it later;
    // it starts empty and is first filled by the call at the end of Build.
    const auto button = [&](const char* name, float x, const char* label, Widget& cost) {
        const Widget b = _root.Add(name).Place({0.5f, 0}, {420, 150}, {x, 220}).Sliced("ui/button_ornate_yellow");
        b.Add("Label")
            .Place({0.5f, 1}, {400, 60}, {0, -40})
            .Text(label, {.size = 40, .bold = true, .color = Color::Hex(0x4C2105), .font = "font/display"});
        b.Add("GemIcon").Place({0.5f, 0}, {40, 40}, {-50, 38}).Icon("icon/gem");
        cost = b.Add("Cost")
                   .Place({0.5f, 0}, {200, 44}, {30, 38})
                   .Text("", {.size = 32, .bold = true, .color = Color::Hex(0x612405), .font = "font/heavy"});
        return b;
    };
    _onceButton =
        button("SummonOnce", -260, "SUMMON x1", _onceCost).Button(this, &SummonScreenController::OnSummonOnce);
    _tenButton = button("SummonTen", 260, "SUMMON x10", _tenCost).Button(this, &SummonScreenController::OnSummonTen);
    _root.Add("Back")
        .Place({0, 1}, {200, 90}, {130, -70})
        .Sliced("ui/button_bluegray")
        .Button(this, &SummonScreenController::GoBack)
        .Label("BACK", {.size = 34, .bold = true});
    _root.Add("Home")
        .Place({1, 1}, {92, 92}, {-72, -70})
        .Icon("ui/button_home")
        .Button(this, &SummonScreenController::GoHome);
    SummonDropRatesDisclosure::Attach(_root, _onceButton);
    UpdateButtons();
}

// Runs each frame from Update, so a changed gem balance or a lost profile reaches the buttons
// without a signal. While a request is in flight both buttons are disabled, but only the pressed
// one shows the pending label. The profile is tested before it is dereferenced.
void SummonScreenController::UpdateButtons() {
    if (_onceCost) _onceCost.SetText(_requestInFlight && _activePullCount == 1 ? PendingLabel : "50");
    if (_tenCost) _tenCost.SetText(_requestInFlight && _activePullCount == 10 ? PendingLabel : "450");
    const auto profile = GameServices::Player();
    if (_onceButton) _onceButton.Interactable(!_requestInFlight && profile && SummonManager::CanAffordSingle(*profile));
    if (_tenButton) _tenButton.Interactable(!_requestInFlight && profile && SummonManager::CanAffordX10(*profile));
}

void SummonScreenController::Update() { UpdateButtons(); }

void SummonScreenController::OnDestroy() {
    _requestInFlight = false;
    // A request still waiting holds the older number, so its toast and button updates are dropped
    // when it resumes.
    ++_requestUiGeneration;
}

void SummonScreenController::OnSummonOnce() { Press(1); }
void SummonScreenController::OnSummonTen() { Press(10); }

void SummonScreenController::Press(int pullCount) {
    // The handlers are public, so a second press is refused here too and not only by the disabled
    // buttons.
    if (_requestInFlight) return;
    if (!GameServices::Instance() || !GameServices::Player()) {
        Toast::Show("Summoning is temporarily unavailable.", 3.5f);
        return;
    }
    const auto backend = GameServices::ActiveBackend();
    // The offline path finishes within this call, so it takes no generation and does not mark a
    // request in flight.
    if (backend && backend->IsOffline()) {
        RunOffline(pullCount);
        return;
    }
    // The generation is raised before the connection check because EndSummonFeedback acts only on
    // the current number, and the failure branch below needs it to free the buttons again.
    const int generation = ++_requestUiGeneration;
    _requestInFlight = true;
    _activePullCount = pullCount;
    UpdateButtons();
    if (!backend || !GameServices::IsOnline()) {
        EndSummonFeedback(generation);
        Toast::Show("Summoning is temporarily unavailable. Please reconnect and try again.", 3.5f);
        return;
    }
    RequestOnlineSummon(pullCount, generation);
}

// Expects Press to have found a profile and an offline backend, as both are dereferenced
// unchecked. Gems are taken first, then the pulls are drawn, and those that drew nothing are
// refunded; too few gems end it before any draw.
void SummonScreenController::RunOffline(int pullCount) {
    const auto profile = GameServices::Player();
    if (!(pullCount == 1 ? SummonManager::TrySpendForSingle(*profile) : SummonManager::TrySpendForX10(*profile)))
        return;
    std::vector<SummonManager::SummonResultRow> rows;
    if (pullCount == 1) {
        if (auto row = SummonManager::Pull()) rows.push_back(std::move(*row));
    } else {
        rows = SummonManager::PullX10();
    }
    // A pull that found no hero to draw is not paid for.
    if (const int missing = pullCount - Count(rows); missing > 0) {
        // The x10 refund is the share of the bundle price for the missing pulls. At 450 gems, 3
        // missing of 10 give 450 * 3 / 10 = 135, and all 10 give the full 450. Multiplying first
        // matters: in integers 3 / 10 would be 0.
        const int refund = pullCount == 1 ? SummonManager::SUMMON_COST_GEMS
                                          : SummonManager::SUMMON_COST_GEMS_X10 * missing / pullCount;
        profile->gems += refund;
        Log::Warning("[Summon] {} of {} pulls found no hero; {} gems were given back.", missing, pullCount, refund);
        if (rows.empty()) Toast::Show("Summoning is temporarily unavailable.", 3.5f);
    }
    // Saved after the refund, so the stored balance is the net one, and also when no row was
    // drawn.
    GameServices::ActiveBackend()->SavePlayerProfile(profile);
    if (rows.empty()) return;
    PlayPullSound(pullCount);
    Reveal(rows);
}

// Chooses by the rows present and not by the pulls bought: an offline x10 that found a single hero
// plays the single reveal. Rows must not be empty; both callers return before this when they are.
void SummonScreenController::Reveal(const std::vector<SummonManager::SummonResultRow>& rows) {
    if (rows.size() == 1) {
        Widget(this).With<SummonRevealSequencer>().PlayCinematic(rows.front());
    } else {
        Widget(this).With<SummonMultiRevealController>().PlayMultiCinematic(rows);
    }
}

void SummonScreenController::ShowToastIfCurrent(int generation, const std::string& message) {
    // IsAlive comes first because the node may be asked only of a living component. The message is
    // dropped, not kept for later, when the screen is hidden or the press is outdated.
    if (IsAlive() && generation == _requestUiGeneration && GetNode().IsActiveInHierarchy()) Toast::Show(message, 3.5f);
}

void SummonScreenController::EndSummonFeedback(int generation) {
    // A request from an earlier generation must not free buttons that a newer press holds.
    if (!IsAlive() || generation != _requestUiGeneration) return;
    _requestInFlight = false;
    _activePullCount = 0;
    UpdateButtons();
}

Task<bool> SummonScreenController::RequestOnlineSummon(int pullCount, int generation) {
    const AccountFence fence = AccountFence::Capture();
    const Stopwatch latency;
    // The journal is bound to the captured account before it is read or written, so the lookup
    // below concerns that player's entries.
    DurablePendingEconomy::BindAccount(fence.playerId);
    SummonJournal journal{fence, latency};
    // An alias into the journal: once TakeSummonRequest fills it, Resolve knows which id to
    // settle.
    std::optional<SummonRequest>& request = journal.request;
    bool shown = false, confirmed = false;
    try {
        if (!TakeSummonRequest(pullCount, generation, request)) {
            EndSummonFeedback(generation);
            co_return false;
        }
        const Task<SummonResult> pending = fence.backend->RequestSummon(*request);
        if (!pending) throw std::runtime_error("The summon backend returned no request task.");
        const bool answered = co_await CompletesWithin(pending, SummonRequestTimeoutMs);
        // During the wait the screen may have been destroyed or the account switched. The answer
        // is then neither applied nor shown, and the journal entry stays as it was.
        if (!IsAlive() || !fence.IsCurrent()) co_return false;
        if (!answered) {
            // The timeout ends the waiting, not the request, which may still be committed by the
            // service. The outcome is therefore journaled as a timeout and the player is invited
            // to tap again.
            ObserveLateSummonTask(pending);
            journal.Resolve({.errorCode = "timeout", .errorMessage = "Summon response timed out"});
            ShowToastIfCurrent(generation, kStillProcessing);
        } else if (const std::optional<SummonRefusal> refusal = RefusalOf(*request, pending.Result())) {
            journal.Resolve(refusal->outcome);
            ShowToastIfCurrent(generation, refusal->toast);
        } else {
            const SummonResult& answer = pending.Result();
            // Set before the profile work: if that throws, the catch block records a committed
            // summon whose profile is pending, rather than a transport failure.
            confirmed = true;
            bool applied = ApplyCarriedProfile(answer, *fence.profile);
            if (!applied) {
                // Reached when the answer carried no usable profile. This second wait needs the
                // same check of screen and account as the first.
                applied = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
                if (!IsAlive() || !fence.IsCurrent()) co_return false;
            }
            // Settled before the reveal, so the record of the purchase does not depend on the
            // screen still being visible. If the refresh also failed, applied is false,
            // profileSyncPending becomes true and Resolve asks for the entry to be retained after
            // the commit.
            journal.Resolve({.committed = true,
                             .alreadyProcessed = answer.alreadyProcessed,
                             .profileSyncPending = !applied,
                             .errorCode = answer.errorCode,
                             .errorMessage = answer.errorMessage});
            confirmed = false;
            shown = PresentOnlineSummon(answer, pullCount, generation, applied);
        }
    } catch (const std::exception& fault) {
        if (!IsAlive() || !fence.IsCurrent()) co_return false;
        ShowToastIfCurrent(generation, JournalFault(journal, fault, confirmed));
    }
    EndSummonFeedback(generation);
    co_return shown;
}

// The journaled request of an earlier press when it is for as many pulls, or a new one journaled now. False, with the
// reason shown, when this press must stop.
bool SummonScreenController::TakeSummonRequest(int pullCount, int generation, std::optional<SummonRequest>& request) {
    // A pending entry takes precedence over a new purchase. With a stored x10, a press of x10
    // sends the stored id again, while a press of x1 stops and leaves the entry alone.
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        request = ReadStored(*entry);
        if (!request) {
            ShowToastIfCurrent(generation, "Your saved summon needs reconciliation. Please try again shortly.");
        } else if (request->pullCount != pullCount) {
            // Cleared so that the return below reports false and the stored request is not sent by
            // a press of another size.
            request.reset();
            ShowToastIfCurrent(generation, "Finishing your previous summon first.");
        }
        return request.has_value();
    }
    request = SummonRequest{.summonBannerId = std::string(StandardSummon::StandardBannerId),
                            .pullCount = pullCount,
                            .requestId = Guid::New()};
    DurablePendingEconomy::Put(kFlow, kAction, std::to_string(pullCount), request->requestId, ToJsonText(*request));
    // Read back to prove that the entry was kept. Sending without it would leave no id to resume
    // with if the answer were lost, and the next press would buy a second summon.
    const auto stored = DurablePendingEconomy::GetPending(kFlow, kAction);
    if (!stored || stored->requestId != request->requestId) {
        ShowToastIfCurrent(generation, "Your summon could not be saved safely. Please try again.");
        return false;
    }
    return true;
}

// The committed pulls, revealed while this press's screen is still shown. True once they are.
bool SummonScreenController::PresentOnlineSummon(const SummonResult& answer, int pullCount, int generation,
                                                 bool applied) {
    // The caller has already checked that the component is alive. A hidden screen skips the
    // reveal, although the summon is committed and journaled by now.
    if (generation != _requestUiGeneration || !GetNode().IsActiveInHierarchy()) return false;
    const std::vector<SummonManager::SummonResultRow> rows = BuildAuthoritativeRewardRows(answer.rewards);
    // Reported before the row count is checked, so a purchase still counts when one of its heroes
    // cannot be shown here.
    EmitTelemetry(answer, pullCount, applied);
    // A partial result is not revealed: ten rewards with one unknown hero give nine rows, and the
    // player gets the message instead of nine cards.
    if (Count(rows) != pullCount) {
        ShowToastIfCurrent(generation, "Summon completed. Rewards will appear after content refresh.");
        return false;
    }
    PlayPullSound(pullCount);
    Reveal(rows);
    return true;
}

void SummonScreenController::GoBack() { SceneLoader::GoToGameModes(); }

void SummonScreenController::GoHome() {
    Log::Warning("[SummonBackHelper] GoHome — loading MainMenu");
    Scenes::Load(SceneLoader::SCENE_MAINMENU);
}

}  // namespace qv::legacy
