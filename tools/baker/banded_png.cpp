/*
 * Encodes a bitmap as a PNG whose pixel stream can be inflated from several starting points.
 * EncodeInBands filters each row with BestFiltered and feeds it to one Deflater, which is flushed
 * at the end of each band so that the output size at that moment is the next band's offset. The
 * offsets go into a table that is written before the pixel data. PutChunk then frames the table
 * and the stream, which is cut into pieces without regard to the bands.
 */
#include "banded_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace qv::baker {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kChannels = 4;
constexpr std::size_t kPixelChunkBytes = 1 << 18;

void PutBigEndian(Bytes& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data, which is why the two
// are first joined in one buffer. The type must have four characters.
void PutChunk(std::string& file, const char* type, const Bytes& data) {
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    Bytes framing;
    PutBigEndian(framing, static_cast<std::uint32_t>(data.size()));
    file.append(framing.begin(), framing.end());
    file.append(typed.begin(), typed.end());
    framing.clear();
    PutBigEndian(framing, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    file.append(framing.begin(), framing.end());
}

// Picks the neighbour nearest to left + up - upLeft. With 10, 20 and 15 the guess is 15, so upLeft
// wins. Ties go to left, then up; a PNG reader settles them in this order too, and another order
// would garble the pixels.
std::uint8_t Paeth(int left, int up, int upLeft) {
    const int guess = left + up - upLeft;
    const int toLeft = std::abs(guess - left), toUp = std::abs(guess - up), toUpLeft = std::abs(guess - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// A row filtered each way that PNG knows; `above` is null for a row that may not look up.
Bytes Filtered(int filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    Bytes out(bytes + 1);
    out[0] = static_cast<std::uint8_t>(filter);
    for (std::size_t i = 0; i < bytes; ++i) {
        const int left = i >= kChannels ? row[i - kChannels] : 0;
        const int up = above ? above[i] : 0;
        const int upLeft = above && i >= kChannels ? above[i - kChannels] : 0;
        const int predicted = filter == 1   ? left
                              : filter == 2 ? up
                              : filter == 3 ? (left + up) / 2
                              : filter == 4 ? Paeth(left, up, upLeft)
                                            : 0;
        // The difference wraps modulo 256: 5 predicted as 10 is stored as 251, and the reader's
        // addition wraps back to 5.
        out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
    }
    return out;
}

// The filter whose bytes stray least from zero, as libpng chooses.
Bytes BestFiltered(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    Bytes best;
    long bestCost = 0;
    // Without a row above, only no filter and the left filter are tried, which keeps a band's
    // first row independent of the band before.
    for (int filter = 0; filter <= (above ? 4 : 1); ++filter) {
        Bytes candidate = Filtered(filter, row, above, bytes);
        long cost = 0;
        // Bytes count as signed, so 251 costs 5, not 251. The filter's own number at index 0 is
        // left out.
        for (std::size_t i = 1; i < candidate.size(); ++i) cost += std::abs(static_cast<std::int8_t>(candidate[i]));
        if (best.empty() || cost < bestCost) std::tie(best, bestCost) = std::pair(std::move(candidate), cost);
    }
    return best;
}

class Deflater {
public:
    Deflater() {
        if (deflateInit(&_stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("cannot start zlib");
    }
    // zlib's inner state points back to its stream, and a copy would also free that state twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&_stream); }

    void Add(const Bytes& in, int flush) {
        _stream.next_in = const_cast<Bytef*>(in.data());  // zlib's interface is not const
        _stream.avail_in = static_cast<uInt>(in.size());
        std::array<std::uint8_t, 1 << 16> buffer{};
        // A full buffer means that more output may be waiting, so the loop ends only when room is
        // left over. Then the input is used up and the flush complete. Z_BUF_ERROR merely says
        // there was nothing to do and does not count as a failure.
        do {
            _stream.next_out = buffer.data();
            _stream.avail_out = static_cast<uInt>(buffer.size());
            if (deflate(&_stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("zlib failed");
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - _stream.avail_out));
        } while (_stream.avail_out == 0);
    }

    Bytes out;

private:
    z_stream _stream{};
};

}  // namespace

int BandsFor(std::size_t pixels) {
    // Rounds to the nearest number of bands: 1,000,000 pixels give 1,080,000 / 160,000 = 6.
    // Smaller and larger results are held to the limits.
    const auto bands = static_cast<int>((pixels + kBandPixels / 2) / kBandPixels);
    return std::clamp(bands, kFewestBands, kMostBands);
}

std::string EncodeInBands(const Bitmap& bitmap, int bands) {
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const int height = bitmap.Height();
    // No more bands than rows, so that none is empty; the bitmap needs at least one row.
    bands = std::clamp(bands, 1, height);
    const std::size_t rowBytes = width * kChannels;
    Bytes pixels(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const Pixel p = bitmap.At(static_cast<int>(x), y);
            std::copy_n(std::array{p.r, p.g, p.b, p.a}.begin(), kChannels, &pixels[y * rowBytes + x * kChannels]);
        }
    }
    Deflater deflater;
    Bytes table;
    PutBigEndian(table, static_cast<std::uint32_t>(bands));
    for (int band = 0; band < bands; ++band) {
        // Spreads the remainder over the bands: 10 rows in 4 bands begin at 0, 2, 5 and 7.
        const int first = band * height / bands, end = (band + 1) * height / bands;
        PutBigEndian(table, static_cast<std::uint32_t>(first));
        // The first band starts after zlib's two header bytes. Later ones start where the full
        // flush left the output.
        PutBigEndian(table, static_cast<std::uint32_t>(band == 0 ? 2 : deflater.out.size()));
        for (int y = first; y < end; ++y) {
            const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * rowBytes];
            deflater.Add(BestFiltered(row, y > first ? row - rowBytes : nullptr, rowBytes), y + 1 < end ? Z_NO_FLUSH
                                                                                            : band + 1 < bands
                                                                                                ? Z_FULL_FLUSH
                                                                                                : Z_FINISH);
        }
    }

    std::string file = "\x89PNG\r\n\x1a\n";
    Bytes header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits of red, green, blue and alpha
    PutChunk(file, "IHDR", header);
    PutChunk(file, "sRGB", {0});
    // By PNG's rule of letter case, this name marks a chunk that readers may ignore and that
    // editors drop when they change the pixels without knowing it.
    PutChunk(file, "bnDS", table);
    // The table's offsets count through the joined data of these chunks, not through the file.
    for (std::size_t at = 0; at < deflater.out.size(); at += kPixelChunkBytes) {
        const auto from = deflater.out.begin() + static_cast<std::ptrdiff_t>(at);
        PutChunk(file, "IDAT",
                 Bytes(from, from + static_cast<std::ptrdiff_t>(std::min(kPixelChunkBytes, deflater.out.size() - at))));
    }
    PutChunk(file, "IEND", {});
    return file;
}

}  // namespace qv::baker
