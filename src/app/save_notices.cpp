#include "app/save_notices.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/offline/local_mock_backend.h"
#include "base/time.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "ui/common/toast.h"

namespace qv::SaveNotices {
namespace {

constexpr float kNoticeSeconds = 8;
constexpr double kRepeatAfterSeconds = 30;

void ReportFailedSave() {
    static std::optional<double> lastShownAt;
    const double now = Time::RealtimePrecise();
    if (Application::IsShuttingDown() || (lastShownAt && now - *lastShownAt < kRepeatAfterSeconds)) return;
    lastShownAt = now;
    Toast::Show("Your progress could not be saved. Check that the disk has free space.", kNoticeSeconds);
}

void ReportUnreadableSave(const Scene& scene) {
    static bool storeReported = false;
    if (SceneLoader::IsBootScene(scene.name)) return;
    const auto offline = std::dynamic_pointer_cast<LocalMockBackend>(GameServices::ActiveBackend());
    const ProfileRecovery recovery = offline ? offline->TakeProfileRecovery() : ProfileRecovery::None;
    const bool storeSetAside = !std::exchange(storeReported, true) && !Prefs::SetAsideFile().empty();
    if (recovery == ProfileRecovery::RestoredLastGoodCopy) {
        Toast::Show("Your latest save could not be read, so the last good copy was restored.", kNoticeSeconds);
    } else if (recovery == ProfileRecovery::StartedAnew || storeSetAside) {
        Toast::Show("Your save could not be read. It was set aside and a new game was started.", kNoticeSeconds);
    }
}

}  // namespace

void Install() {
    Prefs::SaveFailed().Subscribe(kForever, ReportFailedSave);
    Scenes::Loaded().Subscribe(kForever, ReportUnreadableSave);
}

}  // namespace qv::SaveNotices
