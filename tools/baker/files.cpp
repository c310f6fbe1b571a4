/*
 * Reads, writes, lists and hashes whole files and spreads numbered work over threads. WriteFile
 * compares through ReadFile first, then writes a draft beside the target and renames it into
 * place.
 */
#include "files.h"

#include <fmt/format.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <future>
#include <thread>

namespace qv::baker {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // On Linux a stream can open a folder too, so the type is checked as well.
    if (!in || !fs::is_regular_file(path)) throw std::runtime_error("cannot read " + path.string());
    std::string content(fs::file_size(path), '\0');
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size())))
        throw std::runtime_error("cannot read " + path.string());
    return content;
}

void WriteFile(const fs::path& path, std::string_view content) {
    if (fs::exists(path) && fs::file_size(path) == content.size() && ReadFile(path) == content) return;
    static std::atomic<int> serial;
    fs::create_directories(path.parent_path());
    // The process id keeps bakers apart and the serial keeps threads apart. The same folder means
    // the same file system, where a rename replaces the target in one step.
    const fs::path draft = fmt::format("{}.{}-{}.tmp", path.string(), getpid(), serial++);
    std::ofstream out(draft, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a late write error shows before the rename.
    out.close();
    if (!out) {
        fs::remove(draft);
        throw std::runtime_error("cannot write " + path.string());
    }
    fs::rename(draft, path);
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ContentHash(std::string_view content) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest.data());
    return fmt::format("{:02x}", fmt::join(digest.begin(), digest.begin() + 16, ""));
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next = 0;
    // Half the hardware threads, from 1 to 8: 6 give 3, and an unknown count of 0 gives 1.
    std::vector<std::future<void>> workers(std::clamp(std::thread::hardware_concurrency() / 2, 1U, 8U));
    for (auto& worker : workers)
        worker = std::async(std::launch::async, [&] {
            // Each index goes to one worker. A failure ends its own worker while the others carry
            // on with the remaining indexes.
            for (std::size_t index = next++; index < count; index = next++) work(index);
        });
    for (auto& worker : workers) worker.wait();
    for (auto& worker : workers) worker.get();
}

}  // namespace qv::baker
