/*
 * Redraws the carousel's cards from the chapter data and the stars earned on the selected tier.
 * Refresh looks each card up by its chapter number, and DrawCard sets both the open and the locked
 * look in full, so a card can change either way between two refreshes. It runs on enabling, on a
 * profile applied while the screen is active, and when CampaignController asks for it.
 */
#include "campaign/legacy/campaign_star_refresher.h"

#include "app/game_services.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/legacy/chapter_card.h"
#include "campaign/legacy/chapter_standing.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene_file/component_type.h"

namespace qv::legacy {
namespace {

// Most of these colours depend on whether the chapter is open. GoldFill and EmptyStar instead tell
// lit stars from unlit ones.
constexpr Color GoldText{1, 0.84f, 0.42f, 1};
constexpr Color BlueText{0.66f, 0.72f, 0.85f, 1};
constexpr Color LightText{0.8f, 0.84f, 0.92f, 1};
constexpr Color GoldFill{1, 0.82f, 0.32f, 1};
constexpr Color EmptyStar{0.36f, 0.39f, 0.47f, 1};
constexpr Color GoldBorder{1, 0.82f, 0.35f, 1};
constexpr Color LockBorder{0.44f, 0.49f, 0.62f, 0.9f};
constexpr Color OpenBadge{0.15f, 0.46f, 0.23f, 0.97f};
constexpr Color LockBadge{0.13f, 0.15f, 0.22f, 0.97f};
constexpr Color OpenBadgeText{0.9f, 1, 0.9f, 1};
constexpr Color LockBadgeText{0.76f, 0.8f, 0.9f, 1};
constexpr Color LockedArtTint{0.66f, 0.66f, 0.7f, 1};

void DrawBody(const Widget& body, int chapterNumber, const ChapterStanding& standing, bool open) {
    const bool hard = standing.IsHard();
    body["ChapterLabel"].SetText(ChapterHeading(chapterNumber, hard)).Tint(open ? GoldText : BlueText);

    Text& progress = body["ProgressOrUnlockText"].With<Text>();
    // An open chapter shows its count, such as "12 / 30 HARD STARS"; a locked one uses the same
    // line to say how it is unlocked.
    progress.SetText(
        open ? fmt::format("{} / {}{}", standing.earnedStars, standing.maxStars, hard ? " HARD STARS" : " STARS")
             : UnlockHint(chapterNumber, hard));
    progress.SetColor(open ? kWhite : LightText);
    progress.Edit().bold = open;
    progress.Edit().size = open ? 25 : 23;

    const Node& stars = *body["StarRow"];
    // The scene decides how many stars the row has, and the earned share is scaled to that number.
    // A locked card lights none, whatever was earned.
    const int lit = open ? LitStars(standing.earnedStars, standing.maxStars, stars.ChildCount()) : 0;
    for (int index = 0; index < stars.ChildCount(); ++index)
        Widget(stars.Child(index)).Tint(index < lit ? GoldFill : EmptyStar);
}

void DrawCard(const Widget& card, const ChapterData& chapter, const PlayerProfile* profile) {
    const bool open = IsChapterOpen(chapter, profile);
    DrawBody(card["BodyBg/BodyContent"], chapter.chapterNumber, ChapterStanding::Of(chapter, profile), open);
    card["Border"].Tint(open ? GoldBorder : LockBorder);
    card["StatusBadge"].Tint(open ? OpenBadge : LockBadge);
    card["StatusBadge/Text"].SetText(open ? "OPEN" : "LOCKED").Tint(open ? OpenBadgeText : LockBadgeText);
    card["ArtViewport/ArtImage"].Tint(open ? kWhite : LockedArtTint);
    card["ArtViewport/LockedDarkOverlay"].Active(!open);
    // The handler keeps a reference to the chapter, so the chapter data must outlive the card.
    card.Button(card.AsOwner(), [&chapter] { EnterChapter(chapter); }).Interactable(open);
}

}  // namespace

QV_COMPONENT(CampaignStarRefresher);

void CampaignStarRefresher::OnCreate() {
    GameServices::AuthoritativeProfileApplied().Subscribe(this, [this] {
        // A profile that arrives while the screen is disabled is skipped here, and OnEnable draws
        // it later.
        if (IsActiveAndEnabled()) RunOrWarn("[CampaignCarousel] Late profile refresh failed: ", [this] { Refresh(); });
    });
}

void CampaignStarRefresher::Refresh() {
    const auto player = GameServices::Player();
    // Settles the tier before any card is drawn, since stars and locks both depend on it.
    CampaignContext::EnsureDifficultyIsStillAvailable(player.get());
    for (const ChapterData* chapter : chapters) {
        if (!chapter) continue;
        // A chapter without a card in the carousel is passed over.
        if (const Widget card = carouselContent.Find(fmt::format("Card_{}", chapter->chapterNumber)))
            DrawCard(card, *chapter, player.get());
    }
}

}  // namespace qv::legacy
