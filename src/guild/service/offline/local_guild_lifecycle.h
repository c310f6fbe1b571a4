// With no server to age the offline guilds, the inactivity rules run on the device's clock whenever the pool is read.
#pragma once

namespace qv {

struct GuildRecord;
struct LocalGuildPool;
struct PlayerProfile;

namespace LocalGuildLifecycle {

// Whether the read counts as the player being present in their own guild.
enum class Touch { No, Yes };

// Closes abandoned guilds, passes leadership on, removes idle members, and saves whatever this changed.
void MaintainLocalLifecycle(LocalGuildPool& pool, PlayerProfile* profile, Touch touch);
// Recomputes the deadlines and the successor that the screens show.
void RefreshLifecyclePresentation(GuildRecord& guild);

}  // namespace LocalGuildLifecycle
}  // namespace qv
