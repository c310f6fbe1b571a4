// A note beside the save that a file of it is being set aside. The player is told of it, and what the file still held
// is kept, only by the new file's first save; the note is made whole on the disk before the file is moved, so that a
// launch killed before that first save leaves the next one to finish the work and tell the player.
#pragma once

#include <optional>
#include <string>

namespace qv {

struct SetAsideMark {
    // Damaged: the file could not be read, or was lost beside a damaged copy. Behind: it missed saves that its
    // second copy holds.
    enum class Why { Damaged, Behind };

    Why why = Why::Damaged;
    // The set-aside file's name in the save's folder.
    std::string kept;
    // The new file's count of saves when it was made, before its first save; none while it is not yet made.
    std::optional<int> generation;

    // Whole on the disk when it answers true.
    static bool Write(const std::string& folder, const SetAsideMark& mark);
    // Nothing when there is no note, or one that cannot be read.
    static std::optional<SetAsideMark> Read(const std::string& folder);
    static void Remove(const std::string& folder);
};

}  // namespace qv
