/*
 * Checks a fast PNG reader against libpng. Pictures are encoded by libpng, taken from the baked
 * textures, or put together chunk by chunk, then read by ReadPlainPng and compared with the source
 * pattern or with libpng's own decoding. A file of an unusual kind must give nothing from
 * ReadPlainPng, and several tests then write it to disk and load it through Bitmap::Load to see
 * how it is handled there. To damage a file in one respect alone, helpers split it into chunks,
 * change one, and join them with fresh checks. Bitmaps hold their bottom row first while PNG
 * stores the top row first, so each helper that crosses between them turns the rows over.
 */
#include "engine/render/plain_png.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>

#include "base/asset_files.h"
#include "base/format.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// Noise in the lower half, so that each filter has something to predict, and steps in the upper half, where a
// prediction often has two equally good neighbours.
Bitmap Pattern(int width, int height) {
    Bitmap bitmap = Bitmap::Blank(width, height);
    for (std::size_t i = 0; i < bitmap.bytes.size(); ++i) {
        // Four bytes make a pixel, so i / 4 is the pixel's index, which the width splits into
        // column and row; row 0 is the bottom one.
        const std::size_t x = i / 4 % static_cast<std::size_t>(width), y = i / 4 / static_cast<std::size_t>(width);
        const std::size_t noise = (i * 37) ^ (i / 7) ^ (i % 5 == 0 ? 0xff : 0);
        // Plateaus three pixels wide and two rows high, each channel 60 above the last. The sum
        // may pass 255 and wraps in the cast: x 7, y 12, channel 1 gives 80 + 240 + 60 = 380,
        // stored as 124.
        const std::size_t steps = x / 3 * 40 + y / 2 * 40 + i % 4 * 60;
        bitmap.bytes[i] = static_cast<std::uint8_t>(y < static_cast<std::size_t>(height) / 2 ? noise : steps);
    }
    return bitmap;
}

// The defaults describe a picture that ReadPlainPng takes; a test names just the fields in which
// its file departs from them.
struct Writing {
    int colourType = PNG_COLOR_TYPE_RGBA;
    int depth = 8;
    int interlace = PNG_INTERLACE_NONE;
    int filters = PNG_FILTER_NONE;
    bool sRgb = true;
    // Called once the header is set but before it is written, the last moment at which a chunk can
    // still be added ahead of the pixels.
    std::function<void(png_structp, png_infop)> more = {};
};

// libpng's write callback: the io pointer is the vector that Encoded registered, which has to
// outlive the writing.
void AppendTo(png_structp png, png_bytep data, png_size_t size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + size);
}

