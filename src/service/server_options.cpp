/*
 * Fills a ServerSettings from the command line and says what is wrong with the result.
 * AddServerOptions registers each option with a reader, a small function that parses one value,
 * writes it through a reference into the settings and returns false to refuse it. Once the values
 * are read, ServerUsageFault judges the settings as a whole and ServerFilesFault tries the files
 * they name. Both return the first fault as text, or an empty string. Since the readers keep
 * references, the settings must stay in place for as long as the command line may call them.
 */
#include "service/server_options.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>

#include "base/strings.h"
#include "service/store/postgres/url_password.h"

namespace qv::service {

namespace {

// A raw string, so its line breaks and quotes reach the user as they stand here. The 2 s that it
// promises past --drain-seconds is kOrderlyEnd in shutdown_signals.cpp, so the two must change
// together.
constexpr const char* kFooter =
    R"(It prints the port that it listens on as one line of standard output, and logs a line "start: ..." with its
version, its address, its store and its mail route. SIGTERM, SIGINT or SIGHUP drains it (SIGHUP is ignored when it
was started ignoring it, as by nohup): it stops accepting, closes the connections that wait for a request, answers
every call that arrived and ends within --drain-seconds; a second signal ends it at once, and so does the end of
--drain-seconds and 2 s more for closing its store, when a call still holds it then. A log line that nobody reads
any more is dropped. Every log line is one line, beginning with the UTC time and the id of the call that logged it,
and each call adds a line "access: ADDRESS METHOD PATH STATUS MSms PLAYER" to the standard error stream. GET (or
HEAD) /healthz answers 200 while the store answers and takes writes and 503 when it does not; GET /metrics gives the
figures in Prometheus's text format. A mistake in the command line exits with status 2, a failure to start with 1.
No secret of the database is on the command line: PostgreSQL's client reads the password from the file that
PGPASSFILE names (~/.pgpass unless set) or from PGPASSWORD, and a key's passphrase (sslpassword) from the service
file that PGSERVICEFILE names. An address gets three mails at once and then one every ten minutes, counted in the
store by every service on one database together, and over a restart.)";

// Makes a reader for a whole number from `least` to `most`, both included. The bounds must fit
// Number, because the value is cast to it once it has passed: with 0 and 65535 for the port,
// "65536" is refused instead of wrapping round to 0.
template <class Number>
CommandLine::Reader Whole(Number& target, int64_t least, int64_t most) {
    return [&target, least, most](const std::string& value) {
        const std::optional<int64_t> number = ParseInt64(value);
        // Returns before the target is touched, so a refused value leaves the setting as it was.
        if (!number || *number < least || *number > most) return false;
        target = static_cast<Number>(*number);
        return true;
    };
}

// Makes a reader for any text but an empty one. In these settings an empty string means that the
// option was not given, so an empty value is refused rather than taken for that. The target is
// written before the check and is empty after a refusal.
CommandLine::Reader Text(std::string& target) {
    return [&target](const std::string& value) {
        target = value;
        return !value.empty();
    };
}

// Makes a reader for a rate of 0 or more, fractions included, and hands the number to `take`,
// which decides which settings follow from it. A negative rate is refused before `take` runs, so
// the callers below need to tell only 0 from a positive rate.
CommandLine::Reader Rate(const std::function<void(double)>& take) {
    // Captures `take` by value: the callers pass a temporary, which is gone by the time the reader
    // runs.
    return [take](const std::string& value) {
        const std::optional<double> rate = ParseDouble(value);
        if (!rate || *rate < 0) return false;
        take(*rate);
        return true;
    };
}

void AddStoreOptions(CommandLine& commandLine, ServerSettings& settings) {
    commandLine.AddDataFolder("Where the service keeps its database (without --database) and its mail outbox",
                              settings.dataDir);
    commandLine.AddOption("--database", "URL",
                          "A postgresql:// address, without a password (see below); without it, SQLite in the data "
                          "folder",
                          Text(settings.databaseUrl));
    commandLine.AddOption("--sync", "normal|full",
                          "When SQLite answers a write (full unless set): full, once the database's log is synced to "
                          "the disk, which nothing loses; normal, once it is in the log, which a crash or kill of the "
                          "service loses nothing of but a power cut, a crash of the machine or a failure of its disk "
                          "may lose the last moments of",
                          [&settings](const std::string& value) {
                              // Refuses other words first, so that the choice on the next line can
                              // treat whatever is not "full" as "normal".
                              if (value != "normal" && value != "full") return false;
                              settings.sync = value == "full" ? SyncMode::Full : SyncMode::Normal;
                              return true;
                          });
}

void AddListenerOptions(CommandLine& commandLine, ServerSettings& settings) {
    ListenerSettings& listener = settings.listener;
    commandLine.AddOption("--port", "N", "The port to listen on, 0 to pick a free one",
                          [&settings, port = Whole(listener.port, 0, 65535)](const std::string& value) {
                              // Port 0 is a valid request, so the number alone cannot show whether
                              // the option was given; portGiven records it. It takes the inner
                              // reader's result: "0" sets it to true, while "70000" leaves it
                              // false and is refused.
                              return (settings.portGiven = port(value));
                          });
    commandLine.AddOption("--bind", "ADDR", "The address to listen on (127.0.0.1 unless set)",
                          Text(listener.bindAddress));
    commandLine.AddOption("--tls-cert", "FILE", "A PEM certificate chain: speak HTTPS only",
                          Text(listener.tlsCertificate));
    commandLine.AddOption("--tls-key", "FILE", "The PEM key of the certificate", Text(listener.tlsKey));
    commandLine.AddList("--trusted-proxy", "ADDR",
                        "Take the caller's address from X-Forwarded-For on calls from these proxies only",
                        [&listener](const std::string& value) {
                            // Appends where the other readers replace, so that several proxies can
                            // be named.
                            listener.trustedProxies.push_back(value);
                            return true;
                        });
    // The same field is cleared by --address-rate 0, so when both are given, the reader that runs
    // last decides.
    commandLine.AddOption("--connections-per-address", "N",
                          "Connections open at once from one address (256 unless set); 0 lifts the cap",
                          Whole(listener.connectionsPerAddress, 0, 1 << 20));
    commandLine.AddOption("--drain-seconds", "N", "How long a drain waits for the calls in flight (10 unless set)",
                          Whole(listener.drainSeconds, 0, 3600));
}

void AddLimitOptions(CommandLine& commandLine, ServerSettings& settings) {
    commandLine.AddOption("--address-rate", "N",
                          "Calls a second from one address (2000 unless set); 0 turns every limit of an address off, "
                          "for a load test on loopback",
                          Rate([&settings](double rate) {
                              // The second number is twice the rate: --address-rate 100 gives
                              // {100, 200}. The account and event rates below keep the same
                              // proportion.
                              settings.limits.perAddress = {rate, rate * 2};
                              // A positive rate changes perAddress alone. With 0, each other limit
                              // counted by address has to be cleared as well, or a load test from
                              // one machine would still run into it: sign-ins, events, kept
                              // answers, new accounts and open connections. A limit added per
                              // address later belongs in this list too.
                              if (rate > 0) return;
                              settings.limits.signInsPerAddress = RateLimit{};
                              settings.limits.eventsPerAddress = RateLimit{};
                              settings.limits.keptAnswersPerAddress = RateLimit{};
                              settings.accountCreations = {RateLimit{}, 0};
                              settings.listener.connectionsPerAddress = 0;
                          }));
    commandLine.AddOption("--account-rate", "N",
                          "Calls a second from one account (50 unless set); 0 turns it off, and the bound of the "
                          "answers kept for an address, for a game on virtual time",
                          Rate([&settings](double rate) {
                              // Only the account's own limit follows a positive rate. At 0 the
                              // bound on kept answers goes too, although it is counted by address;
                              // the address's other limits stay in force.
                              settings.limits.perAccount = {rate, rate * 2};
                              if (rate <= 0) settings.limits.keptAnswersPerAddress = RateLimit{};
                          }));
    // This limit is one for the whole service, so --address-rate 0 does not lift it, and a load
    // test that sends events needs both options.
    commandLine.AddOption("--event-rate", "N",
                          "Analytics events a second that the whole service stores (500 unless set); 0 lifts it, for a "
                          "load test",
                          Rate([&settings](double rate) { settings.limits.events = {rate, rate * 2}; }));
}

void AddMailOptions(CommandLine& commandLine, ServerSettings& settings) {
    commandLine.AddOption("--smtp", "URL",
                          "Send mail through this relay (smtp://HOST:PORT with STARTTLS, or smtps://); without it, "
                          "into the data folder's outbox",
                          Text(settings.smtp.url));
    commandLine.AddOption("--smtp-login", "FILE", "The relay's login, USER:PASSWORD on the file's first line",
                          Text(settings.smtp.loginFile));
    commandLine.AddOption("--smtp-ca", "FILE", "PEM certificates to trust for the relay (the system's unless set)",
                          Text(settings.smtp.caFile));
    commandLine.AddOption("--mail-from", "ADDRESS",
                          "The sender of the mail (unless set: the login's user, or quorvane@ this machine)",
                          Text(settings.smtp.from));
}

void AddTestOptions(CommandLine& commandLine, ServerSettings& settings) {
    commandLine.AddOption("--title-data", "FILE", "The title data to serve; without it, the one among the assets",
                          Text(settings.titleDataPath));
    commandLine.AddOption("--clock-file", "FILE", "Read the time from this file at each request (for tests)",
                          Text(settings.clockFile));
    // The range runs 2^40 seconds either way, so a negative offset sets the clock back. The
    // literal is widened to int64_t before the shift, since 40 bits would not fit an int.
    commandLine.AddOption("--clock-offset", "SECONDS", "Add this many seconds to the system's clock (for tests)",
                          Whole(settings.clockOffsetSeconds, -(int64_t{1} << 40), int64_t{1} << 40));
}

// A secret in the address would stand on the command line, where `ps` shows it, and in the start-up line.
std::string DatabaseUrlFault(const std::string& url) {
    // Without an address the store is SQLite in the data folder, and there is nothing to check.
    if (url.empty()) return "";
    const std::optional<DatabaseAddress> address = ReadDatabaseAddress(url);
    if (!address) return "--database is not an address that PostgreSQL's client can read";
    if (address->secret.empty()) return "";
    // `secret` is used as the name of the kind of secret found, so the message can say "--database
    // takes no password, ..." without repeating the secret itself.
    const std::string refused =
        fmt::format("--database takes no {}, which would stand on the command line; ", address->secret);
    // The advice depends on the kind: a password has its own file or variable, while any other
    // secret is sent to the service file.
    if (address->secret == "password") {
        return refused +
               "PostgreSQL's client reads it from the file that PGPASSFILE names (~/.pgpass unless set) or from "
               "PGPASSWORD";
    }
    return refused + "PostgreSQL's client reads it from the service file that PGSERVICEFILE names "
                     "(~/.pg_service.conf unless set), under the service that the address names (service=NAME)";
}

}  // namespace

