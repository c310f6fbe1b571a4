// The game's outside links. They belong to the deployment: assets/data/Settings/AppUrls.json sets them, and one that
// is not set opens nothing, so the screens leave out its button or link line.
#pragma once

#include <string>

#include "base/record.h"

namespace qv {

struct AppUrls {
    std::string PRIVACY_POLICY;
    std::string TERMS_OF_SERVICE;
    std::string SUPPORT;
    std::string SUPPORT_EMAIL;
    std::string DISCORD;
    std::string APP_STORE_PRODUCT;
    std::string OTHER_GAMES;
    std::string SOCIAL_LIKE;
    std::string GOOGLE_PLAY_PAGE;
    std::string APPLE_APP_STORE_PAGE;

    static constexpr const char* kSettingsKey = "Settings/AppUrls";
    static const AppUrls& Get();
    const std::string& APP_STORE_REVIEW() const { return APP_STORE_PRODUCT; }

    static void OpenInBrowser(const std::string& link);
    static void OpenDiscord();
    // A prepared mail with the version, platform and player.
    static void OpenFeedback();

    QV_RECORD(PRIVACY_POLICY, TERMS_OF_SERVICE, SUPPORT, SUPPORT_EMAIL, DISCORD, APP_STORE_PRODUCT, OTHER_GAMES,
              SOCIAL_LIKE, GOOGLE_PLAY_PAGE, APPLE_APP_STORE_PAGE)
};

}  // namespace qv