// The bitmap as libpng writes it, rows from the top.
std::vector<std::uint8_t> Encoded(const Bitmap& bitmap, const Writing& writing) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, &AppendTo, nullptr);
    png_set_IHDR(png, info, bitmap.width, bitmap.height, writing.depth, writing.colourType, writing.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A single filter is used for the rows as given, while PNG_ALL_FILTERS lets libpng pick one
    // for each row, so that filters mix within one file.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, writing.filters);
    if (writing.sRgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (writing.more) writing.more(png, info);
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first; the swap tells libpng that the rows handed to it
    // are low byte first.
    if (writing.depth == 16) png_set_swap(png);
    // Seven passes for Adam7 and one otherwise. libpng picks each pass's pixels itself, so every
    // pass must be given all the rows again.
    const int passes = png_set_interlace_handling(png);
    const int channels = writing.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width * channels * writing.depth / 8));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = bitmap.height - 1; y >= 0; --y) {
            // The remainder keeps the index within the bitmap's row when the file's row is longer:
            // at 9 pixels, 16 bits a channel need 72 bytes and take the 36 there are twice. RGB
            // takes the first 27 of them as they come, alpha bytes included, so neither kind holds
            // the pattern's own colours.
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = bitmap.bytes[static_cast<std::size_t>(y * bitmap.width * 4) + i % (bitmap.width * 4)];
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An odd size on purpose: rows of 148 bytes, which is no multiple of 8 or 16, and a middle row
// that belongs to neither half evenly.
TEST(PlainPng, ReadsRowsOfEveryFilterAsTheyWereWritten) {
    const Bitmap pattern = Pattern(37, 23);
    for (const int filters :
         {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
        SCOPED_TRACE(filters);
        const std::optional<Bitmap> read = ReadPlainPng(Encoded(pattern, {.filters = filters}));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, 37);
        EXPECT_EQ(read->height, 23);
        EXPECT_EQ(read->bytes, pattern.bytes);
    }
}

// Each kind must give nothing here and still load through Bitmap::Load. Just the width is
// compared, since Encoded does not keep the pattern's colours for some of these kinds.
TEST(PlainPng, LeavesEveryOtherKindOfPictureToLibpng) {
    const Bitmap pattern = Pattern(9, 6);
    // A gamma of 1.0 declares the samples linear, so their bytes cannot be taken as they stand for
    // sRGB; the sRGB chunk is left out of this file.
    const auto gamma = [](png_structp png, png_infop info) { png_set_gAMA(png, info, 1.0); };
    // PNG allows a palette beside full colours as a mere suggestion, so the pixels stay RGBA and
    // the extra chunk is the one difference.
    const auto palette = [](png_structp png, png_infop info) {
        const png_color colours[] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, colours, 2);
    };
    const struct {
        const char* kind;
        Writing writing;
    } kinds[] = {
        {"colours without alpha", {.colourType = PNG_COLOR_TYPE_RGB}},
        {"16 bits a channel", {.depth = 16}},
        {"interlaced", {.interlace = PNG_INTERLACE_ADAM7}},
        {"a gamma to convert", {.sRgb = false, .more = gamma}},
        {"a palette beside the colours", {.more = palette}},
    };
    TempFolder folder;
    for (const auto& [kind, writing] : kinds) {
        SCOPED_TRACE(kind);
        const std::vector<std::uint8_t> file = Encoded(pattern, writing);
        EXPECT_FALSE(ReadPlainPng(file));
        const std::string path = folder.Path() + "/picture.png";
        // The stream is a temporary, closed and flushed at the end of this statement, so the load
        // below finds the whole file. Each round overwrites the last one's file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
        const std::optional<Bitmap> read = Bitmap::Load(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, 9);
    }
}

TEST(PlainPng, RefusesAFileThatIsCutShortOrDamaged) {
    const std::vector<std::uint8_t> whole = Encoded(Pattern(16, 16), {});
    // Shows that the untouched file reads, so that the refusals below can come from the damage
    // alone.
    ASSERT_TRUE(ReadPlainPng(whole));
    std::vector<std::uint8_t> damaged = whole;
    damaged[damaged.size() / 2] ^= 0x10;
    EXPECT_FALSE(ReadPlainPng(damaged));
    // Twenty bytes take away the 12 of IEND, the 4 of the pixel chunk's check and the last 4 of
    // its data.
    EXPECT_FALSE(ReadPlainPng(std::span(whole).first(whole.size() - 20)));
    // One byte short of the signature's eight.
    EXPECT_FALSE(ReadPlainPng(std::span(whole).first(7)));
    EXPECT_FALSE(ReadPlainPng({}));
}

// The pixels as libpng's simplified reading gives them, bottom row first; nothing for a file that it refuses.
std::optional<Bitmap> ReadByLibpng(std::span<const std::uint8_t> file) {
    png_image image{};
    // libpng refuses an image whose version is not set beforehand.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    // Set after the header is read, because that step fills in the file's own format; this asks
    // for RGBA whatever the file holds.
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap = Bitmap::Blank(static_cast<int>(image.width), static_cast<int>(image.height));
    // A negative stride has libpng put the top row last in the buffer, which is the order of a
    // Bitmap: 16 pixels wide gives -64.
    const auto stride = -static_cast<png_int_32>(image.width * 4);
    if (!png_image_finish_read(&image, nullptr, bitmap.bytes.data(), stride, nullptr)) return std::nullopt;
    return bitmap;
}

bool Same(const Bitmap& a, const Bitmap& b) { return a.width == b.width && a.height == b.height && a.bytes == b.bytes; }

