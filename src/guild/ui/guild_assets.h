// The art of the guild screens, as catalogue keys ("UI/GuildAssets" in the data). Other screens borrow the crown and
// the shield. A key left empty draws nothing, and the screens fall back as each of them says.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

struct GuildAssets {
    std::vector<std::string> flags = std::vector<std::string>(6);
    std::string backgroundArt;
    bool usePaintedGuildUI = false;
    std::string guildEmblem;
    std::string levelBadge;
    std::string expBarFill;
    std::string progressFillBlue;
    std::string cardBg;
    std::string cardFocus;
    std::string panelBg;
    std::string statBg;
    std::string btnGreen;
    std::string btnGold;
    std::string trophy;
    std::string homeIcon;
    std::string flagSmall;
    std::string iconSearch;
    std::string iconRewardChest;
    std::string topBarPrefab;
    std::string fontHead;
    std::string fontBody;
    std::string fontTitle;
    std::string iconSettings;
    std::string iconCrown = "icon/crown";
    std::string iconShield = "icon/shield";
    std::string iconSwords;
    std::string iconDonate;
    std::string iconShop;
    std::string iconChat;
    std::string iconInfo;
    std::string iconMore;
    std::string iconChevron;
    std::string iconAvatar;
    std::string framePanelBorder;
    std::string barFrame;
    std::string announcementFrame;
    std::string inviteButtonFrame;
    std::string btnRed;
    std::string btnBlue;
    std::string btnPurple;
    std::string btnDark;
    std::string gaugeTrack;
    std::vector<std::string> rfGuildBadges = std::vector<std::string>(3);
    QV_RECORD(flags, backgroundArt, usePaintedGuildUI, guildEmblem, levelBadge, expBarFill, progressFillBlue, cardBg,
              cardFocus, panelBg, statBg, btnGreen, btnGold, trophy, homeIcon, flagSmall, iconSearch, iconRewardChest,
              topBarPrefab, fontHead, fontBody, fontTitle, iconSettings, iconCrown, iconShield, iconSwords, iconDonate,
              iconShop, iconChat, iconInfo, iconMore, iconChevron, iconAvatar, framePanelBorder, barFrame,
              announcementFrame, inviteButtonFrame, btnRed, btnBlue, btnPurple, btnDark, gaugeTrack, rfGuildBadges)

    static constexpr const char* kDataKey = "UI/GuildAssets";
    // The record, or null when the data has none: the screens are then drawn from their palette alone.
    static const GuildAssets* Find();
    static const GuildAssets& Load();
};

}  // namespace qv
