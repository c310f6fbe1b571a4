// One tall card of the older game-modes deck. It builds its own look.
#pragma once

#include "engine/ui/ui.h"

namespace qv {

struct GameModeData;

namespace legacy {

class GameModeCard : public Component {
public:
    static constexpr Vec2 kSize{336, 575};

    // "Summon" is shown as "Roulette", and so on. The result is also the mode's key.
    static std::string NormalizeModeName(const std::string& modeName);

    void Setup(const GameModeData& data);

private:
    void BuildArt(Color tint) const;
    void BuildFooter(const std::string& displayName, Color tint, const char* emblem) const;
    std::string GetSubtitle() const;
    void OnClick();

    const GameModeData* _data = nullptr;
};

}  // namespace legacy
}  // namespace qv
