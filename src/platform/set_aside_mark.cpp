/*
 * Stores the mark as one line of three words in the save's folder. Write makes the line whole in a
 * partial file, syncs it, renames it into place and syncs the folder; Read takes the line apart
 * and gives nothing unless each word is valid.
 */
#include "platform/set_aside_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/format.h"
#include "base/strings.h"
#include "platform/prefs_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkFile = "prefs.set_aside";
constexpr const char* kDamaged = "damaged";
constexpr const char* kBehind = "behind";
constexpr const char* kNotYetMade = "-";

std::string MarkPath(const std::string& folder) { return folder + "/" + kMarkFile; }

// One line: why, the new file's count of saves or "-", and the kept file's name.
std::string Line(const SetAsideMark& mark) {
    // A mark that is Behind, with generation 12 and kept file "prefs.old", gives "behind 12
    // prefs.old".
    return fmt::format("{} {} {}\n", mark.why == SetAsideMark::Why::Behind ? kBehind : kDamaged,
                       mark.generation ? std::to_string(*mark.generation) : kNotYetMade, mark.kept);
}

bool WriteSynced(const std::string& path, const std::string& text) {
    // O_NOFOLLOW makes the open fail when the path itself is a link.
    const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return false;
    // A short write counts as a failure, and fsync comes before the rename so that the final name
    // never stands for text not yet on the disk.
    const bool whole = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(file) == 0;
    close(file);
    return whole;
}

// The name of a file in the folder itself, and nothing that leads elsewhere.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool SetAsideMark::Write(const std::string& folder, const SetAsideMark& mark) {
    const std::string path = MarkPath(folder);
    const std::string partial = path + ".partial";
    std::error_code error;
    if (!WriteSynced(partial, Line(mark))) return false;
    fs::rename(partial, path, error);
    if (error) return false;
    SyncFolderOf(path);
    return true;
}

std::optional<SetAsideMark> SetAsideMark::Read(const std::string& folder) {
    std::ifstream in(MarkPath(folder));
    std::string why;
    std::string generation;
    SetAsideMark mark;
    // The kept name is read from the disk, so one that would lead out of the folder makes the
    // whole mark unreadable.
    if (!(in >> why >> generation >> mark.kept) || !IsPlainName(mark.kept)) return std::nullopt;
    if (why != kDamaged && why != kBehind) return std::nullopt;
    mark.why = why == kBehind ? Why::Behind : Why::Damaged;
    // "-" leaves the generation unset; another word that is not a number rejects the mark.
    if (generation != kNotYetMade) {
        mark.generation = ParseInt(generation);
        if (!mark.generation) return std::nullopt;
    }
    return mark;
}

void SetAsideMark::Remove(const std::string& folder) {
    std::error_code error;
    // The folder is synced only when a file was really removed.
    if (fs::remove(MarkPath(folder), error)) SyncFolderOf(MarkPath(folder));
}

}  // namespace qv
