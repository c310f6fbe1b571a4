// An in-memory backend service for the direct guild backend: groups with roles and applications, the shared group,
// the statistics board, players' data and names, and the auto-accept function. It answers at once; `failing` names
// the operations that answer with a service error instead, and `calls` counts every operation asked.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "guild/service/legacy/play_fab_group_client.h"

namespace qv::test {

// The state is public, so a test sets it up and reads it directly, while the code under test
// reaches it through Client(). The client's functions hold a pointer to this object, which
// therefore has to outlive the client and stay where it is.
class FakePlayFabGroups {
public:
    // The lists hold plain player ids, not entity ids. Entity() makes the longer form when members
    // or applicants are handed out.
    struct Group {
        std::string name;
        std::vector<std::string> admins;
        std::vector<std::string> members;
        std::vector<std::string> applicants;
    };

    std::string signedIn;  // the player whose client this is; empty when nobody is signed in
    // Keyed by group id, such as "group-1", and not by the group's name.
    std::map<std::string, Group> groups;
    std::map<std::string, std::string> sharedGroup;
    // When false, reading the shared group answers with nothing and updating it fails as not
    // found, until createSharedGroup sets this back.
    bool sharedGroupExists = true;
    // Values by player id. There is one board, and the handlers look at no statistic name.
    std::map<std::string, int> statistics;
    std::map<std::string, std::map<std::string, std::string>> userData;
    std::map<std::string, std::string> displayNames;
    // Uses the operation names as the client spells them, for example "getGroup". It is looked up
    // at each call, so a test can break and mend an operation while a client is in use.
    std::set<std::string> failing;
    // Refused operations are counted too, whether they fail by request or because something is
    // missing.
    std::map<std::string, int> calls;
    int nextGroup = 1;

