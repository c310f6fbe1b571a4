// The game's remote configuration: version policy, store links, announcement and switches.
#pragma once

#include "base/date_time.h"
#include "base/record.h"

#include <map>
#include <string>
#include <vector>

namespace qv {

struct EventConfig {
    std::string eventId;
    std::string eventName;
    DateTime startUtc;
    DateTime endUtc;
    std::string bannerImageUrl;

    QV_RECORD(eventId, eventName, startUtc, endUtc, bannerImageUrl)
};

struct TitleConfig {
    std::string gameVersion;
    // Versions are kept as text. Compare them part by part as numbers, because in plain text order
    // "1.10.0" comes before "1.9.0".
    std::string minRequiredVersion;
    std::string latestVersion;
    std::string androidMinRequiredVersion;
    std::string androidLatestVersion;
    std::string iosMinRequiredVersion;
    std::string iosLatestVersion;
    std::string androidStoreUrl;
    std::string iosStoreUrl;
    std::string updateMessage;
    std::string announcement;
    // Values are text, so numbers have to be parsed by the reader. Look keys up with find or at,
    // since operator[] would insert an empty value for a missing key.
    std::map<std::string, std::string> balanceValues;
    std::vector<EventConfig> activeEvents;

    QV_RECORD(gameVersion, minRequiredVersion, latestVersion, androidMinRequiredVersion, androidLatestVersion,
              iosMinRequiredVersion, iosLatestVersion, androidStoreUrl, iosStoreUrl, updateMessage, announcement,
              balanceValues, activeEvents)
};

}  // namespace qv
