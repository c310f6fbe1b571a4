// Pictures from files: decoded on the workers' threads, and uploaded as they are decoded or once a draw reads them.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/log.h"
#include "engine/async/worker_pool.h"
#include "engine/render/pictures_ahead.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// Runs on any thread. No levels when the file cannot be read. Its rows are measured across the whole picture, of
// which only `part` may be kept.
Decoded Decode(const std::filesystem::path& file, int skipped, bool mipmaps, std::optional<Texels> part) {
    std::optional<Bitmap> bitmap = Bitmap::Load(file);
    if (!bitmap) return {};
    PremultiplyAlpha(*bitmap);
    Bitmap largest = WithoutLevels(std::move(*bitmap), skipped);
    const RowCoverage rows = MeasureRows(largest);
    if (part) largest = PartOf(std::move(largest), *part, skipped);
    std::vector<Bitmap> levels = MipmapsFrom(std::move(largest), skipped, mipmaps);
    const std::uint32_t soft = SoftLevels(levels);
    return {std::move(levels), rows, soft};
}

// How a picture is read for draws that need `need` of it; none where the graphics card keeps that already. One kept
// already is read again whole: a picture that grows on the screen is then read twice at most.
std::optional<Reading> ReadingFor(const LevelNeed& need) {
    const TextureState& texture = *need.texture.State();
    if (NeedsUpload(texture)) return Reading{need.skippable, need.shrunk, need.part};
    const GpuTexture& kept = *texture.gpu;
    if (kept.unreadable ||
        (kept.skippedLevels <= need.skippable && (kept.mipmapped || !need.shrunk) && Holds(kept.part, need.part))) {
        return std::nullopt;
    }
    return Reading{0, need.shrunk || kept.mipmapped, std::nullopt};
}

std::future<Decoded> StartReading(const TextureState& texture, const Reading& reading) {
    const std::filesystem::path file = std::get<FileSource>(texture.source).file;
    const bool here = reading.mipmaps && HalvesExactly(texture.width, texture.height);
    const double pixels = static_cast<double>(texture.width) * texture.height;
    return WorkerPool::Shared().Run(
        [file, skipped = reading.skipped, here, part = reading.part] { return Decode(file, skipped, here, part); },
        pixels);
}

// A large picture's decoded levels, each in a mapping of its own, go back to the kernel on a worker: a pan's ground's
// took the game's thread 1.2 ms.
void LetGo(std::vector<Bitmap>& levels) {
    std::size_t bytes = 0;
    for (const Bitmap& level : levels) bytes += level.bytes.size();
    if (bytes >= HeapRoom::kMappedApart) WorkerPool::Shared().Run([gone = std::move(levels)] {});
}

// The size of the largest level that the graphics card keeps of a picture read so.
std::pair<int, int> KeptSize(const TextureState& texture, int skipped, const std::optional<Texels>& part) {
    const Texels kept = part.value_or(Texels{0, 0, texture.width, texture.height});
    return {(kept.right - kept.left) >> skipped, (kept.top - kept.bottom) >> skipped};
}

// A reading that holds what either does: every level that either keeps, the mipmaps if either has them, and the part
// round both.
Reading Joined(const Reading& a, const Reading& b) {
    const std::optional<Texels> part = a.part && b.part ? std::optional(Union(*a.part, *b.part)) : std::nullopt;
    return {std::min(a.skipped, b.skipped), a.mipmaps || b.mipmaps, part};
}

// The reading begun ahead for a picture, if any.
template <typename Readings>
auto FindAhead(Readings& readings, const TextureState& texture) {
    return std::ranges::find(readings, &texture, [](const auto& ahead) { return ahead.texture.State(); });
}

}  // namespace

std::size_t StorageBytes(const TextureState& texture, int skipped, bool mipmaps, const std::optional<Texels>& part) {
    const auto [width, height] = KeptSize(texture, skipped, part);
    return HeapRoom::PictureBytes(width, height, mipmaps ? MipmapCount(width, height, skipped) : 1);
}

