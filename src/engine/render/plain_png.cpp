#include "engine/render/plain_png.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/async/worker_pool.h"

namespace qv {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kChannels = 4;
// Larger pictures are left to libpng, which refuses what it cannot hold.
constexpr std::uint32_t kLargestSide = 1 << 14;

std::uint32_t BigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

struct Chunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
};

// Walks the chunks after the signature, each checked against its CRC.
class Chunks {
public:
    explicit Chunks(std::span<const std::uint8_t> file) : _rest(file.subspan(kSignature.size())) {}

    // False at the end, or at a chunk that is cut short or damaged.
    bool Next(Chunk& chunk) {
        if (_rest.size() < 12) return false;
        const std::uint32_t length = BigEndian(_rest.data());
        if (length > _rest.size() - 12) return false;
        const auto typed = _rest.subspan(4, 4 + length);
        if (libdeflate_crc32(0, typed.data(), typed.size()) != BigEndian(_rest.data() + 8 + length)) return false;
        chunk = {{reinterpret_cast<const char*>(typed.data()), 4}, typed.subspan(4)};
        _rest = _rest.subspan(12 + length);
        return true;
    }

private:
    std::span<const std::uint8_t> _rest;
};

// Of the chunks that change how a picture reads, only sRGB is one that a plain picture may have: a palette,
// transparency, a gamma or a profile would have libpng convert the pixels. A critical chunk that we do not know is
// libpng's to refuse. Chunks that change nothing are skipped.
bool IsPlain(std::string_view type) {
    constexpr std::array kConverting = {"PLTE", "tRNS", "gAMA", "cHRM", "iCCP", "sBIT"};
    if (std::ranges::find(kConverting, type) != kConverting.end()) return false;
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    return !critical || type == "IHDR" || type == "IDAT" || type == "IEND";
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<Header> ReadHeader(const Chunk& chunk) {
    if (chunk.type != "IHDR" || chunk.data.size() != 13) return std::nullopt;
    const Header header{BigEndian(chunk.data.data()), BigEndian(chunk.data.data() + 4)};
    // 8 bits, red-green-blue-alpha, deflate, adaptive filters, not interlaced.
    constexpr std::array<std::uint8_t, 5> kPlain = {8, 6, 0, 0, 0};
    if (!std::equal(kPlain.begin(), kPlain.end(), chunk.data.begin() + 8)) return std::nullopt;
    if (header.width == 0 || header.height == 0 || std::max(header.width, header.height) > kLargestSide)
        return std::nullopt;
    return header;
}

// A pixel's four channels side by side, wide enough for the sums of the filters' predictions.
using Channels = std::int16_t __attribute__((vector_size(8)));
using PixelOf4 = std::uint8_t __attribute__((vector_size(4)));

// The helpers are inlined into each build of a row's unfiltering below, and compiled for its instructions.
[[gnu::always_inline]] inline Channels LoadPixel(const std::uint8_t* bytes) {
    PixelOf4 pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return __builtin_convertvector(pixel, Channels);
}

[[gnu::always_inline]] inline void StorePixel(std::uint8_t* bytes, Channels channels) {
    const PixelOf4 pixel = __builtin_convertvector(channels, PixelOf4);
    std::memcpy(bytes, &pixel, sizeof pixel);
}

[[gnu::always_inline]] inline Channels Magnitude(Channels value) {
    const Channels sign = value >> 15;
    return (value ^ sign) - sign;
}

// `yes` where every bit of `mask` is set, `no` where none is.
[[gnu::always_inline]] inline Channels Choose(Channels mask, Channels yes, Channels no) {
    return (yes & mask) | (no & ~mask);
}

// Each pixel is predicted from the one just unfiltered, so the pixels follow each other, but a pixel's channels are
// worked out together, without the branches that a channel's own choice between its neighbours would take.
[[gnu::always_inline]] inline void PaethRow(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* row,
                                            std::size_t bytes) {
    Channels left{}, upLeft{};
    for (std::size_t i = 0; i < bytes; i += kChannels) {
        const Channels up = LoadPixel(above + i);
        // The guess left + up - upLeft lies these far from the left, the upper and the upper left neighbours.
        const Channels fromLeft = Magnitude(up - upLeft), fromUp = Magnitude(left - upLeft),
                       fromUpLeft = Magnitude(up - upLeft + left - upLeft);
        const Channels nearest =
            Choose((fromLeft <= fromUp) & (fromLeft <= fromUpLeft), left, Choose(fromUp <= fromUpLeft, up, upLeft));
        left = (LoadPixel(in + i) + nearest) & 0xff;
        upLeft = up;
        StorePixel(row + i, left);
    }
}

void PaethRowPlain(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* row, std::size_t bytes) {
    PaethRow(in, above, row, bytes);
}

#if defined(__x86_64__)
// With a magnitude and a choice of its own, which shorten the chain from pixel to pixel: a third less time.
[[gnu::target("sse4.1")]] void PaethRowSse41(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* row,
                                             std::size_t bytes) {
    PaethRow(in, above, row, bytes);
}
#endif

void UnfilterPaeth(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* row, std::size_t bytes) {
#if defined(__x86_64__)
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    if (sse41) return PaethRowSse41(in, above, row, bytes);
#endif
    PaethRowPlain(in, above, row, bytes);
}

void UnfilterSub(const std::uint8_t* in, std::uint8_t* row, std::size_t bytes) {
    PixelOf4 left{};
    for (std::size_t i = 0; i < bytes; i += kChannels) {
        PixelOf4 difference;
        std::memcpy(&difference, in + i, sizeof difference);
        left += difference;
        std::memcpy(row + i, &left, sizeof left);
    }
}

// Undoes a row's filter into `row`, given the row above it as it was unfiltered (zeros above the first).
bool Unfilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* row,
              std::size_t bytes) {
    switch (filter) {
        case 0: std::memcpy(row, in, bytes); return true;
        case 1: UnfilterSub(in, row, bytes); return true;
        case 2:
            for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(in[i] + above[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < bytes; ++i) {
                const int left = i >= kChannels ? row[i - kChannels] : 0;
                row[i] = static_cast<std::uint8_t>(in[i] + (left + above[i]) / 2);
            }
            return true;
        case 4: UnfilterPaeth(in, above, row, bytes); return true;
        default: return false;
    }
}

// Each row is unfiltered into the place where the bitmap keeps it, just before its filtered bytes, which are then no
// longer needed; the file's rows run from the top, so the bitmap's are turned over last.
bool UnfilterInPlace(const Header& header, PixelBytes& bytes) {
    const std::size_t rowBytes = std::size_t{header.width} * kChannels;
    const std::vector<std::uint8_t> zeros(rowBytes);
    std::vector<std::uint8_t> aside;
    const std::uint8_t* above = zeros.data();
    for (std::size_t y = 0; y < header.height; ++y) {
        const std::uint8_t* filtered = bytes.data() + y * (rowBytes + 1);
        std::uint8_t* row = bytes.data() + y * rowBytes;
        // Its filtered bytes overlap its place, so a row with a filter is copied aside first.
        if (filtered[0] == 0) {
            std::memmove(row, filtered + 1, rowBytes);
        } else {
            aside.assign(filtered + 1, filtered + 1 + rowBytes);
            if (!Unfilter(filtered[0], aside.data(), above, row, rowBytes)) return false;
        }
        above = row;
    }
    bytes.resize(rowBytes * header.height);
    std::vector<std::uint8_t> turning(rowBytes);
    for (std::size_t top = 0, bottom = header.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = bytes.data() + top * rowBytes;
        std::uint8_t* lower = bytes.data() + bottom * rowBytes;
        std::memcpy(turning.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, turning.data(), rowBytes);
    }
    return true;
}

using Inflater = std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>;

Inflater NewInflater() { return {libdeflate_alloc_decompressor(), &libdeflate_free_decompressor}; }

std::optional<Bitmap> Inflated(const Header& header, std::span<const std::uint8_t> compressed) {
    Bitmap bitmap{.width = static_cast<int>(header.width), .height = static_cast<int>(header.height), .bytes = {}};
    bitmap.bytes.resize(std::size_t{header.height} * (std::size_t{header.width} * kChannels + 1));
    const Inflater inflater = NewInflater();
    if (!inflater ||
        libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), bitmap.bytes.data(),
                                   bitmap.bytes.size(), nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    if (!UnfilterInPlace(header, bitmap.bytes)) return std::nullopt;
    return bitmap;
}

// Where a band of a picture written in bands begins: its first row, and the offset of its bytes in the zlib stream.
struct Band {
    std::uint32_t firstRow;
    std::uint32_t offset;
};

constexpr std::size_t kZlibHeader = 2, kZlibCheck = 4;

// A zlib header of deflate without a preset dictionary, whose first block follows it at once.
bool IsPlainZlibHeader(std::span<const std::uint8_t> stream) {
    if (stream.size() < kZlibHeader) return false;
    const unsigned method = stream[0], flags = stream[1];
    return (method & 0x0f) == 8 && method >> 4 <= 7 && (method << 8 | flags) % 31 == 0 && (flags & 0x20) == 0;
}

// The bands that a "bnDS" chunk lists, each after the one before in rows and bytes, the first at the stream's first
// block and the last before its check; none when the chunk lists anything else.
std::vector<Band> ReadBands(std::span<const std::uint8_t> chunk, const Header& header,
                            std::span<const std::uint8_t> stream) {
    const std::size_t streamBytes = stream.size();
    const std::uint32_t count = chunk.size() >= 4 ? BigEndian(chunk.data()) : 0;
    if (count < 2 || count > header.height || chunk.size() != 4 + std::size_t{count} * 8) return {};
    if (!IsPlainZlibHeader(stream)) return {};
    std::vector<Band> bands;
    for (std::size_t i = 0; i < count; ++i) {
        const Band band{BigEndian(&chunk[4 + i * 8]), BigEndian(&chunk[8 + i * 8])};
        const bool first = bands.empty();
        if (first ? band.firstRow != 0 || band.offset != kZlibHeader
                  : band.firstRow <= bands.back().firstRow || band.offset <= bands.back().offset)
            return {};
        if (band.firstRow >= header.height || band.offset + kZlibCheck >= streamBytes) return {};
        bands.push_back(band);
    }
    return bands;
}

// The Adler-32 of two runs of bytes one after the other, from each run's own and the second's length.
std::uint32_t CombinedAdler(std::uint32_t first, std::uint32_t second, std::size_t secondBytes) {
    constexpr std::uint64_t kBase = 65521;
    const std::uint64_t length = secondBytes % kBase, firstSum = first & 0xffff;
    const std::uint64_t sum = (firstSum + (second & 0xffff) + kBase - 1) % kBase;
    const std::uint64_t sums = ((first >> 16) + (second >> 16) + length * firstSum + kBase - length) % kBase;
    return static_cast<std::uint32_t>(sums << 16 | sum);
}

// Inflates one band and unfilters its rows into their places in `pixels`, whose rows run from the bottom; the Adler-32
// of its inflated bytes, or nothing. Its blocks end where the next band begins, or at the stream's check. A band's
// first row must not look at the row above, which another band holds.
std::optional<std::uint32_t> DecodeBand(const Header& header, std::span<const std::uint8_t> band,
                                        std::uint32_t firstRow, std::uint32_t rows, bool last, std::uint8_t* pixels) {
    const std::size_t rowBytes = std::size_t{header.width} * kChannels, bytes = rows * (rowBytes + 1);
    std::vector<std::uint8_t> in(band.begin(), band.end());
    // A full flush leaves the stream at a byte's edge; a final empty block of fixed codes ends the band there.
    if (!last) in.insert(in.end(), {0x03, 0x00});
    const auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    const Inflater inflater = NewInflater();
    std::size_t read = 0;
    if (!inflater || libdeflate_deflate_decompress_ex(inflater.get(), in.data(), in.size(), filtered.get(), bytes,
                                                      &read, nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    if (read != in.size() || filtered[0] > 1) return std::nullopt;
    const std::vector<std::uint8_t> zeros(rowBytes);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::size_t y = firstRow + i;
        std::uint8_t* row = pixels + (header.height - 1 - y) * rowBytes;
        const std::uint8_t* filteredRow = &filtered[i * (rowBytes + 1)];
        if (!Unfilter(filteredRow[0], filteredRow + 1, i == 0 ? zeros.data() : row + rowBytes, row, rowBytes))
            return std::nullopt;
    }
    return libdeflate_adler32(1, filtered.get(), bytes);
}

// The bands side by side, this thread taking the first; nothing when one will not read, or when together they do not
// make the bytes that the stream's check was made of.
std::optional<Bitmap> InflatedInBands(const Header& header, std::span<const std::uint8_t> compressed,
                                      std::span<const Band> bands) {
    Bitmap bitmap{.width = static_cast<int>(header.width), .height = static_cast<int>(header.height), .bytes = {}};
    bitmap.bytes.resize(std::size_t{header.height} * header.width * kChannels);
    const auto rowsOf = [&](std::size_t i) {
        return (i + 1 == bands.size() ? header.height : bands[i + 1].firstRow) - bands[i].firstRow;
    };
    const auto decode = [&, pixels = bitmap.bytes.data()](std::size_t i) {
        const bool last = i + 1 == bands.size();
        const std::size_t end = last ? compressed.size() - kZlibCheck : bands[i + 1].offset;
        return DecodeBand(header, compressed.subspan(bands[i].offset, end - bands[i].offset), bands[i].firstRow,
                          rowsOf(i), last, pixels);
    };
    std::vector<std::optional<std::uint32_t>> checks(bands.size());
    WorkerPool::Shared().Split(
        static_cast<int>(bands.size()),
        [&](int band) { checks[static_cast<std::size_t>(band)] = decode(static_cast<std::size_t>(band)); },
        static_cast<double>(header.width) * header.height);
    std::uint32_t check = 1;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (!checks[i]) return std::nullopt;
        check = CombinedAdler(check, *checks[i], rowsOf(i) * (std::size_t{header.width} * kChannels + 1));
    }
    if (check != BigEndian(&compressed[compressed.size() - kZlibCheck])) return std::nullopt;
    return bitmap;
}

}  // namespace

