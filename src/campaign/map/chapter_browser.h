// The stage map's two arrows, which step between story chapters or between a faction's two areas.
#pragma once

#include <optional>

#include "engine/ui/widget.h"

namespace qv {

struct ChapterData;

class ChapterBrowser : public Component {
public:
    static constexpr const char* HubLastCampaignChapterPrefsKey = "QV_GameModesPro_LastCampaignChapterNumber";

    Widget prevButton;
    Widget nextButton;
    Ref<Text> label;
    QV_RECORD(prevButton, nextButton, label)

    // Another chapter has been selected.
    Event<> Navigated;

    // The chapter one step (-1 or +1) away, whether or not it is open. There is no wrap-around.
    static std::optional<int> Neighbour(const ChapterData* chapter, int direction);
    // Hides the arrows on a chapter that has no neighbours.
    void Refresh();
    void NavigateChapter(int direction);
    // Ends the guide's pointer at the next arrow, if it is up.
    static void DismissAdvancePointer();

private:
    void OnCreate() override;
};

}  // namespace qv
