/*
 * Decides when a player is owed the faction campaign introduction and the talent introduction
 * after it, and records how far they have come. Progress is a stage number in Prefs under a
 * per-player key, and Reconcile raises it to what the profile proves before an introduction is
 * handed out. Captures return an AccountFence that callers pass back, and
 * NotifyPresentationStarted and MarkTalentIntroDone ignore it once it is no longer current. The
 * usual path is faction introduction, stage 1 of a core faction chapter, first token, talent
 * introduction, Complete. A second stored flag marks a replay, so that earlier progress does not
 * end it at once.
 */
#include "tutorial/faction_talent_onboarding.h"

#include <fmt/format.h>

#include <set>

#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/element_triangle_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv::FactionTalentOnboarding {
namespace {

constexpr const char* StateKeyPrefix = "tut_faction_talent_state_v1_";
constexpr const char* ReplayKeyPrefix = "tut_faction_talent_replay_v1_";
constexpr const char* kSequencePrefix = "faction_";
constexpr const char* kUnlockStage = "4-10";
// The order matters: when the player holds several kinds of token, the talent introduction picks
// the earliest one listed here that an owned hero can use.
constexpr const char* SupportedTokenKeys[] = {"FactionTokenGraveOath", "FactionTokenValorMark", "FactionTokenDawnSeed",
                                              "FactionTokenForgeEmber"};

// The introductions that the main menu has pointed at in this run, by player and stage.
std::set<std::string> menuPointersShownThisRun;

// About the current account.
bool FeatureAccessIsOpen(const AccountFence& fence) {
    // Offline, a backend, a profile, the feature gate and the scene are enough. Online, the
    // profile must also have the campaigns enabled and belong to the signed-in player.
    if (!fence.backend || !fence.profile || !FactionFeatureGate::IsAvailable()) return false;
    if (!Scenes::Exists(SceneLoader::SCENE_FACTIONS)) return false;
    return GameServices::IsOffline() ||
           (fence.profile->factionCampaignEnabled && !IsBlank(fence.playerId) && fence.OwnsProfile());
}

// Even a plain query through here can close a running faction popup, because losing access is
// noticed at this point. Passing false skips only the tutorial and stage checks; access and a
// resolvable player id are still required.
std::optional<AccountFence> TryCaptureAccount(bool requireTutorialProgress) {
    AccountFence fence = AccountFence::Capture();
    if (!FeatureAccessIsOpen(fence)) {
        TutorialPopup::HideIfSequenceStartsWith(kSequencePrefix, "feature_unavailable");
        return std::nullopt;
    }
    const bool progressed = Onboarding::IsTutorialComplete() && Onboarding::HasCleared(kUnlockStage);
    if ((requireTutorialProgress && !progressed) || !TryResolveStablePlayerId(fence)) return std::nullopt;
    return fence;
}

std::string KeyFor(const char* prefix, const AccountFence& fence) {
    // The id is resolved again on each use. A fence from TryCaptureAccount had an id when it was
    // captured, so the empty fallback is not its normal case.
    return prefix + TryResolveStablePlayerId(fence).value_or("");
}

bool IsReplay(const AccountFence& fence) { return Prefs::GetBool(KeyFor(ReplayKeyPrefix, fence)); }

// A number between two stages reads as the lower one.
Stage ReadStage(const AccountFence& fence) {
    const int stored = Prefs::GetInt(KeyFor(StateKeyPrefix, fence));
    Stage reached = Stage::Dormant;
    for (const Stage stage : EnumValues<Stage>()) {
        // Relies on the stages being visited in ascending order: a stored 25 passes 0, 10 and 20
        // and ends as AwaitFirstTrustedToken.
        if (stored >= static_cast<int>(stage)) reached = stage;
    }
    return reached;
}

// Writes the stage as given, even a lower one, which the replay reset depends on. Ordinary
// progress goes through WriteStage.
void StoreStage(const AccountFence& fence, Stage stage) {
    Prefs::SetInt(KeyFor(StateKeyPrefix, fence), static_cast<int>(stage));
    Prefs::Save();
}

// Never goes back.
Stage WriteStage(const AccountFence& fence, Stage stage) {
    if (stage > ReadStage(fence)) StoreStage(fence, stage);
    // Returns what is stored now, which may be further on than the stage asked for.
    return ReadStage(fence);
}

std::string TokenKeyOf(const std::string& heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    // An empty key stands for an unknown hero, and callers treat it as a hero without talents to
    // show.
    return hero ? HeroTalentSystem::TokenKeyForHero(*hero) : "";
}

bool ProfileOwnsSupportedHero(const PlayerProfile& profile, const std::string& heroId) {
    return HeroTalentSystem::ProfileOwnsHero(profile, heroId) && !TokenKeyOf(heroId).empty();
}

bool HasTrustedTalentRank(const PlayerProfile& profile) {
    return AnyOf(profile.heroTalentLevels, [](const HeroTalentRank& rank) { return rank.talentRank > 0; });
}

// A hero for whom the player holds a token. A replay may come after the tokens were spent, so any hero will do then.
std::optional<TalentIntro> TryResolveTalentTarget(const AccountFence& fence) {
    const PlayerProfile& profile = *fence.profile;
    const auto target = [&](const std::string& heroId) { return TalentIntro{fence, heroId, TokenKeyOf(heroId)}; };
    // Goes by token first and hero second. With none of the first token and three of the second,
    // the first owned hero who uses the second is chosen.
    for (const char* token : SupportedTokenKeys) {
        if (profile.GetItemCount(token) <= 0) continue;
        for (const OwnedHeroData& hero : profile.ownedHeroes) {
            if (TokenKeyOf(hero.heroId) == token) return target(hero.heroId);
        }
    }
    if (!IsReplay(fence)) return std::nullopt;
    // In a replay, a hero who already has a talent rank is preferred, provided the player still
    // owns them; failing that, the first owned hero with a token key will do.
    for (const HeroTalentRank& rank : profile.heroTalentLevels) {
        if (rank.talentRank > 0 && ProfileOwnsSupportedHero(profile, rank.heroId)) return target(rank.heroId);
    }
    for (const OwnedHeroData& hero : profile.ownedHeroes) {
        if (!TokenKeyOf(hero.heroId).empty()) return target(hero.heroId);
    }
    return std::nullopt;
}

// Moves the stored stage past whatever the profile shows that the player has done already.
Stage Reconcile(const AccountFence& fence) {
    const bool replay = IsReplay(fence);
    const bool hasTalent = HasTrustedTalentRank(*fence.profile);
    const bool earnedToken = fence.profile->factionFirstVictoryTokenClaimed;
    // Outside a replay, a talent rank shows that the lesson is no longer needed, so both
    // introductions are skipped.
    if (!replay && hasTalent) return WriteStage(fence, Stage::Complete);

    // Gives the lowest stage the profile allows. A new player with nothing stored starts at
    // FactionIntroPending, but one whose first victory token is already claimed starts at
    // AwaitFirstTrustedToken. A replay starts at the faction introduction regardless.
    const Stage least = !replay && earnedToken ? Stage::AwaitFirstTrustedToken : Stage::FactionIntroPending;
    Stage stage = std::max(ReadStage(fence), least);
    // An earned token alone is not enough: there must also be a hero to show, so the stage waits
    // at 20 until one is found and then becomes 30. The talent check matters only in a replay,
    // since otherwise the function has returned above.
    if (stage == Stage::AwaitFirstTrustedToken && (hasTalent || (earnedToken && TryResolveTalentTarget(fence)))) {
        stage = Stage::TalentIntroPending;
    }
    return WriteStage(fence, stage);
}

std::optional<AccountFence> TryCaptureAllowedAccount() {
    // The capture comes before the gate is asked, so a popup that has lost its access is closed
    // even while another beat has the turn.
    const std::optional<AccountFence> fence = TryCaptureAccount(true);
    return OnboardingGate::Allows(OnboardingGate::Beat::FactionTalent) ? fence : std::nullopt;
}

void NotifyDuringFactionIntro(const char* action) {
    if (IsFactionIntroPending()) TutorialPopup::NotifyAction(action);
}

void NotifyDuringTalentIntro(const std::string& heroId, const char* action) {
    const std::optional<TalentIntro> intro = TryCaptureTalentIntro();
    // Actions on other heroes are dropped, so opening the wrong hero does not advance the guide.
    if (intro && intro->heroId == heroId) TutorialPopup::NotifyAction(action);
}

}  // namespace

