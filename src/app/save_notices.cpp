/*
 * Shows toasts about saved data, driven by two subscriptions that last for the whole run. Failed
 * saves are reported as they happen but at a limited rate, while a recovery notice is held until a
 * scene other than boot has loaded.
 */
#include "app/save_notices.h"

#include "app/scene_loader.h"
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
    // Only a notice that was shown moves the time on. After one at 100 s, a failure at 120 s is
    // silent and one at 130 s shows again, so steady failures cannot silence the notice for good.
    if (Application::IsShuttingDown() || (lastShownAt && now - *lastShownAt < kRepeatAfterSeconds)) return;
    lastShownAt = now;
    Toast::Show("Your progress could not be saved. Check that the disk has free space.", kNoticeSeconds);
}

// The notice waits in the store until a launch has shown it.
void ReportRecoveredSave(const Scene& scene) {
    if (SceneLoader::IsBootScene(scene.name)) return;
    const std::string notice = Prefs::RecoveryNotice();
    if (notice.empty()) return;
    Toast::Show(notice, kNoticeSeconds);
    Prefs::RecoveryNoticeShown();
}

}  // namespace

void Install() {
    Prefs::SaveFailed().Subscribe(kForever, ReportFailedSave);
    Scenes::Loaded().Subscribe(kForever, ReportRecoveredSave);
}

}  // namespace qv::SaveNotices
