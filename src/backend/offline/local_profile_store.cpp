#include "backend/offline/local_profile_store.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/hash.h"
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
// for the load, which takes it while the stored text is still the same: a large profile is parsed once a boot. The
// text is known by its checksum, so that it is never copied.
struct ParsedCopy {
    std::string key;
    uint64_t textSum = 0;
    std::optional<PlayerProfile> profile;
    std::string error;
};

std::optional<ParsedCopy>& Parsed() {
    static std::optional<ParsedCopy> parsed;
    return parsed;
}

const ParsedCopy& Parse(std::string_view key) {
    const std::string* stored = Prefs::FindString(key);
    const std::string_view text = stored ? std::string_view(*stored) : std::string_view();
    const uint64_t sum = Checksum64({text});
    if (!Parsed() || Parsed()->key != key || Parsed()->textSum != sum) {
        ParsedCopy parsed{.key = std::string(key), .textSum = sum};
        parsed.profile = FromJsonText<PlayerProfile>(text, &parsed.error);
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

std::optional<PlayerProfile> ReadSound(const std::string& text, std::string& error) {
    std::optional<PlayerProfile> profile = FromJsonText<PlayerProfile>(text, &error);
    if (!profile || !HasImpossibleLevel(*profile)) return profile;
    error = "it holds an impossible level";
    return std::nullopt;
}

// The profile as the save's second copy holds it, where the file lost it or holds one that cannot be read; else the
// last good copy that earlier versions kept beside it.
std::optional<PlayerProfile> LoadFallback(const std::optional<std::string>& secondCopy, std::string& error) {
    if (secondCopy) {
        if (std::optional<PlayerProfile> profile = ReadSound(*secondCopy, error)) return profile;
        Log::Warning("[Backend] The second copy of the profile could not be read either: {}", error);
    }
    return LoadCopy(LocalMockBackend::kLastGoodProfileKey, error);
}

// Set while a last good copy that could not be read must be kept as it is.
bool& BackupHeld() {
    static bool held = false;
    return held;
}

}  // namespace

LocalProfileStore::Loaded LocalProfileStore::Load(const std::string& playerId, bool knownPlayer) {
    std::string error;
    std::optional<PlayerProfile> stored = LoadCopy(LocalMockBackend::PROFILE_KEY, error);
    const bool mustSave = !stored;
    Loaded loaded;
    const std::optional<std::string> secondCopy =
        stored ? std::nullopt : Prefs::SecondCopyString(LocalMockBackend::PROFILE_KEY);
    const bool fallbackOnly =
        !stored && error.empty() && (secondCopy || Prefs::HasKey(LocalMockBackend::kLastGoodProfileKey));
    if (!error.empty() || fallbackOnly) {
        if (fallbackOnly) {
            Log::Warning("[Backend] The stored profile is missing; its last good copy is read instead.");
        } else {
            Log::Warning("[Backend] The stored profile could not be read and was set aside: {}", error);
        }
        stored = LoadFallback(secondCopy, error);
        loaded.recovery = stored ? ProfileRecovery::RestoredLastGoodCopy : ProfileRecovery::StartedAnew;
        Prefs::SetRecoveryNotice(stored ? "Your latest save could not be read, so the last good copy was restored."
                                        : "Your save could not be read. It was set aside and a new game was started.");
    } else if (!stored && knownPlayer) {
        Log::Warning("[Backend] The stored profile is missing, and no copy of it is left.");
        loaded.recovery = ProfileRecovery::StartedAnew;
        Prefs::SetRecoveryNotice("Your saved progress could not be found, so a new game was started.");
    }
    // A new game never takes the place of a last good copy that is still there.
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
    // The load will fall back on the second copy, so the sign-in takes its player.
    if (const std::optional<std::string> secondCopy = Prefs::SecondCopyString(LocalMockBackend::PROFILE_KEY)) {
        std::string error;
        if (const std::optional<PlayerProfile> profile = ReadSound(*secondCopy, error)) return profile->playerId;
    }
    return "";
}

// The profile is written once; the save's second copy keeps it too. A last good copy from an earlier version is older
// than any profile saved since, so it goes with the first save.
bool LocalProfileStore::Save(const PlayerProfile& profile) {
    // Room for a little more than the stored text, so that a large profile is written without growing its text.
    std::string text;
    if (const std::string* stored = Prefs::FindString(LocalMockBackend::PROFILE_KEY)) {
        text.reserve(stored->size() + stored->size() / 16);
    }
    JsonText<PlayerProfile>::Write(text, profile);
    Prefs::PutString(LocalMockBackend::PROFILE_KEY, std::move(text));
    if (!BackupHeld()) Prefs::DeleteKey(LocalMockBackend::kLastGoodProfileKey);
    return Prefs::Save();
}

void LocalProfileStore::SaveThroughBackend(const std::shared_ptr<PlayerProfile>& profile) {
    if (const auto backend = GameServices::ActiveBackend()) backend->SavePlayerProfile(profile);
}

}  // namespace qv
