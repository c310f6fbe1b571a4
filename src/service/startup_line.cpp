/*
 * Builds the text of the service's start line out of its settings and the port it listens on.
 * `StartupLine` joins the version with three phrases, one for each of the listener, the store and
 * the mail, made by helpers that only read the settings.
 */
#include "service/startup_line.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "service/accounts/mail_outbox.h"
#include "service/store/postgres/url_password.h"

namespace qv::service {

namespace {

// A certificate in the settings is what makes it HTTPS; the port comes from the caller, not from
// the settings.
std::string Listening(const ListenerSettings& listener, uint16_t port) {
    const bool tls = !listener.tlsCertificate.empty();
    return fmt::format("{} over {}", AddressAndPort(listener.bindAddress, port), tls ? "HTTPS" : "HTTP");
}

std::string StoreRoute(const ServerSettings& settings) {
    // Rebuilt from what the client reads, so that no secret is shown however the address was written (the options
    // refuse one that names any).
    if (!settings.databaseUrl.empty()) {
        // An address that cannot be read is replaced by a fixed phrase, so the raw setting never
        // reaches the line.
        const std::optional<DatabaseAddress> address = ReadDatabaseAddress(settings.databaseUrl);
        return "PostgreSQL at " + (address ? address->shown : std::string("an address that its client cannot read"));
    }
    return fmt::format("SQLite in {}, sync {}", (std::filesystem::path(settings.dataDir) / "quorvane.db").string(),
                       settings.sync == SyncMode::Full ? "full" : "normal");
}

std::string MailRoute(const ServerSettings& settings) {
    if (settings.smtp.url.empty()) {
        return "into the folder " + (std::filesystem::path(settings.dataDir) / kOutboxFolder).string();
    }
    std::string route = "through the relay " + settings.smtp.url;
    if (!settings.smtp.from.empty()) route += " from " + settings.smtp.from;
    // Names the login's file only; its content is not read here.
    if (!settings.smtp.loginFile.empty()) route += " with the login in " + settings.smtp.loginFile;
    return route;
}

}  // namespace

std::string StartupLine(const ServerSettings& settings, uint16_t port) {
    return fmt::format("quorvane-server {} listening on {}; store: {}; mail: {}", settings.version,
                       Listening(settings.listener, port), StoreRoute(settings), MailRoute(settings));
}

}  // namespace qv::service
