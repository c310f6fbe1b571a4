// What the direct guild backend asks of a backend service's client: groups with roles and applications, one shared
// group of data, player statistics with their board, per-player data, account names and one cloud function. Each
// operation takes its request and two callbacks, exactly one of which the client calls, on the main thread.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace qv::legacy {

struct PlayFabError {
    std::string error;         // the name of the service's error code
    std::string errorMessage;  // may be empty
    std::string report;        // the full text, for logs
};

// The first callback that the client calls decides; a later one is ignored.
template <class Request, class Response>
using PlayFabApi = std::function<void(const Request&, std::function<void(Response)> onSuccess,
                                      std::function<void(const PlayFabError&)> onError)>;

struct NoAnswer {};

struct EntityKey {
    std::string id;
    std::string type;
};

// A guild's group: its id is the guild's.
inline EntityKey GroupKey(const std::string& guildId) { return {guildId, "group"}; }

struct AuthenticationContext {
    std::string playFabId;  // the signed-in player's service id
    std::string entityId;
    std::string entityType;
};

// A group member as the service lists it: its own key and the keys of its ancestors by kind
// ("master_player_account", "title_player_account", ...).
struct GroupEntity {
    EntityKey key;
    std::map<std::string, EntityKey> lineage;
};

struct GroupRole {
    std::string roleId;
    std::string roleName;
    std::optional<std::vector<std::optional<GroupEntity>>> members;
};

struct GroupApplication {
    std::optional<GroupEntity> entity;
};

struct GroupInfo {
    std::string groupId;
    std::optional<std::string> groupName;
};

struct LeaderboardEntry {
    std::string playFabId;
    int statValue = 0;
};

struct SharedGroupRequest {
    std::string sharedGroupId;
};
struct SharedGroupUpdate {
    std::string sharedGroupId;
    std::map<std::string, std::string> data;  // written with public permission
    std::vector<std::string> keysToRemove;
};
struct LeaderboardRequest {
    std::string statisticName;
    int startPosition = 0;
    int maxResultsCount = 100;
};
struct StatisticUpdate {
    std::string statisticName;
    int value = 0;
};
struct UserDataRequest {
    std::string playFabId;
    std::vector<std::string> keys;
};
struct UserDataUpdate {
    std::map<std::string, std::string> data;  // written with public permission
    std::vector<std::string> keysToRemove;
};
struct ApplicationAcceptance {
    EntityKey group;
    std::optional<EntityKey> entity;
};
struct MemberRemoval {
    EntityKey group;
    std::vector<EntityKey> members;
};
struct CloudScriptCall {
    std::string functionName;
    std::map<std::string, std::string> parameter;
    bool generatePlayStreamEvent = false;
};
struct CloudScriptError {
    std::string error;
    std::string message;
};
struct CloudScriptResult {
    Json functionResult;  // absent when the function gave nothing
    std::optional<CloudScriptError> error;
};

struct PlayFabGroupClient {
    // Nothing while nobody is signed in.
    std::function<std::optional<AuthenticationContext>()> authenticationContext;
    PlayFabApi<NoAnswer, NoAnswer> getEntityToken;

    PlayFabApi<SharedGroupRequest, std::optional<std::map<std::string, std::string>>> getSharedGroupData;
    PlayFabApi<SharedGroupRequest, NoAnswer> createSharedGroup;
    PlayFabApi<SharedGroupUpdate, NoAnswer> updateSharedGroupData;

    PlayFabApi<LeaderboardRequest, std::optional<std::vector<std::optional<LeaderboardEntry>>>> getLeaderboard;
    PlayFabApi<StatisticUpdate, NoAnswer> updatePlayerStatistics;
    PlayFabApi<UserDataRequest, std::optional<std::map<std::string, std::string>>> getUserData;
    PlayFabApi<UserDataUpdate, NoAnswer> updateUserData;
    // The account's display name in this title, or nothing.
    PlayFabApi<std::string, std::optional<std::string>> getAccountDisplayName;

    PlayFabApi<std::string, GroupInfo> createGroup;  // by name
    PlayFabApi<EntityKey, GroupInfo> getGroup;
    PlayFabApi<EntityKey, std::optional<std::vector<std::optional<EntityKey>>>> listMembership;
    PlayFabApi<EntityKey, std::optional<std::vector<std::optional<GroupRole>>>> listGroupMembers;
    PlayFabApi<EntityKey, std::optional<std::vector<GroupApplication>>> listGroupApplications;
    PlayFabApi<ApplicationAcceptance, NoAnswer> acceptGroupApplication;
    PlayFabApi<EntityKey, NoAnswer> applyToGroup;  // as the signed-in player
    PlayFabApi<MemberRemoval, NoAnswer> removeMembers;
    PlayFabApi<CloudScriptCall, CloudScriptResult> executeCloudScript;
};

}  // namespace qv::legacy
