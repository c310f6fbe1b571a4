/*
 * Opens a guild scene from a button, either the configured one or one chosen by membership.
 * LoadScene raises the in-flight flag and shows the feedback, RouteAsync looks up the guild if
 * asked to, and both paths end in LoadConfiguredScene. A load that throws lowers the flag and
 * restores the button, so the user can tap again.
 */
#include "guild/ui/guild_scene_opener.h"

#include "app/scene_loader.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/node.h"
#include "engine/scene_file/component_type.h"
#include "guild/service/guild_manager.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(GuildSceneOpener);

void GuildSceneOpener::OnCreate() {
    _sourceButton = GetNode().GetComponent<Button>();
    _sourceButtonText = GetNode().GetComponentInChildren<Text>(Inactive::Include);
    if (_sourceButtonText) _idleButtonLabel = _sourceButtonText->GetText();
}

void GuildSceneOpener::SetRoutingFeedback(bool routing) {
    if (_sourceButton) _sourceButton->SetInteractable(!routing);
    if (_sourceButtonText) {
        _sourceButtonText->SetText(routing ? "OPENING..." : _idleButtonLabel);
    } else if (routing) {
        // Without a label to change, the toast is the sign that the tap was taken.
        Toast::Show("Opening Guild...", 1.5f);
    }
}

void GuildSceneOpener::LoadScene() {
    if (_routingInFlight) {
        Toast::Show("Opening Guild...", 1.5f);
        return;
    }
    _routingInFlight = true;
    SetRoutingFeedback(true);
    if (!routeByMembership) return LoadConfiguredScene(sceneName);
    RouteAsync();
}

Task<> GuildSceneOpener::RouteAsync() {
    std::string target = OrElse(guildBrowserScene, "Guild");
    GuildPtr guild;
    try {
        guild = co_await GuildManager::GetCurrentGuildAsync();
    } catch (const std::exception& error) {
        // A failed lookup leaves guild null, so the player is sent to the browser scene as if
        // without a guild.
        Log::Warning("[GuildSceneOpener] Could not resolve guild membership: {}", error.what());
    }
    // The opener may be destroyed during the lookup; it must not load a scene after that.
    if (!IsAlive()) co_return;
    if (guild) target = OrElse(guildHomeScene, OrElse(sceneName, "QV_GuildHome_Pro"));
    LoadConfiguredScene(target);
}

void GuildSceneOpener::LoadConfiguredScene(const std::string& targetScene) {
    try {
        SceneLoader::Load(OrElse(targetScene, "Guild"));
    } catch (const std::exception& error) {
        _routingInFlight = false;
        SetRoutingFeedback(false);
        Log::Warning("[GuildSceneOpener] Could not open the Guild scene: {}", error.what());
        Toast::Show("Could not open Guild. Tap again to retry.", 3);
    }
}

bool GuildSceneOpener::IsGuildScene(const std::string& targetScene) {
    return EqualsIgnoreCase(targetScene, "Guild") || EqualsIgnoreCase(targetScene, "QV_GuildHome_Pro");
}

}  // namespace qv
