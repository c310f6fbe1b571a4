/*
 * Opens the game's outside links, taken from settings that are loaded as a data asset. The links
 * pass through OpenInBrowser, which ignores an empty one, so an address left unset makes its
 * action do nothing.
 */
#include "app/app_urls.h"

#include "app/game_services.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/device.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

std::string FeedbackBody() {
    std::string body = LocalizationManager::Get("feedback.email_intro") + "\n\n\n---\n";
    const auto addLine = [&body](const char* labelKey, const std::string& value) {
        // A blank value drops its whole line, so the mail shows no label without a value.
        if (!IsBlank(value)) body += fmt::format("{}: {}\n", LocalizationManager::Get(labelKey), value);
    };
    addLine("feedback.email_app_version", Device::AppVersion());
    addLine("feedback.email_platform", ToString(Device::Facts().platform));
    if (const auto player = GameServices::Player()) {
        addLine("feedback.email_player_id", player->playerId);
        addLine("feedback.email_display_name", player->displayName);
    }
    return body;
}

}  // namespace

const AppUrls& AppUrls::Get() {
    // Static because Get returns a reference, which must outlive the call when no settings are
    // loaded.
    static const AppUrls unset;
    const AppUrls* urls = DataAssets::Load<AppUrls>(kSettingsKey);
    return urls ? *urls : unset;
}

void AppUrls::OpenInBrowser(const std::string& link) {
    if (!link.empty()) Links::Open(link);
}

void AppUrls::OpenDiscord() { OpenInBrowser(Get().DISCORD); }

void AppUrls::OpenFeedback() {
    if (Get().SUPPORT_EMAIL.empty()) return;
    // The texts are escaped because a raw & would start another field and a raw line break has no
    // place in a link.
    OpenInBrowser(fmt::format("mailto:{}?subject={}&body={}", Get().SUPPORT_EMAIL,
                              EscapeUrlComponent(LocalizationManager::Get("feedback.email_subject")),
                              EscapeUrlComponent(FeedbackBody())));
}

}  // namespace qv
