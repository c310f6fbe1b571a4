/*
 * Reads a whole file, parses it as JSON and copies its members into a map, throwing at the first
 * thing wrong so that no partly filled TitleData comes out.
 */
#include "service/data/title_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/json.h"

namespace qv::service {

TitleData TitleData::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("the title data " + path + " cannot be read");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    const std::optional<Json> json = Json::Parse(text.str(), &error);
    if (!json || !json->IsObject()) throw std::runtime_error("the title data " + path + " is not an object: " + error);
    std::map<std::string, std::string> values;
    for (const Json::Member& member : json->Members()) {
        // A bare number or true is refused as well: a switch is written as "true", in quotes.
        if (!member.value.IsString()) throw std::runtime_error("the title data's " + member.key + " is not a text");
        values[member.key] = member.value.AsString();
    }
    return TitleData(std::move(values));
}

}  // namespace qv::service
