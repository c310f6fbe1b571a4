/*
 * Records one battle at a time and publishes it as a log line and an analytics event. A start
 * closes the previous recording, captures the new battle, subscribes to its manager and then makes
 * it current; manager events and direct calls feed its tally. A loss or the last expected wave's
 * victory publishes at once. Any other victory is held: the next wave drops it, while a pause,
 * lost focus, a scene change, quitting or a new battle publishes it. Taking the recording out of
 * the shared slot before publishing keeps a battle from being reported twice.
 */
#include "analytics/balance_telemetry.h"

#include <algorithm>
#include <utility>

#include "analytics/balance/balance_record.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/skill_data.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv {
namespace {

using BalanceLog::Value;

// Loading a scene with any other name closes the current recording.
constexpr std::string_view BATTLE_SCENE = "Battle";
constexpr int kMaxFaultMessageLength = 120;

// Both forms are built together and kept as finished values, so a held report is not touched by
// later events or by the manager's end.
struct Report {
    Value line;
    EventBody body;
};

// The battle being recorded; it owns the subscriptions to its manager.
struct Recording : Lifetime, BalanceRecord {
    // Every cleared wave is announced as a victory. One that may not be the last waits here: the next wave drops it.
    std::optional<Report> heldVictory;

    Report BuildReport(std::string_view result) const { return {BuildRecord(result), BuildAnalyticsBody(result)}; }
};

// Gates new battles, spends and stat guards. The other entry points test for a current recording
// instead, which is enough because switching off discards it.
bool enabled = true;
bool hooksInstalled = false;

// Created on first use, so a stat guard raised during static initialization already finds a valid,
// empty pointer.
std::unique_ptr<Recording>& Current() {
    static std::unique_ptr<Recording> recording;
    return recording;
}

void Publish(const Report& report) {
    BalanceLog::AppendLine(report.line);
    AnalyticsTracker::Track("balance_battle", report.body);
}

// The slot is emptied before the report is built, so a second call finds nothing to do. The
// recording and its subscriptions end with this function, and references to it must not be used
// afterwards.
void Finalize(std::string_view result) {
    const std::unique_ptr<Recording> ended = std::move(Current());
    if (ended) RunOrWarn("[BalanceTelemetry] finalize failed: ", [&] { Publish(ended->BuildReport(result)); });
}

// Publishes the stored report unchanged, and the recording ends with it. Without a held victory
// the running battle is left alone.
void FlushPendingOnly() {
    if (!Current() || !Current()->heldVictory) return;
    const std::unique_ptr<Recording> ended = std::move(Current());
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked before it was moved out
    Publish(*ended->heldVictory);
}

// The order matters: publishing a held victory empties the slot, so the second call does nothing.
// The other way round, a won battle would be written as abandoned.
void FlushOrAbandon() {
    FlushPendingOnly();
    Finalize("abandoned");
}

// Takes the recording as an argument because a failed start reports one that never became current;
// its fields may then still have their defaults.
void ReportFault(const Recording& recording, std::string_view stage, std::string_view detail) {
    EventBody body{{"stage", stage},
                   {"detail", detail},
                   {"mode", recording.context.mode},
                   {"chapter", recording.context.chapter},
                   {"stage_number", recording.context.stage},
                   {"boss_id", recording.context.bossId},
                   {"waves", recording.tally.waves},
                   {"waves_expected", recording.context.totalWavesExpected},
                   {"turns", recording.tally.turns},
                   {"had_pending", recording.heldVictory.has_value()},
                   {"balance_rev", BalanceTelemetry::BalanceRevision}};
    AnalyticsTracker::Track("balance_telemetry_fault", body.Merge(recording.ModeRevision()));
}

// Relies on a current recording, which holds because the subscription belongs to that recording.
void OnBattleEnded(bool victory) {
    Recording& recording = *Current();
    const int expected = recording.context.totalWavesExpected;
    // With 3 waves expected, victories at counts 1 and 2 are held and the one at 3 is final. An
    // expected count of 0 means unknown, so each victory is held.
    const bool wasLastWave = expected > 0 && recording.tally.waves >= expected;
    if (!victory || wasLastWave) return Finalize(victory ? "win" : "loss");
    try {
        // Built now rather than on publishing, because the manager may be gone by then and the
        // final health with it.
        recording.heldVictory = recording.BuildReport("win");
    } catch (const std::exception& fault) {
        ReportFault(recording, "ended_threw", ExceptionTypeName(fault));
    }
}

// The handlers keep the tally's address. That stays valid when the recording becomes current,
// since only the owning pointer moves and not the object on the heap.
void Subscribe(Recording& recording, BattleManager& manager) {
    BalanceTally& tally = recording.tally;
    manager.OnAttack.Subscribe(recording, std::bind_front(&BalanceTally::NoteAttack, &tally));
    manager.OnHeal.Subscribe(recording, std::bind_front(&BalanceTally::NoteHeal, &tally));
    manager.OnUnitDied.Subscribe(recording, std::bind_front(&BalanceTally::NoteDeath, &tally));
    manager.OnTurnStart.Subscribe(recording, std::bind_front(&BalanceTally::NoteTurnStart, &tally));
    // Casts from this event reach the skill rows but not the manual and automatic counters, which
    // RecordSkillCast raises.
    manager.OnEnemySkillCast.Subscribe(
        recording, [&tally](const BattleUnit& caster, const SkillData& skill, const BattleUnit&, const BattleUnits&) {
            tally.NoteCast(caster, skill.name);
        });
    manager.OnBattleEnded.Subscribe(recording, &OnBattleEnded);
}

// Fills the recording before it is visible to anyone else, so an exception midway leaves no
// half-filled battle behind.
void Capture(Recording& recording, const std::vector<OwnedHero>& heroes, BattleManager& manager) {
    recording.manager = manager;
    recording.context = BalanceContext::Capture(manager);
    recording.party = BalanceParty::Capture(heroes, manager);
    // Both start from the manager's speed: a battle begun at 2 and left there reports a maximum of
    // 2 with 0 changes.
    recording.speedLast = recording.speedMax = manager.speedMultiplier;
    recording.tally.RegisterWave(manager.enemyUnits);
    // Gives heroes who never act or get hit a row of zeros too.
    for (const BattleUnitPtr& unit : manager.playerUnits) recording.tally.RegisterUnit(*unit);
}

}  // namespace

