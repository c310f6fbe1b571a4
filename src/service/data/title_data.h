// The title data: the version policy, the announcement and the feature switches that the game reads at boot, from a
// JSON object of texts that ships with the service.
#pragma once

#include <map>
#include <string>

namespace qv::service {

class TitleData {
public:
    TitleData() = default;
    explicit TitleData(std::map<std::string, std::string> values) : _values(std::move(values)) {}
    // Throws std::runtime_error for a file that is missing or not an object of texts.
    static TitleData Load(const std::string& path);

    const std::map<std::string, std::string>& Values() const { return _values; }

private:
    std::map<std::string, std::string> _values;
};

}  // namespace qv::service