// A new screen's pictures are decoded side by side. A picture kept without a level, the mipmaps or a part of it that a
// draw now reads is read again, before that draw.
void Renderer::Device::LoadFiles(const DrawList& list, int width, int height) {
    std::vector<Load> loads = StartDecoding(list, width, height);
    if (_roomForNewScreen) {
        std::vector<std::size_t> storage;
        for (const Load& load : loads)
            storage.push_back(StorageBytes(*load.texture.State(), load.skipped, load.mipmaps, load.part));
        _room.Make(storage);
    }
    // Those whose mipmaps are drawn ready the program for them while their decoding begins.
    for (const Load& load : loads) {
        const TextureState& texture = *load.texture.State();
        if (!load.mipmaps || HalvesExactly(texture.width, texture.height)) continue;
        const auto [width, height] = KeptSize(texture, load.skipped, load.part);
        _mipmaps.Ready(width, height);
    }
    // Each is uploaded as soon as it is decoded, while the larger ones are still being decoded.
    while (!loads.empty()) {
        const auto decoded = std::ranges::find_if(loads, [](const Load& load) {
            return load.levels.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
        });
        if (decoded == loads.end()) {
            if (!_mipmaps.Step()) loads.front().levels.wait_for(std::chrono::milliseconds(1));
            continue;
        }
        Decoded picture = decoded->levels.get();
        Load load = {decoded->texture, decoded->skipped, decoded->mipmaps, decoded->part, {}, std::move(decoded->kept)};
        loads.erase(decoded);
        UploadDecoded(std::move(load), std::move(picture), loads);
    }
    _mipmaps.Finish();
}

std::vector<Renderer::Device::Load> Renderer::Device::StartDecoding(const DrawList& list, int width, int height) {
    std::vector<Load> loads;
    const bool settling = budget.Settling();
    for (const LevelNeed& need : FileLevelNeeds(list, width, height, settling)) {
        TextureState& texture = *need.texture.State();
        budget.NoteDrawn(texture);
        if (settling) budget.NoteNeed(need);
        const std::optional<Reading> needed = ReadingFor(need);
        if (!needed) continue;
        const std::optional<Reading> reading = Taken(texture, *needed);
        std::shared_ptr<GpuTexture> kept;
        if (!NeedsUpload(texture)) {
            kept = texture.gpu;
            // One that waits for a draw of an outer list is kept as it was read, until it is read again.
            if (const auto waiting = Waiting(&texture); waiting != _pending.end()) UploadWaiting(waiting);
        }
        texture.gpu = NewTexture(texture.options);
        // As it will be kept, for a draw that reads it before its upload.
        texture.gpu->skippedLevels = reading->skipped;
        texture.gpu->mipmapped = reading->mipmaps;
        texture.gpu->part = reading->part;
        loads.push_back({need.texture, reading->skipped, reading->mipmaps, reading->part, Read(texture, *reading),
                         std::move(kept)});
        loadedFiles = true;
    }
    return loads;
}

bool Renderer::Device::FilesReadAhead(const DrawList& list, int width, int height) {
    bool read = true;
    for (const LevelNeed& need : FileLevelNeeds(list, width, height)) {
        const std::optional<Reading> reading = ReadingFor(need);
        if (!reading) KeptAhead(need);
        if (!reading) continue;
        read = ReadAhead(need.texture, *reading, false) && read;
    }
    return read;
}

