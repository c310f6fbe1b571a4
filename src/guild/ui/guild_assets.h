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
    // The relic-forge set: a look of its own, in use when switched on and its four frames are there.
    bool useZeduvUdeziUI = false;
    std::string rfBgInGuild, rfBgBrowse, rfHeaderFrame, rfSummaryStripFrame, rfPanelFrame, rfAnnouncementFrame,
        rfStatChipFrame, rfLevelChip, rfEmblemFrame, rfEmblemSkull, rfExpTrack, rfExpFill, rfBtnRaid, rfBtnRewards,
        rfBtnChat, rfBtnLeave, rfIconRaidSwords, rfIconRewardCoin, rfIconChat, rfIconLeave, rfIconAnnouncement,
        rfIconPower, rfIconRank, rfIconGlobe, rfIconUsers, rfIconUsersGreen, rfIconOfficer, rfIconCrown, rfIconUser,
        rfIconPlus, rfIconChevron, rfDotOnline, rfDotOffline, rfBadgeLeader, rfBadgeMember;
    std::vector<std::string> rfCircleBgs = std::vector<std::string>(4);
    std::string rfBrowsePanelFrame, rfDetailPanelFrame, rfSearchFrame, rfIconSearch, rfBtnCreate, rfBtnPrimaryWide,
        rfTabSelected, rfTabUnselected, rfRowSelected, rfRowUnselected;
    std::vector<std::string> rfGuildBadges = std::vector<std::string>(3);
    std::string rfGuildEmblemLarge, rfRowLevelBadge, rfIconCrownGold, rfIconMemberGreen, rfIconPowerPurple,
        rfIconTrophyGold, rfIconChevronGold, rfIconInfo, rfIconLeaderCrown, rfRelicLevelIcon, rfRelicLevelIconBg,
        rfRelicBarTrack, rfRelicBarFill, rfWeeklyFrame, rfWeeklyTrack, rfWeeklyFill, rfIconChest;
    QV_RECORD(flags, backgroundArt, usePaintedGuildUI, guildEmblem, levelBadge, expBarFill, progressFillBlue, cardBg,
              cardFocus, panelBg, statBg, btnGreen, btnGold, trophy, homeIcon, flagSmall, iconSearch, iconRewardChest,
              topBarPrefab, fontHead, fontBody, fontTitle, iconSettings, iconCrown, iconShield, iconSwords, iconDonate,
              iconShop, iconChat, iconInfo, iconMore, iconChevron, iconAvatar, framePanelBorder, barFrame,
              announcementFrame, inviteButtonFrame, btnRed, btnBlue, btnPurple, btnDark, gaugeTrack, useZeduvUdeziUI,
              rfBgInGuild, rfBgBrowse, rfHeaderFrame, rfSummaryStripFrame, rfPanelFrame, rfAnnouncementFrame,
              rfStatChipFrame, rfLevelChip, rfEmblemFrame, rfEmblemSkull, rfExpTrack, rfExpFill, rfBtnRaid,
              rfBtnRewards, rfBtnChat, rfBtnLeave, rfIconRaidSwords, rfIconRewardCoin, rfIconChat, rfIconLeave,
              rfIconAnnouncement, rfIconPower, rfIconRank, rfIconGlobe, rfIconUsers, rfIconUsersGreen, rfIconOfficer,
              rfIconCrown, rfIconUser, rfIconPlus, rfIconChevron, rfDotOnline, rfDotOffline, rfBadgeLeader,
              rfBadgeMember, rfCircleBgs, rfBrowsePanelFrame, rfDetailPanelFrame, rfSearchFrame, rfIconSearch,
              rfBtnCreate, rfBtnPrimaryWide, rfTabSelected, rfTabUnselected, rfRowSelected, rfRowUnselected,
              rfGuildBadges, rfGuildEmblemLarge, rfRowLevelBadge, rfIconCrownGold, rfIconMemberGreen, rfIconPowerPurple,
              rfIconTrophyGold, rfIconChevronGold, rfIconInfo, rfIconLeaderCrown, rfRelicLevelIcon, rfRelicLevelIconBg,
              rfRelicBarTrack, rfRelicBarFill, rfWeeklyFrame, rfWeeklyTrack, rfWeeklyFill, rfIconChest)

    static constexpr const char* kDataKey = "UI/GuildAssets";
    // The record, or null when the data has none: the screens are then drawn from their palette alone.
    static const GuildAssets* Find();
    static const GuildAssets& Load();
    // The banner of the emblem that a founder chose; empty when the data has none for it.
    std::string FlagFor(int emblemIndex) const;
    // The relic-forge look is complete enough to use.
    bool RelicForgeInUse() const {
        return useZeduvUdeziUI && !rfPanelFrame.empty() && !rfHeaderFrame.empty() && !rfBrowsePanelFrame.empty() &&
               !rfDetailPanelFrame.empty();
    }
};

}  // namespace qv