std::optional<std::string> TryResolveStablePlayerId(const AccountFence& fence) {
    if (!fence.backend || !fence.profile) return std::nullopt;
    // Matching ids are required online. Offline, one missing id is filled from the other, so an
    // empty id and "p7" give "p7", and two missing ids give a fixed local name. Two different ids
    // give nothing, even offline.
    std::string signedIn = Trim(fence.playerId);
    const std::string stored = Trim(fence.profile->playerId);
    if (!signedIn.empty() && signedIn == stored) return signedIn;
    if (!GameServices::IsOffline() || (!signedIn.empty() && !stored.empty())) return std::nullopt;
    return OrElse(signedIn, OrElse(stored, "local_mock"));
}

bool IsCurrent(const AccountFence& fence) {
    return fence.IsCurrent() && TryResolveStablePlayerId(fence) && FeatureAccessIsOpen(fence);
}

// Needs the stage cleared but not the tutorial complete, unlike CanPresentForCurrentAccount, which
// needs both.
bool CanEnterFactionCampaigns() { return TryCaptureAccount(false) && Onboarding::HasCleared(kUnlockStage); }
bool CanPresentForCurrentAccount() { return TryCaptureAccount(true).has_value(); }

std::optional<Stage> TryGetCurrentStage() {
    const std::optional<AccountFence> fence = TryCaptureAccount(true);
    // Asking for the stage may also store a later one, as Reconcile writes what it finds.
    return fence ? std::optional(Reconcile(*fence)) : std::nullopt;
}

