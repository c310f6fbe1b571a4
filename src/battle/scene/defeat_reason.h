// Works out why a battle was lost, from what the squad was and did, and what the player might do about it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum.h"

namespace qv {

class Json;
struct OwnedHero;
struct PlayerProfile;
struct SkillData;

QV_ENUM(DefeatCta, Retry, EditSquad, UpgradeGear, Sweep);

class DefeatReason {
public:
    using Cta = DefeatCta;

    struct Result {
        std::string code = {};
        std::string line = {};
        // The recommendation's two lines; there is none without a title.
        std::string cardTitle = {};
        std::string cardSub = {};
        Cta cta = Cta::Retry;
        std::function<void()> action = {};
        std::string destination = "battle_retry";
        std::string targetStageId = {};
        std::string targetHeroName = {};
        std::string targetGearSlot = {};
        int targetGearLevel = 0;
        int upgradeCostGold = 0;
        int upgradeStatGain = 0;
        // The story stage whose balance the lost one has.
        int balanceChapter = 0;
        int balanceStage = 0;
    };

    static void BattleStarted(const std::vector<OwnedHero>& party);
    static void NoteAction(const SkillData& skill);

    // `battleType` is the battle's kind as analytics names it.
    static Result Resolve(int chapterNum, int stageNum, std::string_view battleType);
    static void AppendTelemetry(Json& fields, const Result& result, const PlayerProfile* profile,
                                std::string_view presentedStageId, std::string_view battleType);
};

}  // namespace qv
