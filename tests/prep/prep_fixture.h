// A player with a few heroes on the stage map, and the steps that lead from there to a battle.
#pragma once

#include "battle/rules/stage_data.h"
#include "campaign/stage_map_fixture.h"
#include "core/definitions/hero_database.h"
#include "events/boss/boss_database.h"

namespace qv::test {

class PrepTest : public StageMapTest {
protected:
    PrepTest() {
        // What the battle scene does with an approval is not at issue here.
        for (const char* scene : {"Battle", "QV_Arena_Pro", "GuildRaid", "MainMenu"}) Scenes::Register(scene, [] {});
        server->On(&IBackendService::BeginBattle).Answer(true);
    }

    void Own(std::initializer_list<const char*> heroNames) {
        for (const char* name : heroNames) {
            profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(HeroDatabase::GetByDisplayName(name)->name));
        }
    }
    static void Choose(const ChapterData* chapter, int stage) {
        CampaignContext::SelectChapter(chapter);
        CampaignContext::SelectStage(chapter->StageAt(stage));
    }
    void OpenSquad(std::string leader = {}, std::string second = {}, std::string third = {}) {
        CampaignContext::SetParty(leader, second, third);
        game.Load("HeroSelect");
        game.Wait(0.1);
    }
    void Press(const std::string& target) {
        game.Tap(target);
        game.Wait(0.3);
    }
    void Pick(const std::string& slot, const std::string& heroName) {
        Press("@" + slot);
        Press("@Card_" + heroName);
    }
};

}  // namespace qv::test
