/*
 * Answers questions about the current battle from the session's ids and the boss and campaign
 * contexts. The result's numbers come from the selected boss or stage where there is one, and
 * otherwise from the ids' text.
 */
#include "battle/scene/battle_session.h"

#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/rules/fight_replay.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

// Tries the progression id, then the current id, then settles for 1. With no progression id and
// "3-7" as the current one, place 1 gives 7.
int NumberFromIds(const BattleSession& session, int place) {
    const int number = StageIdNumber(session.progressionStageId, place);
    return number > 0 ? number : std::max(1, StageIdNumber(session.currentStageId, place));
}

}  // namespace

// The sixteen hex digits taken from the new id fill exactly 64 bits, so the conversion cannot
// overflow. The drawn seed is stored as text, so later calls parse it and return the same number.
uint64_t BattleSession::FightSeed() {
    if (const std::optional<uint64_t> seed = ParseFightSeed(fightSeed)) return *seed;
    // From the ids' stream, so that drawing it changes no roll of the animations.
    const uint64_t drawn = std::stoull(Guid::New().substr(8, 16), nullptr, 16);
    fightSeed = FightSeedText(drawn);
    return drawn;
}

int StageIdNumber(const std::string& stageId, int place) {
    const std::vector<std::string> parts = Split(stageId, '-');
    // Two parts are enough for places 0 and 1, the only ones to ask for. "Boss_IceGolem_7" has no
    // hyphen and gives 0, as does a part that is not a number.
    return parts.size() < 2 ? 0 : ParseInt(parts[place]).value_or(0);
}

void BattleSession::Begin(std::string type) {
    battleType = std::move(type);
    startedRealtime = Time::Realtime();
}

float BattleSession::ElapsedSeconds() const { return std::max(0.0f, Time::Realtime() - startedRealtime); }

std::string BattleSession::SubmittedStageId() const { return OrElse(authorityStageId, currentStageId); }

std::string BattleSession::ResolveBattleTelemetryStageId() const {
    return battleType == "dungeon" ? SubmittedStageId() : currentStageId;
}

int BattleSession::ResolveResultChapterNumber() const {
    // A boss without a background chapter falls through to the campaign's selected chapter.
    const ChapterData* chapter = BossContext::IsActive() ? BossContext::SelectedBoss()->backgroundChapter : nullptr;
    if (!chapter) chapter = CampaignContext::SelectedChapter();
    return chapter ? std::max(1, chapter->chapterNumber) : NumberFromIds(*this, 0);
}

int BattleSession::ResolveResultStageNumber() const {
    if (BossContext::IsActive()) return std::max(1, BossContext::SelectedStage());
    const StageData* stage = CampaignContext::SelectedStage();
    return stage ? std::max(1, stage->stageNumber) : NumberFromIds(*this, 1);
}

}  // namespace qv
