/*
 * With just the support address set, opening Discord records no link, so the one link recorded is
 * the feedback mail, its spaces escaped as %20.
 */
#include <gtest/gtest.h>

#include "app/app_urls.h"
#include "base/data_assets.h"
#include "platform/device.h"

namespace qv {
namespace {

TEST(AppUrls, AnUnsetLinkOpensNothingAndFeedbackIsEscaped) {
    DataAssets::Provide(AppUrls::kSettingsKey, AppUrls{.SUPPORT_EMAIL = "help@example.org"});
    AppUrls::OpenDiscord();
    AppUrls::OpenFeedback();
    ASSERT_EQ(Links::Recorded().size(), 1u);
    EXPECT_TRUE(Links::Recorded()[0].starts_with("mailto:help@example.org?subject=Quorvane%20feedback&body=Tell%20us"));
}

}  // namespace
}  // namespace qv
