/*
 * Keeps one list of overlays, each with its owner, its kind and an optional test, and answers
 * which kinds are open. The queries all end in AnyOpenWhere, which differs only in the kinds that
 * it counts and stops at the first open one.
 */
#include "ui/common/overlay_registry.h"

#include <vector>

#include "base/collections.h"

namespace qv {
namespace {

struct Entry {
    Owner owner;
    OverlayKind kind;
    std::function<bool()> isOpen;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

template <class Predicate>
bool AnyOpenWhere(Predicate counts) {
    // A test may create the overlay that it asks about, which then joins: so by index, and through a copy.
    for (size_t i = 0; i < Entries().size(); ++i) {
        // An entry whose owner has died may still be in the list, and its test may refer to that
        // owner, so it is passed over before the test is run.
        if (!Entries()[i].owner.IsAlive() || !counts(Entries()[i].kind)) continue;
        const std::function<bool()> isOpen = Entries()[i].isOpen;
        if (!isOpen || isOpen()) return true;
    }
    return false;
}

}  // namespace

void OverlayRegistry::Join(Owner owner, OverlayKind kind, std::function<bool()> isOpen) {
    // Dead entries are cleared whenever an overlay joins, so the list does not grow with popups
    // that come and go. One owner may join several times; each entry is asked for itself.
    std::erase_if(Entries(), [](const Entry& entry) { return !entry.owner.IsAlive(); });
    Entries().push_back({owner, kind, std::move(isOpen)});
}

bool OverlayRegistry::IsOpen(OverlayKind kind) { return AnyOpen({kind}); }

bool OverlayRegistry::AnyOpen(std::initializer_list<OverlayKind> kinds) {
    // An empty list of kinds matches nothing and gives false.
    return AnyOpenWhere([&](OverlayKind kind) { return Contains(kinds, kind); });
}

bool OverlayRegistry::AQuestionIsOpen() {
    using enum OverlayKind;
    return AnyOpen({ConfirmPopup, NetworkPopup, VersionUpdatePopup, NativePermissionSheet});
}

bool OverlayRegistry::APopupHoldsTheScreen() {
    using enum OverlayKind;
    // Wider than the question above: an open PlayerLevelPopup alone gives true here and false
    // there.
    return AQuestionIsOpen() ||
           AnyOpen({PlayerLevelPopup, PlayerLevelPending, HeroUnlockPopup, HeroUnlockPending, DailyRewardPopup,
                    DailyRewardSequence, WelcomeOfferPopup, AscensionOfferPopup, ComebackClaimPopup});
}

bool OverlayRegistry::AnyOpenExcept(std::initializer_list<OverlayKind> ignored) {
    // With {Chat} ignored, an open Chat gives false and an open Roulette true. An empty list
    // counts every kind.
    return AnyOpenWhere([&](OverlayKind kind) { return !Contains(ignored, kind); });
}

}  // namespace qv