void BalanceTelemetry::SetEnabled(bool value) {
    enabled = value;
    // Discards the running battle without publishing it, a held victory included.
    if (!enabled) Current().reset();
}

void BalanceTelemetry::InstallQuitHook() {
    // The exchange returns the old flag, so the first call goes on and later ones return. The
    // subscriptions are never released, and a second set would run each hook twice.
    if (std::exchange(hooksInstalled, true)) return;
    Application::Quitting().Subscribe(kForever, &FlushOrAbandon);
    Scenes::Loaded().Subscribe(kForever, [](const Scene& scene) {
        if (scene.name != BATTLE_SCENE) FlushOrAbandon();
    });
    // A pause or lost focus may not end the battle, so an unfinished one goes on being recorded
    // instead of being written as abandoned.
    Application::PauseChanged().Subscribe(kForever, [](bool paused) {
        if (paused) FlushPendingOnly();
    });
    Application::FocusChanged().Subscribe(kForever, [](bool focused) {
        if (!focused) FlushPendingOnly();
    });
}

void BalanceTelemetry::BattleStarted(const std::vector<OwnedHero>& heroes, BattleManager& manager) {
    if (!enabled) return;
    // The slot must be empty before the new battle is captured; if the capture then fails, this
    // battle simply has no recording.
    FlushOrAbandon();
    auto recording = std::make_unique<Recording>();
    try {
        Capture(*recording, heroes, manager);
    } catch (const std::exception& fault) {
        Log::Warning("[BalanceTelemetry] start failed: {}", fault.what());
        return ReportFault(*recording, "start_threw",
                           ExceptionTypeName(fault) + ":" + Utf16Prefix(fault.what(), kMaxFaultMessageLength));
    }
    // Comes after a successful capture, so no event reaches an incomplete recording. The manager
    // must raise no event before the next line, because the end handler reads the current slot.
    Subscribe(*recording, manager);
    Current() = std::move(recording);
}

// A further wave proves that the held victory was not the last. The enemies present at the start
// were registered by the capture, so passing them here would count them twice.
void BalanceTelemetry::WaveSpawned(const BattleUnits& enemies) {
    if (!Current()) return;
    Current()->heldVictory.reset();
    Current()->tally.RegisterWave(enemies);
}

