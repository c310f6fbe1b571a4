/*
 * Celebrates a purchase: the pack's icon pops up, the amount appears, and ten particles fly to a
 * counter on screen. The three Play functions all go through Start, which lets one effect run at a
 * time and otherwise calls onDone at once. Build lays out the widgets and starts Run, which times
 * the rest. Run's end and a tap both lead to Close, which settles the counter, frees the slot for
 * the next effect and calls onDone.
 */
#include "shop/currency_purchase_fx.h"

#include "app/audio_manager.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "engine/ui/ui.h"
#include "shop/shop_overlay.h"

namespace qv {
namespace {

// The unit begins with a space because Build puts it right behind the number, as in +500 Gold.
constexpr CurrencyPurchaseFX::Currency kGold{"icon/coin", {1, 0.82f, 0.3f, 1}, " Gold"};
constexpr CurrencyPurchaseFX::Currency kGems{"icon/gem", {0.45f, 0.8f, 1, 1}, " Gems"};
constexpr CurrencyPurchaseFX::Currency kEnergy{"icon/energy", {0.6f, 0.95f, 0.35f, 1}, " Energy"};
constexpr int kParticles = 10;
constexpr Vec2 kOrigin{0, 40};

// The effect now playing. Start sets it and Close clears it.
Ref<CurrencyPurchaseFX> active;

}  // namespace

bool CurrencyPurchaseFX::IsPlaying() { return active && !active->IsBeingDestroyed(); }

void CurrencyPurchaseFX::Play(const Widget& uiRoot, const Sprite& packIcon, bool gems, int amount,
                              Ref<Text> headerCounter, int64_t fromValue, int64_t toValue, Action onDone) {
    // Start will refuse while another effect plays, so nothing would count up. The counter is
    // therefore set to its final value here.
    if (amount >= 1 && uiRoot && IsPlaying()) Widget(headerCounter).SetText(Grouped(toValue));
    CurrencyPurchaseFX* effect =
        Start(uiRoot, packIcon, gems ? kGems : kGold, amount, headerCounter, std::move(onDone));
    if (!effect) return;
    // These are set after Start has already begun the routine. That works because Run waits 0.45
    // seconds before it first uses them, so keep that wait ahead of any counting.
    effect->_ownsCounter = true;
    effect->_fromValue = fromValue;
    effect->_toValue = toValue;
}

// Does not set _ownsCounter, so ShowCount leaves the bar's text alone. The bar is only the
// particles' target and gets the punch.
void CurrencyPurchaseFX::PlayToBar(const Widget& uiRoot, const Sprite& packIcon, bool gems, int amount,
                                   Ref<Text> barCounter, Action onDone) {
    Start(uiRoot, packIcon, gems ? kGems : kGold, amount, barCounter, std::move(onDone));
}

void CurrencyPurchaseFX::PlayEnergyToBar(const Widget& uiRoot, const Sprite& packIcon, int amount, Ref<Text> barCounter,
                                         Action onDone) {
    Start(uiRoot, packIcon, kEnergy, amount, barCounter, std::move(onDone));
}

CurrencyPurchaseFX* CurrencyPurchaseFX::Start(const Widget& uiRoot, const Sprite& packIcon, const Currency& currency,
                                              int amount, Ref<Text> counter, Action onDone) {
    // A refused effect still calls onDone, so the caller's flow goes on, and the null result tells
    // Play to stop there.
    if (amount < 1 || !uiRoot || IsPlaying()) {
        if (onDone) onDone();
        return nullptr;
    }
    auto& effect = ShopOverlay::Spawn(uiRoot, "CurrencyPurchaseFX").With<CurrencyPurchaseFX>();
    active = effect;
    effect._headerCounter = counter;
    effect._onDone = std::move(onDone);
    effect.Build(packIcon, currency, amount);
    return &effect;
}

void CurrencyPurchaseFX::Build(const Sprite& packIcon, const Currency& currency, int amount) {
    const Widget root(this);
    const Sprite coin = SpriteSource(currency.icon);
    _backdrop = root.Add("Backdrop").Stretch().Image(kClear).TapArea(this, &CurrencyPurchaseFX::OnTap);
    Tween::Fade(_backdrop, 0.55f, 0.15f).OwnedBy(this);

    const Widget glow = root.Add("Glow").Centered({380, 380}, kOrigin).Scale(0.5f);
    glow.Image(ShopOverlay::kGlowSprite, currency.accent.WithAlpha(0));
    Tween::Fade(glow, 0.7f, 0.2f).OwnedBy(this);
    Tween::Scale(glow, 1.15f, 0.45f).OwnedBy(this);
    Tween::Fade(glow, 0, 0.6f).Delay(0.45f).OwnedBy(this);

    // A pack without its own icon shows the currency's.
    _icon = root.Add("PackIcon").Centered({210, 210}, kOrigin).Scale(0.3f).Icon(packIcon ? packIcon : coin);
    Tween::Scale(_icon, 1.12f, 0.35f).Eased(Ease::OutBack).OwnedBy(this);

    _amountLabel = root.Add("Amount").Centered({620, 56}, {0, -124});
    _amountLabel.Text("+" + Grouped(amount) + currency.unit,
                      {.size = 48, .bold = true, .color = currency.accent.WithAlpha(0), .wrap = false});
    _amountLabel.Shadow(kBlack.WithAlpha(0.8f), {0, -3});
    Tween::Fade(_amountLabel, 1, 0.25f).Delay(0.15f).OwnedBy(this);
    Tween::MoveY(_amountLabel, -110, 0.3f).Delay(0.15f).OwnedBy(this);
    _run = StartRoutine(Run(coin));
}

Routine CurrencyPurchaseFX::Run(Sprite particle) {
    co_await Seconds(0.45f);
    const float end = LaunchParticles(particle);
    if (_headerCounter) {
        // Ends 0.1 seconds before the last particle lands, and lasts at least 0.5. With a last
        // landing at 1.0 the count takes 0.9. It is owned because it captures this, and Close has
        // to be able to stop it.
        Tween::Value(this, 0, 1, std::max(end - 0.1f, 0.5f), [this](float progress) {
            // Scales the difference and not the value itself: from 100 to 600, half way shows 350.
            ShowCount(_fromValue + RoundToInt64(static_cast<double>(_toValue - _fromValue) * progress));
        }).OwnedBy(this);
        // Not ours to stop: a punch that is cut short would leave the counter swollen.
        Tween::PunchScale(_headerCounter, 0.16f, 0.3f, 6, 0.7f).Delay(0.55f);
    }
    AudioManager::PlayLevelUp();
    co_await Seconds(end + 0.15f);

    // Set before the fade-out so that a tap during it is ignored and Run alone goes on to Close.
    _done = true;
    for (const Widget& part : {_backdrop, _icon, _amountLabel}) Tween::Fade(part, 0, 0.2f).OwnedBy(this);
    Tween::Scale(_icon, 0.8f, 0.2f).OwnedBy(this);
    co_await Seconds(0.22f);
    Close();
}

// Answers when the last one lands.
float CurrencyPurchaseFX::LaunchParticles(const Sprite& particle) {
    const Widget root(this);
    // Without a counter the particles leave through the top, to a point 160 above the edge.
    const Vec2 target =
        _headerCounter ? ShopOverlay::PositionOf(_headerCounter, root) : Vec2{0, root->Size().y / 2 + 160};
    float end = 0;
    for (int i = 0; i < kParticles; ++i) {
        const float side = Random::Range(36.0f, 54.0f);
        const Vec2 start = kOrigin + Vec2{Random::Range(-70.0f, 70.0f), Random::Range(-50.0f, 50.0f)};
        const float seconds = Random::Range(0.5f, 0.62f);
        const float delay = 0.05f * static_cast<float>(i);
        const Widget coin = root.Add(fmt::format("Fly_{}", i)).Centered({side, side}, start).Icon(particle);
        Tween::Move(coin, target, seconds).Eased(Ease::InQuad).Delay(delay).OwnedBy(this);
        Tween::Scale(coin, 0.35f, seconds).Eased(Ease::InQuad).Delay(delay).OwnedBy(this);
        Tween::Fade(coin, 0, 0.12f).Delay(delay + seconds - 0.1f).OwnedBy(this);
        // The last to start need not land last: the ninth can land at 0.4 + 0.62 = 1.02 and the
        // tenth at 0.45 + 0.5 = 0.95.
        end = std::max(end, delay + seconds);
    }
    return end;
}

void CurrencyPurchaseFX::ShowCount(int64_t value) {
    if (_ownsCounter && _headerCounter) _headerCounter->SetText(Grouped(value));
}

void CurrencyPurchaseFX::OnTap() {
    if (_done) return;
    // Stopped first so that Run cannot wake up later and call Close a second time.
    _run.Stop();
    Close();
}

void CurrencyPurchaseFX::Close() {
    _done = true;
    // The count has to be stopped before the final value is written, or its next step could write
    // over it.
    Tween::KillOwnedBy(this);
    ShowCount(_toValue);
    // Taken out of the member so that it can run last, after the effect is told to go. As active
    // is cleared by then, the callback may start another effect at once.
    const Action onDone = std::exchange(_onDone, {});
    active = nullptr;
    Widget(this).Destroy();
    if (onDone) onDone();
}

}  // namespace qv
