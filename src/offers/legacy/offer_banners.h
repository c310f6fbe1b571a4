// Two small cards for a menu's top-right corner that advertise the one-time offers and open their popup: the welcome
// offer and the hero-ascension offer. Each shows the offer's promise and time, or the hero choice still to be made
// after a purchase, and hides while another popup is up. No screen places them: the main menu presents both offers
// through its automatic popups and the event hub.
#pragma once

#include "engine/ui/widget.h"

namespace qv::legacy {

// What the two banners share: the card under its parent, the once-a-second refresh and the blocking popups.
class OfferBanner : public Component {
protected:
    static bool IsBlocked();
    void Update() override;
    virtual void RefreshVisibility() = 0;
    virtual void OnTap() = 0;
    Widget BuildCard(std::string_view name, Vec2 size, Vec2 position);
    void BuildAlert(std::string_view name, std::string_view background, Color backgroundColor, std::string_view mark,
                    float markSize, float markInset);
    static Widget BannerText(const Widget& parent, std::string_view name, std::string_view text, float size,
                             Color color, Vec2 anchorMin, Vec2 anchorMax, float inset = 0);
    void SetIcon(const Widget& image, std::string_view path);

    Widget _parent, _card, _packageIcon, _heroGlow, _premiumBorder, _timerText;
    float _nextTick = 0;
};

class WelcomeOfferBanner : public OfferBanner {
public:
    static void Ensure(const Widget& parent);
    static bool IsBannerVisible();
    static WelcomeOfferBanner* Active() { return _active; }
    void RefreshVisibility() override;
    void OnTap() override;

private:
    void OnDestroy() override;
    void Build();

    static inline WelcomeOfferBanner* _active = nullptr;
    Widget _headlineText, _detailText;
    bool _wasVisible = false;
};

class RuvavirAscensionOfferBanner : public OfferBanner {
public:
    static void Ensure(const Widget& parent);
    static bool IsBannerVisible();
    static RuvavirAscensionOfferBanner* Active() { return _active; }
    static int BannerShows() { return _bannerShows; }
    void RefreshVisibility() override;
    void OnTap() override;

private:
    void OnDestroy() override;
    void Build();

    static inline RuvavirAscensionOfferBanner* _active = nullptr;
    static inline bool _impressionTracked = false;
    static inline int _bannerShows = 0;
    Widget _titleText, _starsText;
};

}  // namespace qv::legacy
