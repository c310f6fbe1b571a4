/*
 * Keeps the service's functions in one list that is filled by static objects and searched by name.
 */
#include <stdexcept>

#include "service/functions/function.h"

namespace qv::service {

FunctionRegistry& FunctionRegistry::Get() {
    // Built on first use, so registrations in other files work in whatever order their static
    // objects are made.
    static FunctionRegistry registry;
    return registry;
}

void FunctionRegistry::Add(FunctionEntry entry) {
    if (Find(entry.name)) throw std::logic_error("two cloud-script functions are named " + entry.name);
    _functions.push_back(std::move(entry));
}

const FunctionEntry* FunctionRegistry::Find(std::string_view name) const {
    for (const FunctionEntry& entry : _functions) {
        // The pointer leads into the vector, and a later Add may move the entries.
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::vector<std::string> FunctionRegistry::Names() const {
    std::vector<std::string> names;
    for (const FunctionEntry& entry : _functions) names.push_back(entry.name);
    return names;
}

Json RefusalRecord(const Json& parameter, std::string_view errorCode, std::string_view errorMessage) {
    Json record = Json::Object({{"success", false}, {"errorCode", errorCode}, {"errorMessage", errorMessage}});
    // An id that is missing or not a string is left out.
    if (parameter["requestId"].IsString()) record.Set("requestId", parameter["requestId"]);
    return record;
}

}  // namespace qv::service