    // Makes a new client on each call, and clients made from the same object share its state.
    std::shared_ptr<legacy::PlayFabGroupClient> Client();

private:
    // Answers through `ok`, or fails when the operation is among `failing`.
    template <class Response, class Answer>
    void Run(const std::string& operation, std::function<void(Response)> ok,
             std::function<void(const legacy::PlayFabError&)> fail, Answer answer) {
        ++calls[operation];
        // Checked before the answer is worked out, so an operation told to fail changes no state.
        if (failing.contains(operation)) {
            fail({.error = "ServiceUnavailable", .errorMessage = operation + " is down", .report = operation});
            return;
        }
        // The answer is complete, with its changes made, before `ok` runs. The callback may
        // therefore start the next operation straight away and will find the new state.
        ok(answer());
    }
    // For operations whose target does not exist. It does not look at `failing`, so a missing
    // group gives NotFound even when the operation is also told to fail.
    void Missing(const std::string& operation, const std::function<void(const legacy::PlayFabError&)>& fail) {
        ++calls[operation];
        fail({.error = "NotFound", .errorMessage = operation + " found nothing", .report = operation});
    }
    static legacy::GroupEntity Entity(const std::string& playerId);
};

// A player "p1" becomes the entity "entity-p1", with the plain id kept in the lineage. The same
// prefix is used for the signed-in player below and cut off again when an application is accepted.
inline legacy::GroupEntity FakePlayFabGroups::Entity(const std::string& playerId) {
    return {.key = {"entity-" + playerId, "title_player_account"},
            .lineage = {{"master_player_account", {playerId, "master_player_account"}}}};
}

inline std::shared_ptr<legacy::PlayFabGroupClient> FakePlayFabGroups::Client() {
    using namespace legacy;
    auto client = std::make_shared<PlayFabGroupClient>();
    // Reads the signed-in player at each call, so changing the field makes an existing client act
    // for someone else.
    client->authenticationContext = [this]() -> std::optional<AuthenticationContext> {
        if (signedIn.empty()) return std::nullopt;
        return AuthenticationContext{signedIn, "entity-" + signedIn, "title_player_account"};
    };
    client->getEntityToken = [this](const NoAnswer&, auto ok, auto fail) {
        Run<NoAnswer>("getEntityToken", ok, fail, [] { return NoAnswer{}; });
    };
    client->getSharedGroupData = [this](const SharedGroupRequest&, auto ok, auto fail) {
        Run<std::optional<std::map<std::string, std::string>>>("getSharedGroupData", ok, fail, [this] {
            return sharedGroupExists ? std::optional(sharedGroup) : std::nullopt;
        });
    };
    client->createSharedGroup = [this](const SharedGroupRequest&, auto ok, auto fail) {
        Run<NoAnswer>("createSharedGroup", ok, fail, [this] {
            // Leaves the stored data alone, so creating a group that already exists succeeds and
            // loses nothing.
            sharedGroupExists = true;
            return NoAnswer{};
        });
    };
    client->updateSharedGroupData = [this](const SharedGroupUpdate& update, auto ok, auto fail) {
        if (!sharedGroupExists) return Missing("updateSharedGroupData", fail);
        Run<NoAnswer>("updateSharedGroupData", ok, fail, [this, update] {
            for (const auto& [key, value] : update.data) sharedGroup[key] = value;
            // Removal comes after writing, so a key that is in both lists ends up gone.
            for (const std::string& key : update.keysToRemove) sharedGroup.erase(key);
            return NoAnswer{};
        });
    };
    client->getLeaderboard = [this](const LeaderboardRequest& request, auto ok, auto fail) {
        Run<std::optional<std::vector<std::optional<LeaderboardEntry>>>>("getLeaderboard", ok, fail, [this, request] {
            std::vector<std::optional<LeaderboardEntry>> page;
            // Counts from 0 over the whole board, including the entries that are skipped. A start
            // of 2 with at most 2 results gives positions 2 and 3. The order is that of the player
            // ids, as the map keeps it, not that of the values.
            int position = 0;
            for (const auto& [id, value] : statistics) {
                if (position++ >= request.startPosition && static_cast<int>(page.size()) < request.maxResultsCount)
                    page.push_back(LeaderboardEntry{id, value});
            }
            return std::optional(page);
        });
    };
    client->updatePlayerStatistics = [this](const StatisticUpdate& update, auto ok, auto fail) {
        Run<NoAnswer>("updatePlayerStatistics", ok, fail, [this, update] {
            statistics[signedIn] = update.value;
            return NoAnswer{};
        });
    };
    // A player without data gets an empty map instead of no answer, because the lookup adds an
    // empty entry for an unknown id.
    client->getUserData = [this](const UserDataRequest& request, auto ok, auto fail) {
        Run<std::optional<std::map<std::string, std::string>>>(
            "getUserData", ok, fail, [this, request] { return std::optional(userData[request.playFabId]); });
    };
    client->updateUserData = [this](const UserDataUpdate& update, auto ok, auto fail) {
        Run<NoAnswer>("updateUserData", ok, fail, [this, update] {
            for (const auto& [key, value] : update.data) userData[signedIn][key] = value;
            for (const std::string& key : update.keysToRemove) userData[signedIn].erase(key);
            return NoAnswer{};
        });
    };
    client->getAccountDisplayName = [this](const std::string& playerId, auto ok, auto fail) {
        Run<std::optional<std::string>>("getAccountDisplayName", ok, fail, [this, playerId] {
            const auto found = displayNames.find(playerId);
            // An unknown player is a successful answer without a name, not an error.
            return found == displayNames.end() ? std::nullopt : std::optional(found->second);
        });
    };
    client->createGroup = [this](const std::string& name, auto ok, auto fail) {
        Run<GroupInfo>("createGroup", ok, fail, [this, name] {
            // The counter goes up with each group made, so ids do not repeat even when two groups
            // have the same name.
            const std::string id = "group-" + std::to_string(nextGroup++);
            // The player who creates the group becomes its admin and is not listed among the
            // members as well.
            groups[id] = {.name = name, .admins = {signedIn}};
            return GroupInfo{id, name};
        });
    };
    client->getGroup = [this](const EntityKey& key, auto ok, auto fail) {
        // Has to come before the lookup by index, which would otherwise create an empty group
        // under the unknown id.
        if (!groups.contains(key.id)) return Missing("getGroup", fail);
        Run<GroupInfo>("getGroup", ok, fail, [this, key] { return GroupInfo{key.id, groups[key.id].name}; });
    };
    // The key passed in is ignored, and the groups listed are those of the signed-in player.
    client->listMembership = [this](const EntityKey&, auto ok, auto fail) {
        Run<std::optional<std::vector<std::optional<EntityKey>>>>("listMembership", ok, fail, [this] {
            std::vector<std::optional<EntityKey>> keys;
            for (const auto& [id, group] : groups) {
                const auto in = [&](const std::vector<std::string>& list) {
                    return std::ranges::find(list, signedIn) != list.end();
                };
                // Having applied does not count, so a group appears here after the application has
                // been accepted.
                if (in(group.admins) || in(group.members)) keys.push_back(EntityKey{id, "group"});
            }
            return std::optional(keys);
        });
    };
    client->listGroupMembers = [this](const EntityKey& key, auto ok, auto fail) {
        Run<std::optional<std::vector<std::optional<GroupRole>>>>("listGroupMembers", ok, fail, [this, key] {
            // An unknown id adds an empty group at this point, unlike getGroup, which answers
            // NotFound.
            const Group& group = groups[key.id];
            // The role's id serves as its name too. Both roles are returned even when one has no
            // players.
            const auto role = [](std::string id, const std::vector<std::string>& players) {
                std::vector<std::optional<GroupEntity>> members;
                for (const std::string& player : players) members.push_back(Entity(player));
                return std::optional(GroupRole{id, id, members});
            };
            return std::optional(std::vector{role("admins", group.admins), role("members", group.members)});
        });
    };
    client->listGroupApplications = [this](const EntityKey& key, auto ok, auto fail) {
        Run<std::optional<std::vector<GroupApplication>>>("listGroupApplications", ok, fail, [this, key] {
            std::vector<GroupApplication> applications;
            for (const std::string& player : groups[key.id].applicants) applications.push_back({Entity(player)});
            return std::optional(applications);
        });
    };
    client->acceptGroupApplication = [this](const ApplicationAcceptance& acceptance, auto ok, auto fail) {
        Run<NoAnswer>("acceptGroupApplication", ok, fail, [this, acceptance] {
            Group& group = groups[acceptance.group.id];
            // Cuts off the seven characters of "entity-", so "entity-p1" gives "p1", the form that
            // the lists hold.
            const std::string player = acceptance.entity ? acceptance.entity->id.substr(7) : "";
            std::erase(group.applicants, player);
            group.members.push_back(player);
            return NoAnswer{};
        });
    };
    client->applyToGroup = [this](const EntityKey& key, auto ok, auto fail) {
        Run<NoAnswer>("applyToGroup", ok, fail, [this, key] {
            // Does not look for an earlier application, so applying twice lists the player twice.
            // Accepting erases both entries.
            groups[key.id].applicants.push_back(signedIn);
            return NoAnswer{};
        });
    };
    client->removeMembers = [this](const MemberRemoval& removal, auto ok, auto fail) {
        Run<NoAnswer>("removeMembers", ok, fail, [this, removal] {
            Group& group = groups[removal.group.id];
            // Takes the signed-in player out of both lists, so this works as leaving, for an admin
            // as well as for a member.
            std::erase(group.members, signedIn);
            std::erase(group.admins, signedIn);
            return NoAnswer{};
        });
    };
    // Plays the auto-accept function, whatever function name the call gives: the signed-in player
    // becomes a member at once, a waiting application is dropped, and the result reports the
    // action as accepted.
    client->executeCloudScript = [this](const CloudScriptCall& call, auto ok, auto fail) {
        Run<CloudScriptResult>("executeCloudScript", ok, fail, [this, call] {
            Group& group = groups[call.parameter.at("guildId")];
            std::erase(group.applicants, signedIn);
            group.members.push_back(signedIn);
            return CloudScriptResult{.functionResult = Json::Object({{"action", "accepted"}})};
        });
    };
    return client;
}

}  // namespace qv::test
