#include "platform/packed_text.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace qv {
namespace {

// The fastest of the ordinary levels; a large profile packs in a few milliseconds.
constexpr int kLevel = 1;
// Room at first for what a typical save packs from, before the output grows by doubling.
constexpr size_t kUsualRatio = 32;

}  // namespace

std::optional<std::string> PackText(std::string_view text) {
    // Room for the worst case, of which only what the frame takes is ever touched.
    const size_t bound = ZSTD_compressBound(text.size());
    const std::unique_ptr<char[]> room(new char[bound]);
    const size_t size = ZSTD_compress(room.get(), bound, text.data(), text.size(), kLevel);
    if (ZSTD_isError(size)) return std::nullopt;
    return std::string(room.get(), size);
}

std::optional<std::string> UnpackText(std::string_view packed, size_t longest) {
    const unsigned long long claimed = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (claimed == ZSTD_CONTENTSIZE_ERROR || claimed == ZSTD_CONTENTSIZE_UNKNOWN || claimed > longest) {
        return std::nullopt;
    }
    if (ZSTD_findFrameCompressedSize(packed.data(), packed.size()) != packed.size()) return std::nullopt;
    const std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), ZSTD_freeDStream);
    if (!stream) return std::nullopt;
    std::string text;
    text.resize(std::min<unsigned long long>(claimed, packed.size() * kUsualRatio + 4096));
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    ZSTD_outBuffer out{text.data(), text.size(), 0};
    for (;;) {
        const size_t left = ZSTD_decompressStream(stream.get(), &out, &in);
        if (ZSTD_isError(left)) return std::nullopt;
        if (left == 0) break;
        if (out.pos == out.size) {
            if (out.size >= claimed) return std::nullopt;
            text.resize(std::min<unsigned long long>(claimed, out.size * 2));
            out = {text.data(), text.size(), out.pos};
        } else if (in.pos == in.size) {
            return std::nullopt;
        }
    }
    if (out.pos != claimed || in.pos != in.size) return std::nullopt;
    text.resize(out.pos);
    return text;
}

}  // namespace qv
