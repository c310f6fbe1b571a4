/*
 * Puts a second card into the main menu by copying the battle pass button, then keeps it in step
 * with the player's gem pass. A scene load leads to one attach attempt, which leaves the component
 * on the copy. From then on the component's own update polls the profile; it only reads it, and
 * opening the pass screen is what marks the badge as seen.
 */
#include "shop/gem_pass_menu_entry.h"

#include "app/game_services.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "shop/gem_pass_screen.h"
#include "ui/common/notification_badge.h"

namespace qv {

QV_COMPONENT(GemPassMenuEntryVisibility);

namespace {

constexpr float kCheckSeconds = 0.5f;
constexpr float kCardStep = 128;  // between the feature cards of the menu's right column

Button* FindBattlePassButton() {
    for (Button* button : Scenes::FindComponents<Button>(Inactive::Include)) {
        if (button->ActionName() == "GoToBattlePass") return button;
    }
    return nullptr;
}

// A word anywhere in the name is enough, in any case: "RedDot" matches through "dot".
bool LooksLikeBadge(const std::string& name) {
    const std::string lower = ToLower(name);
    for (const char* word : {"badge", "alert", "dot", "noti"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

void StripBadges(const Widget& entry) {
    for (NotificationBadge* badge : entry->GetComponentsInChildren<NotificationBadge>(Inactive::Include)) {
        // The entry's own node must survive, so a badge component sitting on it is only disabled
        // below, while nodes under it are destroyed.
        if (&badge->GetNode() != &*entry) Widget(badge->GetNode()).Destroy();
    }
    if (NotificationBadge* own = entry->GetComponent<NotificationBadge>()) own->SetEnabled(false);
    for (Node* node : entry->Descendants()) {
        if (LooksLikeBadge(node->Name())) Widget(*node).Destroy();
    }
}

}  // namespace

void GemPassMenuEntryVisibility::Hook() {
    static bool hooked = false;
    if (std::exchange(hooked, true)) return;
    Scenes::Loaded().Subscribe(kForever, [](const Scene&) { OnSceneLoaded(); });
}

void GemPassMenuEntryVisibility::OnSceneLoaded() {
    if (Scenes::ActiveName() == "MainMenu") TryAttachMenuEntry();
}

void GemPassMenuEntryVisibility::TryAttachMenuEntry() {
    // Inactive objects count too, so a hidden entry still prevents a second copy.
    if (Scenes::FindComponent<GemPassMenuEntryVisibility>(Inactive::Include)) return;
    Button* battlePass = FindBattlePassButton();
    if (!battlePass) return;
    const Widget model(battlePass->GetNode());
    Widget entry = model.Parent().AddCopyOf(model).Named("GemPassButton");
    for (Text* text : entry->GetComponentsInChildren<Text>(Inactive::Include)) text->SetText("GEMS");
    StripBadges(entry);
    if (const Widget icon = entry.Find("Icon")) icon.Icon(GemPassScreen::LoadGemSprite());
    Ref<Button> button = entry;
    // The copy brings the battle pass card's action along; it has to go before the new handler is
    // set.
    button->ClearAction();
    button->SetHandler(entry.AsOwner(), [] { GemPassScreen::Open(); });
    // Below the column of feature cards that the battle pass card heads.
    entry.Position(model->Position() - Vec2{0, 2 * kCardStep});
    entry.With<GemPassMenuEntryVisibility>();
}

void GemPassMenuEntryVisibility::Update() {
    const float now = Time::UnscaledNow();
    if (now < _next) return;
    _next = now + kCheckSeconds;
    const PlayerProfile* profile = GameServices::Player().get();
    const bool active = GemPassScreen::IsActive(profile);
    Widget entry(this);
    // The children, image and button are switched rather than the entry's node, so this poll keeps
    // running while no pass does and can bring the card back. The badge is left out because it has
    // a stricter condition below.
    for (int i = 0; i < entry->ChildCount(); ++i) {
        Widget child(entry->Child(i));
        if (child != _badge) child.Active(active);
    }
    if (Image* image = entry->GetComponent<Image>()) image->SetEnabled(active);
    if (Button* button = entry->GetComponent<Button>()) button->SetInteractable(active);
    EnsureBadge();
    if (_badge) _badge.Active(active && GemPassScreen::ShouldShowBadge(profile));
}

void GemPassMenuEntryVisibility::EnsureBadge() {
    if (_badge) return;
    // Created on the first update, 32 units square and 8 units in from the top right corner.
    _badge = Widget(this).Add("GemPassBadge").Place({1, 1}, {32, 32}, {-8, -8}).Image({0.86f, 0.16f, 0.16f, 1});
    _badge.Add("Text").Stretch().Text("!", {.size = 24, .bold = true});
}

}  // namespace qv
