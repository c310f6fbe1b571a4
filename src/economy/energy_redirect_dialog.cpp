/*
 * Decides whether an out-of-energy dialog has anything to offer, then builds it in code and runs
 * it until the player leaves. The entry points differ in their source label and in whether the
 * block also goes to retention telemetry; all of them rely on TryShow, which gathers the open ways
 * and hands them to a single Dialog instance. A routine then keeps regeneration and the countdown
 * current twice a second, while every way out reports an action to analytics before it destroys
 * the node.
 */
#include "economy/energy_redirect_dialog.h"

#include "analytics/analytics_tracker.h"
#include "analytics/retention_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/energy_refill_claim_service.h"
#include "engine/ui/ui.h"
#include "events/boss/boss_context.h"
#include "tutorial/arena_onboarding.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv::EnergyRedirectDialog {
namespace {

constexpr Color TextMuted{0.90f, 0.86f, 0.97f, 1};
constexpr Color Gold{1, 0.78f, 0.22f, 1};
constexpr int kSortingOrder = 6500;
constexpr float kRowPitch = 170;

// The offers open at the moment the dialog is shown. It is a snapshot: rows are not added or
// removed afterwards, so each tap handler has to cope with an offer that has lapsed.
struct Ways {
    bool freeRefill = false;
    bool arena = false;
    bool crypt = false;

    // Each flag adds 0 or 1. The sum decides whether the dialog appears at all and how tall its
    // panel is.
    int Count() const { return freeRefill + arena + crypt; }
};

int AttacksLeft() {
    const auto profile = GameServices::Player();
    return profile ? std::max(0, profile->pvpDailyAttacks) : 0;
}

std::string CountdownText(const PlayerProfile& profile, int required) {
    std::vector<std::string> lines;
    if (required > 0) {
        lines.push_back(fmt::format("This battle costs <color=#FFD75C><b>{} Energy</b></color>  •  You have <b>{}</b>",
                                    required, std::max(0, profile.energy)));
    }
    // Zero seconds means energy is full and there is no next point to announce. Otherwise 125
    // seconds reads as 2:05.
    if (const int seconds = EnergyManager::SecondsToNextRegen(profile); seconds > 0) {
        lines.push_back(
            fmt::format("Next Energy in <color=#FFD75C><b>{}:{:02}</b></color>", seconds / 60, seconds % 60));
    }
    return Join(lines, "\n");
}

class Dialog : public Singleton<Dialog> {
public:
    // Meant to run once per instance, because Build adds widgets and never resets the row offset.
    // The fields come first since Build, the routine and Report all read them, and Build must
    // precede the routine, which writes into the countdown widget.
    void Open(Ways ways, int requiredEnergy, std::string source) {
        _ways = ways;
        _requiredEnergy = std::max(0, requiredEnergy);
        _source = std::move(source);
        Build();
        StartRoutine(KeepCounting());
        Report("shown");
    }

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }

