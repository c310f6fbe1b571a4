// The install-attribution service. Desktops have none: there is no instance, and nobody is asked for consent to it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qv {

enum class AppStoreType { unspecified, googleplay, amazon, other };

// One started instance of the service. Any operation may throw.
class AttributionProvider {
public:
    using Info = std::map<std::string, std::string>;
    using OnInfo = std::function<void(const Info&)>;

    virtual ~AttributionProvider() = default;

    virtual void SetCacheEventSetting(bool holdWhileOffline) = 0;
    virtual void OptIn() = 0;
    virtual void OptOut() = 0;
    virtual void SetGoogleDMAParameters(bool adPersonalization, bool adUserData) = 0;
    virtual void OptOutGoogleDMA() = 0;
    virtual void SetAppStoreType(AppStoreType store) = 0;
    // Events sent before this are ignored.
    virtual void Connect() = 0;
    virtual void SendEvent(const std::string& name) = 0;
    virtual void SendEvent(const std::string& name, const std::string& value) = 0;
    // Answers later, at most once, on the game's thread.
    virtual void GetAttributionInfo(OnInfo onInfo) = 0;
    virtual std::string GetAnalyticsInstallationId() = 0;
    virtual void ResetUserProfile() = 0;
};

class Attribution {
public:
    using Factory = std::function<std::shared_ptr<AttributionProvider>(const std::string& sdkKey)>;

    // A platform that has the service installs it before the game starts.
    static void Install(Factory factory);
    static bool IsSupported();
    // Starts the service; null where there is none.
    static std::shared_ptr<AttributionProvider> GetInstance(const std::string& sdkKey);
};

}  // namespace qv