// The single place where the groups are put together: an option added to a new group is unknown to
// the program until that group is called here. Nothing is read yet; this only registers the
// readers and the footer.
void AddServerOptions(CommandLine& commandLine, ServerSettings& settings) {
    AddListenerOptions(commandLine, settings);
    AddStoreOptions(commandLine, settings);
    AddLimitOptions(commandLine, settings);
    AddMailOptions(commandLine, settings);
    AddTestOptions(commandLine, settings);
    commandLine.SetFooter(kFooter);
}

// Checks run from the most basic to the most particular, and the first fault ends them, so a user
// with two mistakes is told of the second only after mending the first. It looks at the settings'
// values, and leaves the named files to ServerFilesFault.
std::string ServerUsageFault(const ServerSettings& settings) {
    // The data folder is required even with --database, since the mail outbox lives in it.
    if (!settings.portGiven || settings.dataDir.empty()) return "--port and --data-dir are required (see --help)";
    if (std::string fault = ListenerSettingsFault(settings.listener); !fault.empty()) return fault;
    if (std::string fault = StoreSettingsFault({settings.dataDir, settings.databaseUrl}); !fault.empty()) return fault;
    if (std::string fault = DatabaseUrlFault(settings.databaseUrl); !fault.empty()) return fault;
    // No relay is a valid choice that sends mail to the outbox, so only an address that was given
    // is checked.
    if (!settings.smtp.url.empty()) {
        if (std::string fault = SmtpUrlFault(settings.smtp.url); !fault.empty()) return fault;
    }
    return "";
}

// Pairs each path with the words that name it in the message. The array holds pointers into
// `settings`, which outlives the call, so no path is copied. Its order decides which fault is
// told: if both the TLS key and the title data cannot be opened, the key is named.
std::string ServerFilesFault(const ServerSettings& settings) {
    const std::pair<const std::string*, const char*> files[] = {
        {&settings.listener.tlsCertificate, "the TLS certificate"},
        {&settings.listener.tlsKey, "the TLS key"},
        {&settings.smtp.loginFile, "the SMTP login"},
        {&settings.smtp.caFile, "the SMTP certificates"},
        {&settings.titleDataPath, "the title data"}};
    for (const auto& [file, what] : files) {
        // An empty path means that the option was not given and is skipped. For the rest, opening
        // the file for reading is the whole test; the stream is a temporary and closes at once.
        if (!file->empty() && !std::ifstream(*file)) return fmt::format("{} cannot be read from {}", what, *file);
    }
    // Runs last, when a given certificate file is known to open, and its answer becomes the
    // result.
    return SmtpCaFault(settings.smtp.caFile);
}

}  // namespace qv::service