    void Build() {
        const SweepDialogAssets& art = SweepDialogAssets::Load();
        const Widget root = Widget(this).Canvas(kSortingOrder, Canvas::kExpand);
        root.Add("Dim").Stretch().Image({0.02f, 0.01f, 0.05f, 0.84f}).TapArea(this, [this] { Dismiss("dim"); });
        // The fixed parts take 444 units and each row one pitch, so two ways give 444 + 2 * 170 =
        // 784.
        _panel = root.Add("Panel").Centered({880, 444 + kRowPitch * static_cast<float>(_ways.Count())});
        PopupFrame::Dress(_panel);
        PopupFrame::TitleBand(_panel, "OUT OF ENERGY");
        PopupFrame::CloseButton(_panel, [this] { Dismiss("button"); });
        _panel.Add("EnergyIcon").Top({96, 96}, {0, -92}).Icon("icon/energy");
        // Left empty here; KeepCounting supplies the text and its colour.
        _countdown =
            _panel.Add("Countdown").AlongTop(80, -204, 40).Text("", {.size = 28, .wrap = false, .lineSpacing = 4});
        _panel.Add("Lead").AlongTop(36, -288).Text("Keep playing for free:", {.size = 26, .bold = true, .color = Gold});

        if (_ways.freeRefill) {
            AddRow("icon/energy", "FREE ENERGY REFILL", "Fill your Energy - first refill is free",
                   &Dialog::TakeFreeRefill);
        }
        if (_ways.arena) {
            const int left = AttacksLeft();
            AddRow("icon/arena", "ARENA BATTLES",
                   left == 1 ? "1 free attack left today" : fmt::format("{} free attacks left today", left),
                   &Dialog::GoToArena);
        }
        if (_ways.crypt)
            AddRow("icon/dungeon", "CRYPT OF THE DEEPHOLDS", "Weekly dungeon - costs no Energy", &Dialog::GoToCrypt);

        _panel.Add("NotNow")
            .Bottom({300, 78}, {0, 34})
            .Sliced(art.buttonCancel, kWhite, {0.28f, 0.24f, 0.40f, 1})
            .Button(this, [this] { Dismiss("button"); })
            .Label("NOT NOW", {.size = 28, .bold = true});
        // The back key is reported as dismissed_button, just like the close and NOT NOW buttons.
        BackKey::Join(root, [this] { Dismiss("button"); });
    }

    void AddRow(const char* icon, const std::string& title, const std::string& subtitle, void (Dialog::*onTap)()) {
        // Rows hang from the top of the panel at 330, 500 and 670. The offset grows only when a
        // row is added, so an absent way leaves no gap, and a height of 150 in a pitch of 170
        // keeps 20 units between rows.
        const Widget row = _panel.Add("Row_" + title).Top({700, 150}, {0, -_nextRowY}).Button("ui/row", this, onTap);
        _nextRowY += kRowPitch;
        row.Add("Frame").Left({96, 96}, {26, 0}).Sliced("ui/slot_common").Add("Icon").Stretch(12).Icon(icon);
        row.Add("Title")
            .Anchors({0, 0.5f}, {1, 1}, {146, 24, 70, 0})
            .Text(title, {.size = 32, .bold = true, .align = Align::Left, .minSize = 24, .wrap = false});
        row.Add("Subtitle")
            .Anchors({0, 0}, {1, 0.5f}, {146, 0, 70, 28})
            .Text(subtitle, {.size = 25, .color = TextMuted, .align = Align::Left, .wrap = false});
        row.Add("Chevron").Right({36, 36}, {-20, 0}).Icon("ui/chevron_right", Gold);
    }

    // Runs until there is no current player, then blanks the countdown.
    Routine KeepCounting() {
        while (const auto profile = GameServices::Player()) {
            // Forced, because a pass every half second would otherwise be turned away by the
            // once-a-second limit in TickRegen.
            EnergyManager::TickRegen(*profile, true);
            // Without a required amount there is no battle to compare with, so the restored
            // message cannot appear. Reaching the amount changes only the text; the player still
            // closes the dialog.
            const bool restored = _requiredEnergy > 0 && profile->energy >= _requiredEnergy;
            _countdown
                .SetText(restored ? "Energy restored - you can battle again!"
                                  : CountdownText(*profile, _requiredEnergy))
                .Tint(restored ? Gold : TextMuted);
            co_await RealSeconds(0.5f);
        }
        _countdown.SetText("");
    }

    void TakeFreeRefill() {
        // The offer may have lapsed since the dialog opened, so it is checked again before the tap
        // is reported. The request can still be turned down after that, for instance when no
        // backend is active. On success the dialog goes away and leaves the screen to the
        // confirmation or the resumed request.
        if (!EnergyRefillClaimService::CanClaimFreeRefill()) return Dismiss("refill_unavailable");
        Report("free_refill");
        AudioManager::PlayButtonClick();
        if (!EnergyRefillClaimService::TryRequestFreeRefill()) return Dismiss("refill_unavailable");
        GetNode().Destroy();
    }

    void GoToArena() {
        Leave("arena");
        SceneLoader::LoadScene("QV_Arena_Pro");
    }

