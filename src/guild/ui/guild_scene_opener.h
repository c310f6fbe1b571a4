// On a guild entry button: opens the guild home for a member of a guild and the guild browser for everyone else,
// showing that it is working while it asks.
#pragma once

#include <string>

#include "base/record.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace qv {

class GuildSceneOpener : public Component {
public:
    std::string sceneName = "Guild";
    std::string guildBrowserScene = "Guild";
    std::string guildHomeScene = "QV_GuildHome_Pro";
    bool routeByMembership = true;
    QV_RECORD(sceneName, guildBrowserScene, guildHomeScene, routeByMembership)
    QV_ACTIONS(LoadScene)

    void LoadScene();
    void SetRoutingFeedback(bool routing);
    void LoadConfiguredScene(const std::string& targetScene);
    static bool IsGuildScene(const std::string& targetScene);

private:
    void OnCreate() override;
    Task<> RouteAsync();

    bool _routingInFlight = false;
    Ref<Button> _sourceButton;
    Ref<Text> _sourceButtonText;
    std::string _idleButtonLabel;
};

}  // namespace qv
