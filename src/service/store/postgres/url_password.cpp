#include "service/store/postgres/url_password.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>

namespace qv::service {

namespace {

// A value as the client's "keyword=value" form reads it back: quoted when it is empty or holds a blank, a quote or
// a backslash.
std::string Quoted(const char* value) {
    const bool plain = *value && !std::strpbrk(value, " \t\r\n'\\");
    if (plain) return value;
    std::string quoted = "'";
    for (const char* c = value; *c; ++c) {
        if (*c == '\'' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "'";
}

}  // namespace

std::optional<DatabaseAddress> ReadDatabaseAddress(const std::string& url) {
    char* fault = nullptr;
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(url.c_str(), &fault),
                                                                                 PQconninfoFree);
    // The client's message may quote the address, password and all: it is not passed on.
    PQfreemem(fault);
    if (!options) return std::nullopt;
    DatabaseAddress address;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val) continue;
        if (std::strchr(option->dispchar, '*')) {
            if (address.secret.empty() && *option->val) address.secret = option->keyword;
            continue;
        }
        if (!address.shown.empty()) address.shown += ' ';
        address.shown += std::string(option->keyword) + "=" + Quoted(option->val);
    }
    return address;
}

}  // namespace qv::service