    void GoToCrypt() {
        // Loaded before Leave, so that a missing chapter ends in an ordinary dismissal with the
        // arena and boss contexts untouched.
        const ChapterData* dungeon =
            DungeonWeeklyRotation::LoadChapter(DungeonWeeklyRotation::PrimaryDungeonChapterNumber);
        if (!dungeon) {
            Log::Warning("[EnergyRedirect] Dungeon chapter asset missing - cannot route.");
            return Dismiss("crypt_unavailable");
        }
        Leave("crypt");
        CampaignContext::SelectChapter(dungeon);
        CampaignContext::SetStageSelectReturnScene(SceneLoader::SCENE_MAINMENU);
        SceneLoader::GoToStageSelect();
    }

    // Clears the arena and boss contexts so that neither carries over into the destination. It
    // also destroys the dialog's node, so callers do their remaining work through statics and
    // locals and touch no members.
    void Leave(const char* action) {
        Report(action);
        AudioManager::PlayButtonClick();
        PvPContext::Clear();
        BossContext::Clear();
        GetNode().Destroy();
    }

    void Dismiss(const std::string& reason) {
        Report("dismissed_" + reason);
        GetNode().Destroy();
    }

    // Energy and attacks are read afresh for each event, while the ways are those from opening.
    // The shown event and the closing one can therefore differ in the first two.
    void Report(const std::string& action) const {
        const auto profile = GameServices::Player();
        AnalyticsTracker::Track("energy_redirect", {{"action", action},
                                                    {"has_free_refill", _ways.freeRefill},
                                                    {"has_arena", _ways.arena},
                                                    {"has_crypt", _ways.crypt},
                                                    {"attacks_left", AttacksLeft()},
                                                    {"required", _requiredEnergy},
                                                    {"energy", profile ? profile->energy : 0},
                                                    {"source", _source},
                                                    {"screen_name", ScreenViewTracker::CurrentScreen()}});
    }

    Ways _ways;
    int _requiredEnergy = 0;
    std::string _source;
    Widget _panel;
    Widget _countdown;
    // Distance from the top of the panel to the next row. It starts just below the lead text,
    // which ends at 288 + 36 = 324.
    float _nextRowY = 330;
};

// Whether a block is also sent to RetentionTelemetry, in addition to the dialog's own
// energy_redirect events.
enum class Telemetry { None, ReportBlock };

bool TryShow(int requiredEnergy, const char* source, Telemetry telemetry) {
    // A dialog already open counts as shown. It keeps its first source and required amount, and
    // the block is not reported again.
    if (Dialog::Instance()) return true;
    const auto profile = GameServices::Player();
    if (!profile || PvPContext::IsActiveMatch()) return false;
    const Ways ways{.freeRefill = EnergyRefillClaimService::CanClaimFreeRefill(),
                    .arena = ArenaOnboarding::IsArenaUnlocked() && PvPManager::HasAttacksRemaining(*profile),
                    .crypt = DungeonWeeklyRotation::IsUnlocked(*profile)};
    if (ways.Count() == 0) return false;
    Dialog::EnsureInstance("EnergyRedirectDialog").Open(ways, requiredEnergy, source);
    if (telemetry == Telemetry::ReportBlock) RetentionTelemetry::ReportEnergyBlocked(source, requiredEnergy);
    return true;
}

}  // namespace

bool TryShowForStageSelect(int requiredEnergy) {
    return TryShow(requiredEnergy, "stage_select", Telemetry::ReportBlock);
}

bool TryShowForBlockedBattle(int requiredEnergy) {
    return TryShow(requiredEnergy, "battle_start_local", Telemetry::None);
}

// A null backend, or one that is not a server session, makes the cast give null and the answer
// false. The error code belongs to the latest battle start, so this has to be asked before another
// start replaces it.
bool TryShowForServerBlockedStart(const IBackendService* backend, int requiredEnergy) {
    const auto* server = dynamic_cast<const IServerSession*>(backend);
    return server && server->LastBattleStartErrorCode() == "not_enough_energy" &&
           TryShow(requiredEnergy, "battle_start_server", Telemetry::ReportBlock);
}

}  // namespace qv::EnergyRedirectDialog
