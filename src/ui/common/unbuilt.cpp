#include "ui/common/hero_unlock_announcement.h"

namespace qv {

void HeroUnlockAnnouncement::Queue(std::string_view) {}

}  // namespace qv
