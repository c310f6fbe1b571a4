// File, hash and thread helpers of the baker. Every failure throws std::runtime_error naming the file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::baker {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path);

// Readers see the old file or the new one, never a part: several bakers share one cache. A file that already
// holds the content is left alone.
void WriteFile(const fs::path& path, std::string_view content);

// The files below a folder, sorted; none when the folder does not exist.
std::vector<fs::path> FilesBelow(const fs::path& folder);

// 32 hexadecimal digits that name the content.
std::string ContentHash(std::string_view content);

// Runs work(0) to work(count - 1) on a few threads and rethrows the first failure.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace qv::baker
