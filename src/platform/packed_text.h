// Long texts kept small on the disk: a save's profile is mostly the same few keys over and over, and packs to a
// twentieth of its size, so that a save copies and syncs that much less.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A zstd frame that records the text's length; nothing when the text cannot be packed, and is then kept as it is.
std::optional<std::string> PackText(std::string_view text);
// Nothing when the bytes are not a whole frame of PackText, as after damage, or when they would unpack to more than
// `longest` bytes. Memory grows only with what really unpacks, whatever length a damaged frame claims.
std::optional<std::string> UnpackText(std::string_view packed, size_t longest);

}  // namespace qv
