// The older game-modes screen, "GameModes": a row of tall cards. The hub has taken its place, and nothing routes here.
#include "app/build_safe_loader.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "campaign/game_mode_data.h"
#include "engine/scene_file/component_type.h"
#include "menu/legacy/game_mode_card.h"
#include "ui/common/top_bar.h"

namespace qv::legacy {
namespace {

// Cards are added in this order, and a key that is not listed gets no card even if the scene's
// list holds its mode. The spelling must match both the output of NormalizeModeName and the keys
// of kPaths.
constexpr const char* DesiredOrder[] = {"Campaign", "Roulette", "Arena", "Raid"};

const GameModeData* LoadModeByKey(const std::string& key) {
    static const std::map<std::string, const char*> kPaths = {
        {"Campaign", "Assets/Data/GameModes/Mode_Campaign.asset"},
        {"Roulette", "Assets/Data/GameModes/Mode_Summon.asset"},
        {"Arena", "Assets/Data/GameModes/Mode_PvP.asset"},
        {"Dungeons", "Assets/Data/GameModes/Mode_Dungeons.asset"},
        {"Raid", "Assets/Data/GameModes/Mode_Raids.asset"},
    };
    // An unknown key has no path and yields null, which OnCreate takes as a mode to leave out.
    const auto* path = Lookup(kPaths, key);
    return path ? BuildSafeLoader::Load<GameModeData>(*path) : nullptr;
}

class GameModesController : public Component {
public:
    Widget cardContainer;
    // These take the place of the standard definition of the same name.
    std::vector<const GameModeData*> modes;
    QV_RECORD(cardContainer, modes)

private:
    void OnCreate() override {
        TopBar::Wire(Widget(this)["TopBar"], "Game Modes", this, SceneLoader::GoToMainMenu);
        for (const std::string key : DesiredOrder) {
            // A mode found neither in the list nor by path adds nothing to the row, so the later
            // cards follow on without a gap.
            if (const GameModeData* mode = FindMode(key))
                cardContainer.Add("ModeCard_" + key).With<GameModeCard>().Setup(*mode);
        }
    }

    const GameModeData* FindMode(const std::string& key) const {
        // The scene's own entry wins over the built-in path, and the first match is taken. Each
        // entry tested has its modeName read, so the list must hold no null.
        const auto* own = FindIf(
            modes, [&](const GameModeData* mode) { return GameModeCard::NormalizeModeName(mode->modeName) == key; });
        return own ? *own : LoadModeByKey(key);
    }
};

}  // namespace

QV_COMPONENT(GameModesController);

}  // namespace qv::legacy