// Zero or a negative count is ignored and keeps the value found at capture.
void BalanceTelemetry::SetExpectedWaves(int waves) {
    if (Current() && waves > 0) Current()->context.totalWavesExpected = waves;
}

// The report is built anew with this result, even if a victory is held.
void BalanceTelemetry::EndWithResult(std::string_view result) { Finalize(OrElse(result, "other")); }

void BalanceTelemetry::RecordSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic) {
    if (!Current()) return;
    BalanceTally& tally = Current()->tally;
    ++(automatic ? tally.autoCasts : tally.manualCasts);
    tally.NoteCast(caster, skill.name);
}

// Adds to the caster's and the skill's casts, but counts as neither manual nor automatic.
void BalanceTelemetry::RecordNamedCast(const BattleUnit& caster, std::string_view skillName) {
    if (Current() && !skillName.empty()) Current()->tally.NoteCast(caster, skillName);
}

void BalanceTelemetry::EndNamedAction(const BattleUnit& caster) {
    if (Current()) Current()->tally.EndCast(caster);
}

void BalanceTelemetry::RecordSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                                                std::string_view skillName) {
    // Drops zero and negative amounts here, as the tally adds what it is given. A null attacker is
    // allowed.
    if (Current() && damage > 0) Current()->tally.NoteDamage(attacker, target, damage, skillName);
}

void BalanceTelemetry::RecordSupplementalHeal(const BattleUnit& target, int amount) {
    if (Current() && amount > 0) Current()->tally.NoteHeal(target, amount);
}

// Going from 1 to 3 and then to 2 leaves last 2, maximum 3 and 2 changes. The last speed is
// reported only if the manager is gone.
void BalanceTelemetry::NoteSpeedChanged(float speed) {
    if (!Current()) return;
    Current()->speedLast = speed;
    Current()->speedMax = std::max(Current()->speedMax, speed);
    ++Current()->speedChanges;
}

// The rules report what they correct as an event, which the game's telemetry hears from the start.
[[maybe_unused]] const int kListensToStatGuards = BattleUnit::OnStatGuard().Subscribe(
    kForever,
    [](const std::string& unit, const std::string& field, const std::string& observed, const std::string& applied) {
        BalanceTelemetry::RecordCombatStatGuard(unit, field, observed, applied);
    });

void BalanceTelemetry::RecordCombatStatGuard(std::string_view unitName, std::string_view field,
                                             std::string_view observed, std::string_view applied) {
    if (!enabled) return;
    // While a victory is held the battle counts as over, so a guard raised then is reported as
    // "unbound", with a default chapter and stage.
    const bool active = Current() && !Current()->heldVictory;
    const BalanceContext context = active ? Current()->context : BalanceContext{.mode = "unbound"};
    AnalyticsTracker::Track("combat_stat_guard", {{"battle_id", AnalyticsTracker::CurrentBattleId()},
                                                  {"unit", unitName},
                                                  {"field", field},
                                                  {"observed", observed},
                                                  {"applied", applied},
                                                  {"context_active", active},
                                                  {"mode", context.mode},
                                                  {"chapter", context.chapter},
                                                  {"stage", context.stage},
                                                  {"balance_rev", BalanceRevision},
                                                  {"app_version", Device::AppVersion()},
                                                  {"is_editor", false}});
}

// Needs no battle. The log line includes what the player holds at the time of the call, so calling
// before or after the deduction changes what it shows; the event leaves those holdings out.
void BalanceTelemetry::RecordSpend(std::string_view kind, std::string_view item, int amount, int64_t goldCost) {
    if (!enabled) return;
    BalanceLog::AppendLine(Value::Object({{"v", 1},
                                          {"rec", "spend"},
                                          {"t", Clock::UtcNow().ToIso()},
                                          {"kind", kind},
                                          {"item", item},
                                          {"amount", amount},
                                          {"gold", goldCost},
                                          {"res", ResourceSnapshot()}}));
    AnalyticsTracker::Track(
        "balance_spend",
        {{"kind", kind}, {"item", item}, {"amount", amount}, {"gold", goldCost}, {"is_editor", false}});
}

}  // namespace qv
