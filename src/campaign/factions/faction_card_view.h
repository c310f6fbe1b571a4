// One faction's banner on the selection screen (the template "FactionCard").
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv {

struct FactionSpec;

class FactionCardView : public Component {
public:
    static constexpr float SelectedCardScale = 1.025f;

    Ref<Button> button;
    Widget border;
    Widget hero;
    Widget veil;
    Widget glow;
    Widget selectedBadge;
    Ref<Text> progress;
    QV_RECORD(button, border, hero, veil, glow, selectedBadge, progress)

    void Setup(const FactionSpec& faction);
    void Show(bool selected, std::string_view progressText);

private:
    Color _theme;
};

}  // namespace qv
