// What a database's address holds, as PostgreSQL's client reads it: whether it names a secret (a password in the
// user's part, postgresql://USER:PASSWORD@HOST, or any option that the client marks secret, such as `password` or
// `sslpassword`, however either is written), and the address as it may be shown, with no secret in it.
#pragma once

#include <optional>
#include <string>

namespace qv::service {

struct DatabaseAddress {
    std::string secret;  // the keyword of the first secret option it names; empty when it names none
    std::string shown;   // its options as "keyword=value" pairs, secrets left out
};

// Nothing when the client cannot read the address at all.
std::optional<DatabaseAddress> ReadDatabaseAddress(const std::string& url);

}  // namespace qv::service
