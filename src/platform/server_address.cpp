/*
 * Keeps the server's address as one line in a file of the data folder, or in a static string when
 * there is no folder. Choose turns the start options into a call of Set, and Get reads the file
 * afresh each time, so a change is seen at once.
 */
#include "platform/server_address.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/log.h"
#include "base/strings.h"
#include "platform/data_folder.h"
#include "platform/http_service_client.h"

namespace qv::ServerAddress {
namespace {

constexpr const char* kFileName = "server_address";

// Without a data folder, as in most tests, the address lives in memory.
std::string& InMemory() {
    static std::string address;
    return address;
}

std::string FilePath() { return DataFolder::Path().empty() ? "" : DataFolder::Path() + "/" + kFileName; }

}  // namespace

std::string Get() {
    const std::string path = FilePath();
    if (path.empty()) return InMemory();
    // A file that is not there leaves the line empty, which reads as offline.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return Trim(line);
}

bool Set(const std::string& url) {
    const std::string path = FilePath();
    if (path.empty()) {
        InMemory() = url;
        return true;
    }
    std::error_code error;
    if (url.empty()) {
        // Removing a file that is not there sets no error, so going offline twice succeeds both
        // times.
        std::filesystem::remove(path, error);
    } else {
        // Written beside the old file and renamed over it, so a failed write leaves the old
        // address in place.
        const std::string written = path + ".new";
        {
            std::ofstream file(written, std::ios::trunc);
            file << url << '\n';
            if (!file.flush()) return false;
        }
        std::filesystem::rename(written, path, error);
    }
    if (error) Log::Warning("[Server] The server's address could not be kept: {}", error.message());
    return !error;
}

std::string Choose(const std::string& url, bool offline) {
    if (!url.empty() && offline) return "--server and --offline exclude each other";
    if (offline) return Set("") ? "" : "the choice to play offline could not be kept in the data folder";
    if (url.empty()) return {};
    if (std::string problem = HttpServiceClient::CheckAddress(url); !problem.empty()) return problem;
    return Set(url) ? "" : "the server's address could not be kept in the data folder";
}

}  // namespace qv::ServerAddress
