// The daily gem pass: a bought run of daily gem portions.
#pragma once

namespace qv {

struct PlayerProfile;

namespace GemPassScreen {

// Offline, pays the day's portion of a running gem pass, once per UTC date.
void MockDailyTick(PlayerProfile& profile);

}  // namespace GemPassScreen
}  // namespace qv
