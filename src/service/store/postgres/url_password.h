// Whether a database's address names its password, as PostgreSQL's client reads the address: in the user's part
// (postgresql://USER:PASSWORD@HOST) or as a parameter, however either is written.
#pragma once

#include <optional>
#include <string>

namespace qv::service {

// Nothing when the client cannot read the address at all.
std::optional<bool> DatabaseUrlNamesPassword(const std::string& url);

}  // namespace qv::service