// A file's chunks after its signature, each whole: its length, type, data and check.
std::vector<std::vector<std::uint8_t>> ChunksOf(const std::vector<std::uint8_t>& file) {
    std::vector<std::vector<std::uint8_t>> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        chunks.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        at += 12 + length;
    }
    return chunks;
}

// The view points into the chunk, so it holds just as long as the chunk lives unchanged.
std::string_view ChunkType(const std::vector<std::uint8_t>& chunk) {
    return {reinterpret_cast<const char*>(chunk.data() + 4), 4};
}

std::vector<std::uint8_t> ChunkOf(std::string_view type, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> chunk;
    const auto append = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    append(static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The check covers type and data but not the length, hence the 4 skipped. It is worked out
    // before append adds its bytes, so it does not cover itself.
    append(libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

// Joins the chunks in the order given without checking it, which lets a test build a file out of
// order.
std::vector<std::uint8_t> FileOf(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// The pixels split over two IDAT chunks read as one; a header again, or pixels that go on after another chunk, are
// out of order, and left to libpng, so that a picture loads as libpng reads it (which refuses all but a header after
// the pixels).
TEST(PlainPng, LeavesChunksOutOfOrderToLibpng) {
    const Bitmap pattern = Pattern(16, 16);
    // Without the sRGB chunk the file is down to the three chunks that the test moves about.
    const std::vector<std::vector<std::uint8_t>> chunks = ChunksOf(Encoded(pattern, {.sRgb = false}));
    ASSERT_EQ(chunks.size(), 3u);  // IHDR, IDAT, IEND
    // Leaves out the length and type in front and the check behind: a chunk of 100 bytes gives the
    // 88 from byte 8 on. The span views chunks, which must stay as it is while the pieces are
    // made.
    const std::span<const std::uint8_t> pixels = std::span(chunks[1]).subspan(8, chunks[1].size() - 12);
    const std::vector<std::uint8_t> first = ChunkOf("IDAT", pixels.first(pixels.size() / 2));
    const std::vector<std::uint8_t> second = ChunkOf("IDAT", pixels.subspan(pixels.size() / 2));
    // The size is given by hand because the text holds a zero byte, which parts the keyword from
    // its value and would end a plain string early.
    const std::vector<std::uint8_t> text = ChunkOf("tEXt", std::span(reinterpret_cast<const std::uint8_t*>("a\0b"), 3));

    const std::optional<Bitmap> split = ReadPlainPng(FileOf({chunks[0], first, second, chunks[2]}));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->bytes, pattern.bytes);
    // Another chunk before the first or after the last piece of the pixels does not part them, so
    // the file still reads.
    EXPECT_TRUE(ReadPlainPng(FileOf({chunks[0], text, first, second, text, chunks[2]})));

    const struct {
        const char* order;
        std::vector<std::uint8_t> file;
    } disorders[] = {
        {"a second header", FileOf({chunks[0], chunks[0], chunks[1], chunks[2]})},
        {"a header after the pixels", FileOf({chunks[0], chunks[1], chunks[0], chunks[2]})},
        {"pixels on after another chunk", FileOf({chunks[0], first, text, second, chunks[2]})},
    };
    TempFolder folder;
    for (const auto& [order, file] : disorders) {
        SCOPED_TRACE(order);
        EXPECT_FALSE(ReadPlainPng(file));
        const std::string path = folder.Path() + "/picture.png";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
        const std::optional<Bitmap> loaded = Bitmap::Load(path);
        const std::optional<Bitmap> expected = ReadByLibpng(file);
        // Whether the picture loads at all must agree first; the pixels are compared just when
        // both readers gave some.
        ASSERT_EQ(loaded.has_value(), expected.has_value());
        if (loaded) EXPECT_TRUE(Same(*loaded, *expected));
    }
}

// The file with another size in its header, and the header's check made again.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> file, std::uint32_t width, std::uint32_t height) {
    // The header's width and height follow the signature, the chunk's length and its type.
    constexpr std::size_t kSizes = 16;
    for (int i = 0; i < 4; ++i) {
        file[kSizes + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        file[kSizes + 4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The type and the 13 bytes of header data, 17 from byte 12 on. Without a new check the header
    // would be refused for its old one, and the claimed size would never be tried.
    const std::uint32_t crc = libdeflate_crc32(0, file.data() + kSizes - 4, 17);
    for (int i = 0; i < 4; ++i) file[kSizes + 13 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return file;
}

// A header may claim any size: one that is empty, or whose rows would not fit in memory, is left to libpng.
TEST(PlainPng, LeavesAHeaderOfNoSizeOrOfAnOverflowingOneToLibpng) {
    const std::vector<std::uint8_t> whole = Encoded(Pattern(4, 4), {});
    // Besides zero, sizes that wrap in narrow arithmetic: 0x40000001 pixels of 4 bytes come to
    // just 4 in 32 bits, and a square of 1 << 15 to 0, either of which could pass for a small
    // picture.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {0, 4}, {4, 0}, {0xFFFFFFFF, 4}, {4, 0xFFFFFFFF}, {0x40000001, 0x40000001}, {1 << 15, 1 << 15}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        EXPECT_FALSE(ReadPlainPng(WithClaimedSize(whole, width, height)));
    }
}

// The most memory the process has held so far, which Linux counts in kilobytes. It does not fall
// when memory is freed, so a passing allocation still shows afterwards.
long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A damaged header may claim far more pixels than its file could fill: either reader refuses it before the pixels
// take any memory, where libpng's own limit of a million a side would have asked for terabytes.
TEST(PlainPng, RefusesAHeaderLargerThanItsFileCouldFill) {
    const std::vector<std::uint8_t> whole = Encoded(Pattern(4, 4), {});
    TempFolder folder;
    const std::string path = folder.Path() + "/picture.png";
    const long before = PeakMemoryKb();
    // At 4 bytes a pixel these claim 1 GiB, 4 TB and 1.6 GB, so even the smallest, once filled,
    // would go far past the 100 MB allowed below.
    for (const auto& [width, height] : {std::pair{1u << 14, 1u << 14}, {1'000'000u, 1'000'000u}, {50'000u, 8'000u}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        const std::vector<std::uint8_t> file = WithClaimedSize(whole, width, height);
        EXPECT_FALSE(ReadPlainPng(file));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
        EXPECT_FALSE(Bitmap::Load(path));
    }
    EXPECT_LT(PeakMemoryKb() - before, 100'000);
}

std::optional<std::vector<std::uint8_t>> BakedFile(const std::string& name) {
    const std::optional<std::string> text = AssetFiles::Read(name);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

// Tells just that a band table is present, not that it is right. The small first letter of bnDS
// marks a chunk that a reader may pass over, so libpng still reads such files.
bool IsInBands(const std::vector<std::uint8_t>& file) {
    return std::ranges::any_of(ChunksOf(file), [](const auto& chunk) { return ChunkType(chunk) == "bnDS"; });
}

// Every picture that the baker writes, read as libpng reads it; the large ones are written in bands.
TEST(PlainPng, ReadsEveryBakedPictureAsLibpngDoes) {
    int pictures = 0, banded = 0;
    for (const std::string& name : AssetFiles::List("textures")) {
        if (!name.ends_with(".png")) continue;
        SCOPED_TRACE(name);
        ++pictures;
        const std::optional<std::vector<std::uint8_t>> file = BakedFile(name);
        ASSERT_TRUE(file);
        const std::span<const std::uint8_t> content(*file);
        const std::optional<Bitmap> plain = ReadPlainPng(content);
        ASSERT_TRUE(plain);
        const std::optional<Bitmap> expected = ReadByLibpng(content);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(Same(*plain, *expected));
        if (IsInBands(*file)) ++banded;
    }
    // Without these floors the test would pass on an empty folder, or on one where no picture has
    // bands.
    EXPECT_GT(pictures, 100);
    EXPECT_GT(banded, 5);
}

// Bands that a damaged or hand-made file lists wrongly leave its pixels to be read whole, as libpng reads them.
TEST(PlainPng, ReadsAPictureWholeWhenItsBandsDoNotRead) {
    std::optional<std::vector<std::uint8_t>> banded;
    for (const std::string& name : AssetFiles::List("textures")) {
        // Stops at the first banded picture. If there is none, the variable is left with the last
        // picture tried, which is why the assertion below asks about the bands again.
        if (name.ends_with(".png") && (banded = BakedFile(name)) && IsInBands(*banded)) break;
    }
    ASSERT_TRUE(banded && IsInBands(*banded));
    const std::optional<Bitmap> expected = ReadByLibpng(*banded);
    ASSERT_TRUE(expected);
    const std::vector<std::vector<std::uint8_t>> chunks = ChunksOf(*banded);
    const auto table = std::ranges::find_if(chunks, [](const auto& chunk) { return ChunkType(chunk) == "bnDS"; });
    // The table's data without the chunk's length, type and check, so that the offsets below count
    // from the table's first byte.
    const std::vector<std::uint8_t> listed(table->begin() + 8, table->end() - 4);
    // After the count, each band's first row and offset.
    const auto put = [](std::vector<std::uint8_t>& data, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    // Reads from the untouched table, so a damage can be worked out from the original numbers.
    const auto at = [&](std::size_t at) {
        return std::uint32_t{listed[at]} << 24 | std::uint32_t{listed[at + 1]} << 16 |
               std::uint32_t{listed[at + 2]} << 8 | listed[at + 3];
    };
    // The count lies at 0, then 8 bytes a band: band 1's first row at 12 and its offset at 16,
    // band 2's first row at 20, so the table must list at least three bands. A single band is the
    // count and one entry, 12 bytes.
    const struct {
        const char* damage;
        std::function<void(std::vector<std::uint8_t>&)> make;
    } damages[] = {
        {"a band's first row moved", [&](auto& data) { put(data, 12, at(12) + 1); }},
        {"a band beginning inside another's bytes", [&](auto& data) { put(data, 16, at(16) + 3); }},
        {"bands out of order", [&](auto& data) { put(data, 12, at(20) + 1); }},
        {"more bands than it lists", [&](auto& data) { put(data, 0, at(0) + 1); }},
        {"a single band", [&](auto& data) { put(data, 0, 1), data.resize(12); }},
        {"no table at all", [&](auto& data) { data.clear(); }},
    };
    for (const auto& [damage, make] : damages) {
        SCOPED_TRACE(damage);
        std::vector<std::uint8_t> data = listed;
        make(data);
        std::vector<std::vector<std::uint8_t>> changed = chunks;
        // ChunkOf makes the check anew, so the chunk itself is sound and just what it lists is
        // wrong. The table keeps its place among the chunks.
        changed[static_cast<std::size_t>(table - chunks.begin())] = ChunkOf("bnDS", data);
        const std::optional<Bitmap> read = ReadPlainPng(FileOf(changed));
        // Wrong bands are no reason to give the file up: the plain reader must still return the
        // picture itself.
        ASSERT_TRUE(read);
        EXPECT_TRUE(Same(*read, *expected));
    }
}

// A picture in bands made by hand: each band's rows, unfiltered, in a stored block of deflate, and the blocks one after
// the other in a zlib stream.
struct HandBanded {
    std::vector<std::uint8_t> header = {0x78, 0x01};
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint32_t> firstRows;
    // Adler-32 starts from 1, and InHandBands carries it on from band to band.
    std::uint32_t check = 1;  // Adler-32 of every band's rows
};

HandBanded InHandBands(const Bitmap& picture, int bands) {
    HandBanded made;
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 4;
    for (int band = 0; band < bands; ++band) {
        // Each band ends where the next begins, so no row is missed or repeated even when the
        // division is uneven: 10 rows in 3 bands split at 3 and 6.
        const int first = picture.height * band / bands, end = picture.height * (band + 1) / bands;
        std::vector<std::uint8_t> rows;
        for (int y = first; y < end; ++y) {
            // Row y counts from the top and the bitmap from the bottom, so the top row of 12 is
            // the bitmap's row 11.
            const auto from = picture.bytes.begin() + static_cast<std::ptrdiff_t>((picture.height - 1 - y) * rowBytes);
            // The filter byte that opens each row; 0 means unfiltered.
            rows.push_back(0);
            rows.insert(rows.end(), from, from + static_cast<std::ptrdiff_t>(rowBytes));
        }
        // A stored block gives its length in 16 bits, so a band may hold at most 65535 bytes,
        // filter bytes included.
        const auto length = static_cast<std::uint16_t>(rows.size());
        // The first byte's lowest bit marks the stream's last block, and the zero bits above it
        // mean stored. Then come the length and its complement, low byte first: 4 rows of 97 bytes
        // are 388, or 0x0184, written 84 01 7b fe.
        std::vector<std::uint8_t> block = {static_cast<std::uint8_t>(band + 1 == bands), std::uint8_t(length),
                                           std::uint8_t(length >> 8), std::uint8_t(~length),
                                           std::uint8_t(~length >> 8)};
        block.insert(block.end(), rows.begin(), rows.end());
        made.check = libdeflate_adler32(made.check, rows.data(), rows.size());
        made.blocks.push_back(std::move(block));
        made.firstRows.push_back(static_cast<std::uint32_t>(first));
    }
    return made;
}

std::vector<std::uint8_t> FileOf(const Bitmap& picture, const HandBanded& banded) {
    std::vector<std::uint8_t> stream = banded.header, table, header;
    const auto put = [](std::vector<std::uint8_t>& to, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    put(table, static_cast<std::uint32_t>(banded.blocks.size()));
    for (std::size_t band = 0; band < banded.blocks.size(); ++band) {
        put(table, banded.firstRows[band]);
        // Offsets count from the start of the zlib stream, so the first band follows the 2 bytes
        // of header. With blocks of 393 bytes the next ones lie at 395 and 788. The offset must be
        // taken before the block is added.
        put(table, static_cast<std::uint32_t>(band == 0 ? 2 : stream.size()));
        stream.insert(stream.end(), banded.blocks[band].begin(), banded.blocks[band].end());
    }
    put(stream, banded.check);
    put(header, static_cast<std::uint32_t>(picture.width));
    put(header, static_cast<std::uint32_t>(picture.height));
    // Eight bits a channel, colour type 6 for RGBA, and zeros for the standard compression, the
    // standard filters and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    return FileOf({ChunkOf("IHDR", header), ChunkOf("bnDS", table), ChunkOf("IDAT", stream), ChunkOf("IEND", {})});
}

// A stream whose bands each read, but which does not read whole as a zlib stream, is what libpng makes of it.
TEST(PlainPng, ReadsBandsOnlyOfAStreamThatReadsWhole) {
    const Bitmap pattern = Pattern(24, 12);
    // The undamaged file must read first, which shows that the hand-made layout is right and that
    // what follows comes from the damage.
    const std::optional<Bitmap> sound = ReadPlainPng(FileOf(pattern, InHandBands(pattern, 3)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->bytes, pattern.bytes);
    // Each leaves the bands' rows intact. A last-block mark on band 0 ends the stream there, and
    // an added byte shifts what is read as the check. The header 78 bb passes its own test, being
    // a multiple of 31, but asks for a dictionary; 00 00 does not name deflate.
    const struct {
        const char* damage;
        std::function<void(HandBanded&)> make;
    } damages[] = {
        {"the stream ends with the first band", [](HandBanded& banded) { banded.blocks[0][0] = 1; }},
        {"bytes after the stream's end", [](HandBanded& banded) { banded.blocks.back().push_back(0); }},
        {"a wrong check", [](HandBanded& banded) { banded.check ^= 1; }},
        {"a preset dictionary", [](HandBanded& banded) { banded.header = {0x78, 0xbb}; }},
        {"no zlib header", [](HandBanded& banded) { banded.header = {0x00, 0x00}; }},
    };
    for (const auto& [damage, make] : damages) {
        SCOPED_TRACE(damage);
        HandBanded banded = InHandBands(pattern, 3);
        make(banded);
        const std::vector<std::uint8_t> file = FileOf(pattern, banded);
        const std::optional<Bitmap> read = ReadPlainPng(file), expected = ReadByLibpng(file);
        // Giving nothing is a right answer too, as the file is then left to libpng; a picture that
        // is returned must be the one libpng reads.
        if (!read) continue;
        EXPECT_TRUE(expected);
        if (expected) EXPECT_TRUE(Same(*read, *expected));
    }
}

}  // namespace
}  // namespace qv