bool CanHoldPixels(std::size_t fileBytes, std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t kLargestInflation = 1032, kPixelsInAByte = 8;
    return width * height / kPixelsInAByte / kLargestInflation <= fileBytes;
}

std::optional<Bitmap> ReadPlainPng(std::span<const std::uint8_t> file) {
    if (file.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), file.begin()))
        return std::nullopt;
    Chunks chunks(file);
    Chunk chunk;
    std::optional<Header> header;
    if (!chunks.Next(chunk) || !(header = ReadHeader(chunk))) return std::nullopt;
    std::vector<std::uint8_t> compressed;
    std::span<const std::uint8_t> bandChunk;
    // The pixels' chunks follow each other, and the header comes once: a file otherwise is libpng's to refuse.
    bool pixelsEnded = false;
    while (chunks.Next(chunk)) {
        if (!IsPlain(chunk.type) || chunk.type == "IHDR") return std::nullopt;
        if (chunk.type == "IDAT") {
            if (pixelsEnded) return std::nullopt;
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
        } else {
            pixelsEnded = !compressed.empty();
        }
        if (chunk.type == "bnDS") bandChunk = chunk.data;
        if (chunk.type != "IEND") continue;
        if (!CanHoldPixels(compressed.size(), header->width, header->height)) return std::nullopt;
        // Bands that do not read leave the stream to be read whole, which it always can be.
        const std::vector<Band> bands = ReadBands(bandChunk, *header, compressed);
        std::optional<Bitmap> banded = bands.empty() ? std::nullopt : InflatedInBands(*header, compressed, bands);
        return banded ? std::move(banded) : Inflated(*header, compressed);
    }
    return std::nullopt;
}

}  // namespace qv