bool Renderer::Device::ReadAhead(const Texture& texture, const Reading& asked, bool forSettle) {
    std::vector<ReadingAhead>& readings = forSettle ? _readAgainAhead : _readAhead;
    auto ahead = FindAhead(readings, *texture.State());
    // Asked again otherwise, as for another icon of the same sheet on another plate, what is read holds both, for a
    // draw of either: the last asking alone left the other's draw to read the picture again in its frame. What the
    // settle reads again is taken only as it stands.
    const Reading reading = ahead != readings.end() && !forSettle ? Joined(ahead->reading, asked) : asked;
    if (ahead == readings.end() || ahead->reading != reading) {
        if (ahead != readings.end()) readings.erase(ahead);
        readings.push_back({texture, reading, StartReading(*texture.State(), reading)});
        ahead = std::prev(readings.end());
    }
    ahead->age = 0;
    return ahead->levels.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Those that a new screen will read again smaller once it settles are read ahead in its last frames before, as the
// frame after would read them, so that it waits for none of them.
void Renderer::Device::ReadAsked() {
    for (PicturesAhead& ahead : TakePicturesAhead()) {
        FilesReadAhead(ahead.picture, ahead.width, ahead.height);
        if (ahead.asDrawn == AsDrawn::Yes) _levelsAsked.push_back({std::move(ahead.picture)});
    }
    constexpr int kFramesReadingAhead = 3;
    for (const LevelNeed& need : budget.ReadAgainSoon(kFramesReadingAhead))
        ReadAhead(need.texture, Reading{need.skippable, need.shrunk, need.part}, true);
}

Reading Renderer::Device::Taken(const TextureState& texture, const Reading& reading) const {
    for (const auto* readings : {&_readAhead, &_readAgainAhead}) {
        const auto ahead = FindAhead(*readings, texture);
        if (ahead == readings->end()) continue;
        const Reading& read = ahead->reading;
        // What the settle reads again is taken only as it stands: a larger level would draw other pixels than the
        // frame after the settle draws on its own.
        if (readings == &_readAgainAhead) return reading;
        const bool holds =
            read.skipped <= reading.skipped && (read.mipmaps || !reading.mipmaps) && Holds(read.part, reading.part);
        return holds ? read : reading;
    }
    return reading;
}

std::future<Decoded> Renderer::Device::Read(const TextureState& texture, const Reading& reading) {
    for (auto* readings : {&_readAhead, &_readAgainAhead}) {
        const auto ahead = FindAhead(*readings, texture);
        if (ahead == readings->end()) continue;
        std::future<Decoded> levels = std::move(ahead->levels);
        const bool same = ahead->reading == reading;
        readings->erase(ahead);
        return same ? std::move(levels) : StartReading(texture, reading);
    }
    return StartReading(texture, reading);
}

void Renderer::Device::LetReadAheadGo() {
    constexpr int kFramesWaiting = 60;
    std::erase_if(_readAhead, [](ReadingAhead& ahead) { return ++ahead.age > kFramesWaiting; });
    // The frame after the settle took what it draws.
    if (!budget.Settling()) _readAgainAhead.clear();
}

void Renderer::Device::UploadDecoded(Load load, Decoded decoded, std::span<const Load> others) {
    auto& [levels, rows, soft] = decoded;
    if (levels.empty()) {
        load.part = std::nullopt;
        Log::Error("[Texture] Cannot read the picture {}",
                   std::get<FileSource>(load.texture.State()->source).file.string());
        if (load.kept) {
            // The picture as it was kept draws on, rather than a blank, and is not asked for again.
            load.kept->unreadable = true;
            load.texture.State()->gpu = load.kept;
            return;
        }
        levels.push_back(Bitmap::Blank(1, 1));
    }
    load.texture.State()->rows = rows;
    load.texture.State()->softLevels = soft;
    // Once every picture is decoded, the rest wait for the draws that read them, so that the rasteriser paints
    // the first of those while the others are uploaded. One whose mipmaps the graphics card draws goes at once.
    const int count = load.mipmaps ? MipmapCount(levels.front().width, levels.front().height, load.skipped) : 1;
    const bool decoding = std::ranges::any_of(others, [](const Load& other) {
        return other.levels.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    });
    Pending picture{load.texture, std::move(levels), load.skipped, load.mipmaps, load.part};
    if (decoding || std::ssize(picture.levels) < count) {
        Upload(picture);
        LetGo(picture.levels);
    } else {
        _pending.push_back(std::move(picture));
    }
    _mipmaps.Step();
}

void Renderer::Device::Upload(const Pending& picture) {
    UploadLevels(*picture.texture.State()->gpu, picture.levels, picture.skipped, picture.mipmaps, &_mipmaps,
                 picture.part, UploadRoom(*picture.texture.State()));
    UploadTaken(*picture.texture.State());
    budget.NoteUploaded(picture.texture);
}

// Uploads what a draw reads that awaits its upload. What was drawn before the first upload is handed to the
// rasteriser first, so that it paints while the pictures of later draws are uploaded.
void Renderer::Device::UploadFor(const Batch& batch, Handing& handing) {
    for (const TextureState* texture : batch.textures) {
        const auto waiting = Waiting(texture);
        if (!texture || waiting == _pending.end()) continue;
        if (handing.draws > 0 && handing.handed == 0) handing.HandOver();
        handing.bytes += UploadWaiting(waiting);
    }
}

std::vector<Renderer::Device::Pending>::iterator Renderer::Device::Waiting(const TextureState* texture) {
    return std::ranges::find(_pending, texture, [](const Pending& p) { return p.texture.State(); });
}

std::size_t Renderer::Device::UploadWaiting(std::vector<Pending>::iterator waiting) {
    std::size_t bytes = 0;
    for (const Bitmap& level : waiting->levels) bytes += level.bytes.size();
    Upload(*waiting);
    LetGo(waiting->levels);
    _pending.erase(waiting);
    return bytes;
}

void Renderer::Device::UploadIfWaiting(const TextureState* texture) {
    if (const auto waiting = Waiting(texture); waiting != _pending.end()) UploadWaiting(waiting);
}

void Renderer::Device::UploadRest() {
    for (Pending& picture : _pending) {
        Upload(picture);
        LetGo(picture.levels);
    }
    _pending.clear();
}

}  // namespace qv
