#include "backend/offline/local_profile_store.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/display_name_utility.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"

namespace qv {
namespace {

constexpr int kXpCurveVersion = 2;
constexpr int kHighestCredibleLevel = 10'000;

PlayerProfile NewProfile(const std::string& playerId) {
    PlayerProfile profile;
    profile.playerId = playerId;
    profile.displayName = DisplayNameUtility::GenerateRandomHeroName();
    profile.xpCurveVersion = kXpCurveVersion;
    profile.lastLoginUtc = Clock::UtcNow();
    profile.localMockAccountCreatedUtc = profile.lastLoginUtc.ToIso();
    return profile;
}

// Far beyond anything that play can reach. The formulas multiply these numbers, and some loop up to them.
bool HasImpossibleLevel(const PlayerProfile& profile) {
    const auto impossible = [](int level) { return level > kHighestCredibleLevel || level < -kHighestCredibleLevel; };
    const auto any = [&](const auto& list, auto level) { return std::ranges::any_of(list, impossible, level); };
    return impossible(profile.playerLevel) || any(profile.ownedHeroes, &OwnedHeroData::level) ||
           any(profile.ownedHeroes, &OwnedHeroData::stars) || any(profile.ownedGear, &OwnedGearData::level) ||
           any(profile.heroSkillLevels, &HeroSkillLevel::skillLevel) ||
           any(profile.heroLeaderLevels, &HeroLeaderLevel::leaderLevel) ||
           any(profile.heroTalentLevels, &HeroTalentRank::talentRank) ||
           any(profile.stageStars, &StageStarRecord::stars);
}

// The sign-in reads the stored player's id just before the profile is loaded, so the profile that it parsed is kept
// for the load, which takes it while the stored text is still the same: a large profile is parsed once a boot.
struct ParsedCopy {
    std::string key;
    std::string text;
    std::optional<PlayerProfile> profile;
    std::string error;
};

std::optional<ParsedCopy>& Parsed() {
    static std::optional<ParsedCopy> parsed;
    return parsed;
}

const ParsedCopy& Parse(std::string_view key) {
    std::string text = Prefs::GetString(key);
    if (!Parsed() || Parsed()->key != key || Parsed()->text != text) {
        ParsedCopy parsed{.key = std::string(key), .text = std::move(text)};
        parsed.profile = FromJsonText<PlayerProfile>(parsed.text, &parsed.error);
        Parsed() = std::move(parsed);
    }
    return *Parsed();
}

std::optional<PlayerProfile> LoadStored(std::string_view key, std::string& error) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    Parse(key);
    std::optional<PlayerProfile> stored = std::move(Parsed()->profile);
    error = Parsed()->error;
    Parsed().reset();
    if (!stored) Prefs::SetAside(key);
    return stored;
}

std::optional<PlayerProfile> LoadCopy(std::string_view key, std::string& error) {
    std::optional<PlayerProfile> stored = LoadStored(key, error);
    if (!stored || !HasImpossibleLevel(*stored)) return stored;
    error = "it holds an impossible level";
    Prefs::SetAside(key);
    return std::nullopt;
}

// Set while the second copy must be kept as it is.
bool& BackupHeld() {
    static bool held = false;
    return held;
}

}  // namespace

LocalProfileStore::Loaded LocalProfileStore::Load(const std::string& playerId) {
    std::string error;
    std::optional<PlayerProfile> stored = LoadCopy(LocalMockBackend::PROFILE_KEY, error);
    const bool mustSave = !stored;
    Loaded loaded;
    const bool backupOnly = !stored && error.empty() && Prefs::HasKey(LocalMockBackend::kLastGoodProfileKey);
    if (!error.empty() || backupOnly) {
        if (backupOnly) {
            Log::Warning("[Backend] The stored profile is missing; its last good copy is read instead.");
        } else {
            Log::Warning("[Backend] The stored profile could not be read and was set aside: {}", error);
        }
        stored = LoadCopy(LocalMockBackend::kLastGoodProfileKey, error);
        loaded.recovery = stored ? ProfileRecovery::RestoredLastGoodCopy : ProfileRecovery::StartedAnew;
        Prefs::SetRecoveryNotice(stored ? "Your latest save could not be read, so the last good copy was restored."
                                        : "Your save could not be read. It was set aside and a new game was started.");
    }
    // A new game never takes the place of a second copy that is still there.
    BackupHeld() = !stored && Prefs::HasKey(LocalMockBackend::kLastGoodProfileKey);
    loaded.profile = std::make_shared<PlayerProfile>(stored ? std::move(*stored) : NewProfile(playerId));
    if (loaded.profile->dailyMarketFreeRewardKey.empty()) loaded.profile->dailyMarketFreeRewardAmount = 0;
    if (mustSave) Save(*loaded.profile);
    return loaded;
}

std::string LocalProfileStore::StoredPlayerId() {
    for (const auto key : {LocalMockBackend::PROFILE_KEY, LocalMockBackend::kLastGoodProfileKey}) {
        if (!Prefs::HasKey(key)) continue;
        const ParsedCopy& parsed = Parse(key);
        if (parsed.profile && !parsed.profile->playerId.empty()) return parsed.profile->playerId;
    }
    return "";
}

bool LocalProfileStore::Save(const PlayerProfile& profile) {
    const std::string text = ToJsonText(profile);
    Prefs::SetString(LocalMockBackend::PROFILE_KEY, text);
    if (!BackupHeld()) Prefs::SetString(LocalMockBackend::kLastGoodProfileKey, text);
    return Prefs::Save();
}

void LocalProfileStore::SaveThroughBackend(const std::shared_ptr<PlayerProfile>& profile) {
    if (const auto backend = GameServices::ActiveBackend()) backend->SavePlayerProfile(profile);
}

}  // namespace qv
