// The SQLite file behind the preference store. Every value is stored with a checksum of its key and value, so that
// damage inside a value is found when it is read, not taken for what the player saved. The checksums of older files,
// taken from SHA-256, are still read; every value written now takes a Checksum64. A text longer than a page of the
// file is stored packed, as a blob (`PackText`); the checksum is still the text's, so damage to the packed bytes is
// found as any other.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace qv {

class PrefsFile {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    // No value means the key is deleted.
    using Changes = std::map<std::string, std::optional<Value>, std::less<>>;

    struct Error : std::runtime_error {
        Error(const std::string& message, bool corrupt) : std::runtime_error(message), corrupt(corrupt) {}
        bool corrupt;
    };

    struct Contents {
        Values values;
        // Values that do not match their checksum, as they were found.
        Values damaged;
    };

    // Full waits for the disk at every commit. Light leaves the latest commits to the system after a kill, and loses
    // them only with the power: for a copy that stands beside a fully durable file.
    enum class Durability { Full, Light };

    // Whole reads every page at the opening, so that a damaged file is found before it is used. Lazy leaves damage to
    // be found where it is read: for a file read only for a value or two, whose checksums still hold, or one just
    // copied whole from a sound file.
    enum class Opening { Whole, Lazy };

    // The constructor and all the members throw Error. A file that is a link, or too short to be a database although
    // it exists, counts as damaged.
    explicit PrefsFile(const std::string& path, Durability durability = Durability::Full,
                       Opening opening = Opening::Whole);
    Values ReadAll() const;
    Contents Read() const;
    // One value, when it is there and matches its checksum.
    std::optional<Value> ReadValue(const std::string& key) const;
    // What a commit stores of each change, one for each in its order (none for a deletion), worked out once so that
    // a second file takes it as it is: the checksum, and a long text's packed form.
    struct Stored {
        int64_t sum = 0;
        std::optional<std::string> packed;
    };
    using Prepared = std::vector<Stored>;
    static Prepared Prepare(const Changes& changes);

    // Writes the changes as one transaction; a fully durable file then moves them out of its log into itself.
    void Commit(const Changes& changes) const { Commit(changes, Prepare(changes)); }
    void Commit(const Changes& changes, const Prepared& stored) const;
    // Replaces the file at `path` with a whole copy of this one, or leaves it as it was.
    void CopyTo(const std::string& path) const;

    // What can still be read of a damaged file: the values whose checksums hold, read from both ends of its index, so
    // that a damaged page loses only what is on it. Values stored before there were checksums are taken as they read.
    static Values Salvage(const std::string& path);

private:
    class Statement;
    PrefsFile() = default;
    void Check(int status) const;
    void Execute(const char* sql) const;
    void AddChecksumColumn() const;

    std::shared_ptr<sqlite3> _database;
    Durability _durability = Durability::Full;
};

// Waits for the disk to hold the listing of the folder that holds `path`: a file made, renamed or removed there.
void SyncFolderOf(const std::string& path);

}  // namespace qv