std::optional<AccountFence> TryCaptureFactionIntro() {
    const std::optional<AccountFence> fence = TryCaptureAllowedAccount();
    return fence && Reconcile(*fence) == Stage::FactionIntroPending ? fence : std::nullopt;
}

std::optional<TalentIntro> TryCaptureTalentIntro() {
    const std::optional<AccountFence> fence = TryCaptureAllowedAccount();
    // Gear and skill lessons go first; while either is pending, the talent stage is not even
    // reconciled.
    if (!fence || GearOnboarding::IsPending() || SkillOnboarding::IsPending()) return std::nullopt;
    // The stage alone does not promise an introduction. If the tokens were spent outside a replay,
    // no target is found and nothing is owed for now.
    return Reconcile(*fence) == Stage::TalentIntroPending ? TryResolveTalentTarget(*fence) : std::nullopt;
}

bool IsFactionIntroPending() { return TryCaptureFactionIntro().has_value(); }
bool IsTalentIntroPending() { return TryCaptureTalentIntro().has_value(); }

bool PresentationSurfaceIsClear() {
    return !Onboarding::IsScreenBusy() && !ElementTrianglePopup::IsOpen() &&
           !OverlayRegistry::AnyOpen(
               {OverlayKind::ChestPreview, OverlayKind::ChestOpenCinematic, OverlayKind::StageRewardPreview});
}

void NotifyPresentationStarted(const AccountFence& fence) {
    if (IsCurrent(fence)) OnboardingGate::NotifyBeatStarted(OnboardingGate::Beat::FactionTalent);
}

