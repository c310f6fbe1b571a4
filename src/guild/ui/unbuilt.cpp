#include "guild/ui/chat_controller.h"
#include "guild/ui/guild_assets.h"

namespace qv {

const GuildAssets& GuildAssets::Load() {
    static const GuildAssets assets{"icon/crown", "icon/shield"};
    return assets;
}

bool ChatController::IsOpen() { return false; }
void ChatController::Close() {}

}  // namespace qv
