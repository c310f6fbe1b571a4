/*
 * Keeps one saved flag per lesson and player scope, set when the lesson is dismissed and deleted
 * on a replay.
 */
#include "tutorial/dismissed_lessons.h"

#include "base/format.h"
#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/tutorial_popup.h"

namespace qv::DismissedLessons {
namespace {

constexpr const char* kPrefix = "tut_dismissed_v1_";
// Every lesson that a tap on its box sends away.
constexpr const char* kLessons[] = {"gear_menu_pointer",    "roulette_play_pointer",       "arena_play_pointer",
                                    "dungeon_play_pointer", "faction_menu_pointer",        "shop_menu_pointer",
                                    "skill_menu_pointer",   "faction_talent_menu_pointer", "relicboss_menu_pointer"};

std::string KeyOf(std::string_view lesson) {
    // The lesson "gear_menu_pointer" in scope "p1" gives "tut_dismissed_v1_gear_menu_pointer_p1".
    return fmt::format("{}{}_{}", kPrefix, lesson, Onboarding::CurrentPlayerScope());
}

}  // namespace

bool IsDismissed(std::string_view lesson) { return Prefs::GetBool(KeyOf(lesson)); }

void Dismiss(std::string_view lesson) { Onboarding::SaveFlag(KeyOf(lesson)); }

void DismissIfLeftByATap(std::string_view lesson) {
    // This asks about the popup's last step, so it has to run before another step takes that
    // place.
    if (TutorialPopup::LastStepWasLeftByATap()) Dismiss(lesson);
}

void ResetForTutorialReplay() {
    // Clears the current player's flags for the listed lessons only; a lesson missing from
    // kLessons would stay dismissed through a replay.
    for (const char* lesson : kLessons) Prefs::DeleteKey(KeyOf(lesson));
}

}  // namespace qv::DismissedLessons
