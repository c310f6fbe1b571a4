#include "service/store/postgres/url_password.h"

#include <libpq-fe.h>

#include <cstring>

namespace qv::service {

std::optional<bool> DatabaseUrlNamesPassword(const std::string& url) {
    char* fault = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &fault);
    // The client's message may quote the address, password and all: it is not passed on.
    PQfreemem(fault);
    if (!options) return std::nullopt;
    bool named = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        named = named || (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val);
    }
    PQconninfoFree(options);
    return named;
}

}  // namespace qv::service