namespace {
std::string MenuPointerKey(const AccountFence& fence) {
    // The stage is part of the key, so the two introductions get a pointer each in the same run:
    // "p7:10" does not use up "p7:30".
    return fmt::format("{}:{}", TryResolveStablePlayerId(fence).value_or(""), static_cast<int>(ReadStage(fence)));
}
}  // namespace

bool MenuPointerIsDue(const AccountFence& fence) { return !menuPointersShownThisRun.contains(MenuPointerKey(fence)); }
void NotifyMenuPointerShown(const AccountFence& fence) { menuPointersShownThisRun.insert(MenuPointerKey(fence)); }
void NotifyMenuPointerGaveWay(const AccountFence& fence) { menuPointersShownThisRun.erase(MenuPointerKey(fence)); }

void MarkTalentIntroDone(const AccountFence& fence, const std::string& heroId) {
    // Works only from TalentIntroPending, so a repeated or early call changes nothing.
    if (!IsCurrent(fence) || ReadStage(fence) != Stage::TalentIntroPending) return;
    if (!ProfileOwnsSupportedHero(*fence.profile, heroId)) return;
    // Dropped before StoreStage, whose save then covers both changes.
    Prefs::DeleteKey(KeyFor(ReplayKeyPrefix, fence));
    StoreStage(fence, Stage::Complete);
}

void NotifyHubEntered() { NotifyDuringFactionIntro(HubEnteredAction); }
void NotifyBannerSelected() { NotifyDuringFactionIntro(BannerSelectedAction); }
void NotifyCampaignEntered() { NotifyDuringFactionIntro(CampaignEnteredAction); }
void NotifyTalentHeroOpened(const std::string& heroId) { NotifyDuringTalentIntro(heroId, TalentHeroOpenedAction); }
void NotifyTalentTabOpened(const std::string& heroId) { NotifyDuringTalentIntro(heroId, TalentTabOpenedAction); }
void NotifyTalentTreeSelected(const std::string& heroId) { NotifyDuringTalentIntro(heroId, TalentTreeSelectedAction); }

void NotifyStageOneSelected(const ChapterData* chapter, int stageNumber) {
    if (stageNumber != 1 || !chapter || !chapter->restrictToFaction) return;
    if (!FactionCampaignProgression::IsCoreChapter(chapter->chapterNumber)) return;
    // The capture succeeds only while the faction introduction is pending. Once the stage is
    // stored below, further taps on stage 1 find nothing to do.
    if (const std::optional<AccountFence> fence = TryCaptureFactionIntro()) {
        TutorialPopup::NotifyAction(StageOneAction);
        WriteStage(*fence, Stage::AwaitFirstTrustedToken);
    }
}

std::string TalentHeroDisplayName(const std::string& heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero && !IsBlank(hero->heroName) ? hero->heroName : "your hero";
}

std::string TalentFactionDisplayName(const std::string& heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero ? hero->GetFactionDisplayName() : "matching faction";
}

void ResetForTutorialReplay() {
    menuPointersShownThisRun.clear();
    if (const std::optional<AccountFence> fence = TryCaptureAccount(false)) {
        // Without this flag, Reconcile would send a player who has a talent rank straight back to
        // Complete.
        Prefs::SetBool(KeyFor(ReplayKeyPrefix, *fence), true);
        // StoreStage is needed here because WriteStage would refuse to go from Complete, 100, down
        // to 10.
        StoreStage(*fence, Stage::FactionIntroPending);
    }
}

// The fences that screens hold go stale by themselves.
void RestartForAccountChange() {
    TutorialPopup::HideIfSequenceStartsWith(kSequencePrefix, "account_changed");
    // The roadmap's sequences do not begin with the faction prefix, so they have to be closed
    // separately.
    TutorialPopup::HideIfSequenceStartsWith(RoadmapSequencePrefix, "account_changed");
}

}  // namespace qv::FactionTalentOnboarding
