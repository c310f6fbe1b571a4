// The SQLite file behind the preference store.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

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

    // All three throw Error.
    explicit PrefsFile(const std::string& path);
    Values ReadAll() const;
    void Commit(const Changes& changes) const;

private:
    class Statement;
    void Check(int status) const;
    void Execute(const char* sql) const;

    std::shared_ptr<sqlite3> _database;
};

}  // namespace qv
