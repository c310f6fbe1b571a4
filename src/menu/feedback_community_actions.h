// The actions behind the feedback and community buttons. Each is recorded before its link opens.
#pragma once

#include <string>

namespace qv::FeedbackCommunityActions {

void OpenFeedback(const std::string& surface, const std::string& trigger = {});
void OpenDiscord(const std::string& surface, const std::string& trigger = {});
void TrackAction(const std::string& action, const std::string& surface, const std::string& trigger = {});

}  // namespace qv::FeedbackCommunityActions
