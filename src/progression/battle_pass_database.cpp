/*
 * Keeps the battle pass seasons in one shared state, as a list in load order and a lookup by id.
 * The asset folder and a supplied vector both end in Index, which rebuilds the two together and
 * marks the state loaded. The getters load on demand and return raw pointers, so one taken from
 * supplied seasons dangles once UseSeasons runs again.
 */
#include "progression/battle_pass_database.h"

#include <map>
#include <memory>

#include "base/data_assets.h"
#include "base/log.h"

namespace qv::BattlePassDatabase {
namespace {

struct State {
    bool loaded = false;
    std::vector<const BattlePassData*> all;
    std::map<std::string, const BattlePassData*, std::less<>> bySeasonId;
    std::vector<std::unique_ptr<BattlePassData>> provided;
};

State& Loaded() {
    static State state;
    return state;
}

void Index(std::vector<const BattlePassData*> seasons) {
    State& state = Loaded();
    state.all = std::move(seasons);
    state.bySeasonId.clear();
    for (const BattlePassData* season : state.all) {
        // A season without an id stays in `all` and can still be the active one.
        if (!season || season->seasonId.empty()) continue;
        const auto [entry, added] = state.bySeasonId.try_emplace(season->seasonId, season);
        if (!added) {
            // The null entry stays as a marker, so a third season with this id is refused too.
            entry->second = nullptr;
            Log::Error("[BattlePassDatabase] Duplicate seasonId: {}", season->seasonId);
        }
    }
    state.loaded = true;
    const BattlePassData* active = state.all.empty() ? nullptr : state.all.front();
    Log::Info("[BattlePassDatabase] Loaded {} season(s); active={}", state.all.size(),
              active ? active->seasonId : std::string("<none>"));
}

}  // namespace

void EnsureLoaded() {
    if (!Loaded().loaded) LoadAll();
}

void LoadAll() { Index(DataAssets::LoadAll<BattlePassData>("BattlePass")); }

void UseSeasons(std::vector<BattlePassData> seasons) {
    State& state = Loaded();
    state.provided.clear();
    std::vector<const BattlePassData*> all;
    for (BattlePassData& season : seasons) {
        // Each season has its own allocation, so the pointers in `all` survive growth of
        // `provided`.
        state.provided.push_back(std::make_unique<BattlePassData>(std::move(season)));
        all.push_back(state.provided.back().get());
    }
    Index(std::move(all));
}

const BattlePassData* GetActive() {
    EnsureLoaded();
    return Loaded().all.empty() ? nullptr : Loaded().all.front();
}

const BattlePassData* GetBySeasonId(const std::string& seasonId) {
    EnsureLoaded();
    if (seasonId.empty()) return nullptr;
    const auto found = Loaded().bySeasonId.find(seasonId);
    return found == Loaded().bySeasonId.end() ? nullptr : found->second;
}

}  // namespace qv::BattlePassDatabase
