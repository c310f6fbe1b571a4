#include "engine/render/gpu.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/render/read_back_memory.h"

namespace qv {
namespace {

constexpr const char* kVertexHead = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 vertexUv;
layout(location = 2) in vec4 vertexColor;
layout(location = 3) in vec2 vertexField;
layout(location = 4) in float vertexSlot;
uniform vec4 toClip;
out vec2 uv;
out vec4 color;
flat out vec2 field;
flat out float slot;
)";

// A texture that holds only a part of its picture is read where the part has the picture's texel.
std::string VertexShader(int slots) {
    const std::string body = R"(
    gl_Position = vec4(position * toClip.xy + toClip.zw, 0.0, 1.0);
    color = vertexColor;
    field = vertexField;
    slot = vertexSlot;
})";
    if (slots == 0) return kVertexHead + ("void main() {\n    uv = vertexUv;" + body);
    return kVertexHead + fmt::format("uniform vec4 parts[{}];\n", slots) +
           "void main() {\n    vec4 part = parts[int(vertexSlot)];\n    uv = vertexUv * part.xy + part.zw;" + body;
}

constexpr const char* kFragmentHead = R"(#version 300 es
precision highp float;
in vec2 uv;
in vec4 color;
flat in vec2 field;
flat in float slot;
out vec4 result;
)";

constexpr const char* kInk = R"(
vec4 Ink() {
    vec4 texel = Sample();
    return field.y > 0.0 ? vec4(clamp((texel.r - field.x) * field.y + 0.5, 0.0, 1.0)) : texel;
}
)";

// Five taps between pixels stand for a bell curve over nine.
constexpr const char* kBlur = R"(
uniform vec2 blurStep;
vec4 Pair(float distance) {
    return texture(textures[0], uv + blurStep * distance) + texture(textures[0], uv - blurStep * distance);
}
void main() { result = texture(textures[0], uv) * 0.227028 + Pair(1.384615) * 0.316216 + Pair(3.230769) * 0.07027; })";

// The strength at each pixel from its distance to the middle of the picture, in radii: each stretch between two
// stops adds its slope over as much of it as lies nearer; beyond the last, the last stop's. The stops are the
// program's constants, since a software rasteriser reads a uniform at every pixel, for half again what the sum costs.
std::string FalloffMain(std::span<const FalloffStop> stops) {
    std::string source =
        fmt::format("void main() {{\n    float distance = length(uv * 2.0 - 1.0);\n    float strength = {:#.9g};\n",
                    stops.empty() ? 0.0f : stops.front().strength);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const float length = stops[i].distance - stops[i - 1].distance;
        if (length <= 0) continue;
        source += fmt::format("    strength += {:#.9g} * clamp(distance - {:#.9g}, 0.0, {:#.9g});\n",
                              (stops[i].strength - stops[i - 1].strength) / length, stops[i - 1].distance, length);
    }
    return source + "    result = color * strength;\n}";
}

// A strip of four corners covering the target, with no vertex buffer.
constexpr const char* kMipmapVertexShader = R"(#version 300 es
out vec2 uv;
void main() {
    uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
})";

// Between four texels of the larger picture, linear filtering gives their mean.
constexpr const char* kMipmapFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D larger;
in vec2 uv;
out vec4 result;
void main() { result = texture(larger, uv); })";

// Samplers can only be indexed by constants. The bias picks the larger of the two nearest mipmaps, which keeps shrunken
// art sharp.
std::string SampleFunction(int slots) {
    std::string source = fmt::format("uniform sampler2D textures[{}];\nvec4 Sample() {{\n", slots);
    for (int slot = 0; slot < slots; ++slot) {
        if (slot + 1 < slots) source += fmt::format("if (slot < {}.5) ", slot);
        source += fmt::format("return texture(textures[{}], uv, -0.4);\n", slot);
    }
    return source + "}";
}

// One paint program serves plain pictures and glyphs alike. A software rasteriser's faster roads take no shader that
// reads a texture, and on its general road the ink's choice and the bias cost a plain picture read without mipmaps a
// few in a hundred, less than another program's compilation would.
std::string FragmentShader(GpuProgram::Kind kind, int slots, std::span<const FalloffStop> falloff) {
    const std::string head = kFragmentHead + (slots > 0 ? SampleFunction(slots) + kInk : "");
    switch (kind) {
        case GpuProgram::Kind::Mask: return head + "void main() { if (Ink().a < 0.3) discard; result = vec4(0.0); }";
        case GpuProgram::Kind::Blur: return head + kBlur;
        case GpuProgram::Kind::Falloff: return head + FalloffMain(falloff);
        case GpuProgram::Kind::Paint: break;
    }
    return head + (slots > 0 ? "void main() { result = Ink() * color; }" : "void main() { result = color; }");
}

void AttachShader(GLuint program, GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::array<char, 512> message = {};
    glGetShaderInfoLog(shader, message.size(), nullptr, message.data());
    glAttachShader(program, shader);
    glDeleteShader(shader);
    if (!compiled) throw std::runtime_error(fmt::format("the graphics driver refused a shader: {}", message.data()));
}

void Link(GLuint program) {
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) throw std::runtime_error("the graphics driver could not link a shader");
}

}  // namespace

GpuTexture::GpuTexture(std::weak_ptr<GpuContext> owner) : context(std::move(owner)) {
    glGenTextures(1, &name);
    if (const std::shared_ptr<GpuContext> made = context.lock()) screen = made->screens;
}

// A picture kept in memory too, as a pan's layers are, holds 9 to 14 MiB there, mapped apart; the pan's five go in one
// frame once it ends, and the kernel would take their pages back on the game's thread. A worker frees them instead,
// while the context lives: the pool outlives it.
GpuTexture::~GpuTexture() {
    if (context.expired()) return;
    const auto bytes = static_cast<std::size_t>(targetWidth) * targetHeight * 4;
    const bool large = bytes >= GpuContext::kDeletedApart;
    const std::shared_ptr<GpuContext> owner = context.lock();
    const bool kept =
        !storage && (keptOnceGivenUp || (large && keptInMemory && windowOrder)) && screen == owner->screens &&
        owner->Keep({{name, framebuffer, stencil}, targetWidth, targetHeight, windowOrder, 0, MemoryToKeep(bytes)});
    if (pixels.bytes.size() >= kFreedBeside || pixelsMemory.valid()) FreeBeside(std::move(pixelsMemory));
    if (kept || storage) return;
    if (large) {
        auto& givenUp = owner->givenUp;
        if (givenUp.size() < GpuContext::kMostWaiting) {
            givenUp.push_back({name, framebuffer, stencil});
            return;
        }
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &stencil);
    glDeleteTextures(1, &name);
}

// A picture's memory read back whole, or the memory made for it on a worker.
std::future<std::vector<std::uint8_t>> GpuTexture::MemoryToKeep(std::size_t bytes) {
    if (pixelsMemory.valid()) return std::move(pixelsMemory);
    if (pixels.bytes.size() != bytes || bytes < kFreedBeside) return {};
    std::promise<std::vector<std::uint8_t>> held;
    held.set_value(std::move(pixels.bytes));
    return held.get_future();
}

void GpuTexture::FreeBeside(std::future<std::vector<std::uint8_t>> memory) {
    ReadBackMemory::Shared().Give(static_cast<std::size_t>(targetWidth) * targetHeight * 4, std::move(memory));
    ReadBackMemory::Shared().Give(std::move(pixels.bytes));
}

GpuContext::~GpuContext() {
    LetKeptGo();
    while (!givenUp.empty()) DeleteNext();
}

// The largest kept goes for a smaller one.
bool GpuContext::Keep(Kept storage) {
    const auto pixels = [](const Kept& of) { return static_cast<std::int64_t>(of.width) * of.height; };
    if (kept.size() == kMostKept) {
        const auto largest = std::ranges::max_element(kept, {}, pixels);
        if (pixels(*largest) <= pixels(storage)) {
            FreeMemory(storage);
            return false;
        }
        GiveUp(*largest);
        kept.erase(largest);
    }
    storage.frames = 0;
    kept.push_back(std::move(storage));
    return true;
}

std::optional<GpuContext::Objects> GpuContext::TakeKept(int width, int height, bool windowOrder,
                                                        std::future<std::vector<std::uint8_t>>* memory) {
    const auto found = std::ranges::find_if(kept, [&](const Kept& storage) {
        return storage.width == width && storage.height == height && storage.windowOrder == windowOrder;
    });
    if (found == kept.end()) return std::nullopt;
    const Objects objects = found->objects;
    if (memory && !memory->valid()) {
        *memory = std::move(found->memory);
    } else {
        FreeMemory(*found);
    }
    kept.erase(found);
    return objects;
}

bool GpuContext::Holds(int width, int height, bool windowOrder) const {
    return std::ranges::any_of(kept, [&](const Kept& storage) {
        return storage.width == width && storage.height == height && storage.windowOrder == windowOrder;
    });
}

void GpuContext::LetKeptGo() {
    for (Kept& storage : kept) GiveUp(storage);
    kept.clear();
    ++screens;
}

void GpuContext::GiveUp(Kept& storage) {
    FreeMemory(storage);
    GiveUp(storage.objects);
}

// Kept for another picture of its size, or freed beside the game's thread.
void GpuContext::FreeMemory(Kept& storage) {
    ReadBackMemory::Shared().Give(static_cast<std::size_t>(storage.width) * storage.height * 4,
                                  std::move(storage.memory));
}

void GpuContext::GiveUp(const Objects& objects) {
    if (givenUp.size() < kMostWaiting) return givenUp.push_back(objects);
    Delete(objects);
}

void GpuContext::Delete(const Objects& objects) {
    glDeleteFramebuffers(1, &objects.framebuffer);
    glDeleteRenderbuffers(1, &objects.stencil);
    glDeleteTextures(1, &objects.texture);
}

void GpuContext::DeleteNext() {
    for (auto storage = kept.begin(); storage != kept.end();) {
        if (++storage->frames <= kKeptFramesWaiting) {
            ++storage;
            continue;
        }
        GiveUp(*storage);
        storage = kept.erase(storage);
    }
    if (givenUp.empty()) return;
    const Objects objects = givenUp.front();
    givenUp.erase(givenUp.begin());
    Delete(objects);
}

bool GpuTexture::TakeKept(int width, int height) {
    const std::shared_ptr<GpuContext> owner = context.lock();
    const std::optional<GpuContext::Objects> objects =
        owner ? owner->TakeKept(width, height, windowOrder, &pixelsMemory) : std::nullopt;
    if (!objects) return false;
    constexpr std::array<GLenum, 4> kSampling = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER,
                                                 GL_TEXTURE_MAG_FILTER};
    std::array<GLint, kSampling.size()> sampling{};
    glBindTexture(GL_TEXTURE_2D, name);
    for (std::size_t i = 0; i < kSampling.size(); ++i) glGetTexParameteriv(GL_TEXTURE_2D, kSampling[i], &sampling[i]);
    glDeleteTextures(1, &name);
    name = objects->texture;
    framebuffer = objects->framebuffer;
    stencil = objects->stencil;
    glBindTexture(GL_TEXTURE_2D, name);
    for (std::size_t i = 0; i < kSampling.size(); ++i) glTexParameteri(GL_TEXTURE_2D, kSampling[i], sampling[i]);
    targetWidth = width;
    targetHeight = height;
    return true;
}

void GpuTexture::MakeTarget(int width, int height) {
    if (TakeKept(width, height)) return;
    const GLenum format = windowOrder ? GL_BGRA_EXT : GL_RGBA;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, windowOrder ? GL_BGRA_EXT : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    // The rasteriser then keeps the rows from the top and gives a pixel whose centre lies on an edge to the very shape
    // that it gives it to in the window. A picture painted upside down by its coordinates would show one row more or
    // less of a shape whose lower or upper edge falls on a row of centres.
    if (windowOrder) glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    targetWidth = width;
    targetHeight = height;
}

std::shared_ptr<GpuTexture> GpuTexture::CellOf(std::shared_ptr<GpuTexture> storage, DrawList::Scissor pixels) {
    std::shared_ptr<GpuTexture> cell(new GpuTexture(storage->context, storage->name));
    cell->targetWidth = pixels.right - pixels.left;
    cell->targetHeight = pixels.top - pixels.bottom;
    cell->windowOrder = storage->windowOrder;
    cell->storage = std::move(storage);
    cell->cell = pixels;
    return cell;
}

void GpuTexture::KeepStencil(bool kept) {
    unmaskedDraws = 0;
    if (kept == (stencil != 0)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!kept) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &stencil);
        stencil = 0;
        return;
    }
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, targetWidth, targetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

GpuProgram::GpuProgram(Kind kind, int slots, std::span<const FalloffStop> falloff) : _program(glCreateProgram()) {
    AttachShader(_program, GL_VERTEX_SHADER, VertexShader(slots).c_str());
    AttachShader(_program, GL_FRAGMENT_SHADER, FragmentShader(kind, slots, falloff).c_str());
    Link(_program);

    glUseProgram(_program);
    for (int slot = 0; slot < slots; ++slot) {
        glUniform1i(glGetUniformLocation(_program, fmt::format("textures[{}]", slot).c_str()), slot);
        _parts.push_back(glGetUniformLocation(_program, fmt::format("parts[{}]", slot).c_str()));
        SetPart(slot, {1, 1, 0, 0});
    }
    _toClip = glGetUniformLocation(_program, "toClip");
    _blurStep = glGetUniformLocation(_program, "blurStep");
}

GpuProgram::~GpuProgram() { glDeleteProgram(_program); }

void GpuProgram::DescribeVertices(GLuint vertexBuffer, GLuint slotBuffer) {
    using Packed = DrawList::PackedVertex;
    const auto describe = [](GLuint attribute, int count, GLenum type, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, count, type, type != GL_FLOAT, stride, BufferOffset(offset));
    };
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    describe(kPosition, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, x));
    describe(kUv, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, u));
    describe(kColor, 4, GL_UNSIGNED_BYTE, sizeof(Packed), offsetof(Packed, color));
    describe(kField, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, edge));
    glBindBuffer(GL_ARRAY_BUFFER, slotBuffer);
    describe(kSlot, 1, GL_FLOAT, 0, 0);
}

void GpuProgram::Use(int targetWidth, int targetHeight) const {
    glUseProgram(_program);
    glUniform4f(_toClip, 2.0f / static_cast<float>(targetWidth), 2.0f / static_cast<float>(targetHeight), -1.0f, -1.0f);
}

void GpuProgram::SetBlurStep(float u, float v) const { glUniform2f(_blurStep, u, v); }

void GpuProgram::SetPart(int slot, const std::array<float, 4>& scaleAndOffset) const {
    // A program of fewer slots reads nothing there.
    if (slot < std::ssize(_parts)) glUniform4fv(_parts[slot], 1, scaleAndOffset.data());
}

GpuMipmaps::GpuMipmaps() : _program(glCreateProgram()) {
    AttachShader(_program, GL_VERTEX_SHADER, kMipmapVertexShader);
    AttachShader(_program, GL_FRAGMENT_SHADER, kMipmapFragmentShader);
    Link(_program);
    glUseProgram(_program);
    glUniform1i(glGetUniformLocation(_program, "larger"), 0);
    glGenFramebuffers(1, &_framebuffer);
    glGenVertexArrays(1, &_vertexArray);
    glGenSamplers(1, &_sampler);
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        glSamplerParameteri(_sampler, axis, GL_CLAMP_TO_EDGE);
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glSamplerParameteri(_sampler, filter, GL_LINEAR);
    }
}

GpuMipmaps::~GpuMipmaps() {
    glDeleteSamplers(1, &_sampler);
    glDeleteVertexArrays(1, &_vertexArray);
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteProgram(_program);
}

void GpuMipmaps::Start(GLuint texture, int width, int height, int lastLevel) {
    if (lastLevel > 0) _started.push_back({texture, width, height, lastLevel, 1});
}

// Each level reads only the one before, so that none is read while it is drawn.
void GpuMipmaps::Draw(Picture& picture) const {
    const int level = picture.next++;
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, level);
    glViewport(0, 0, std::max(picture.width >> level, 1), std::max(picture.height >> level, 1));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (picture.next <= picture.lastLevel) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, picture.lastLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
}

void GpuMipmaps::Bind() const {
    glUseProgram(_program);
    glBindVertexArray(_vertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, _sampler);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GpuMipmaps::Unbind() const {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glEnable(GL_BLEND);
}

bool GpuMipmaps::Step() {
    if (_started.empty()) return false;
    Bind();
    for (Picture& picture : _started) Draw(picture);
    std::erase_if(_started, [](const Picture& picture) { return picture.next > picture.lastLevel; });
    Unbind();
    return !_started.empty();
}

// The kind of a texture's size that its draws are compiled for: whether each side is a power of two. Its level 1 is
// drawn from a view of level 0 alone, and the others from a view of a later level, which compile apart too; each
// texture here draws one of them from levels that nothing has drawn, so that neither waits for the other.
void GpuMipmaps::Ready(int width, int height) {
    const auto side = [](int length) { return std::has_single_bit(static_cast<unsigned>(length)) ? 4 : 5; };
    const int across = side(width), up = side(height);
    const unsigned kind = 1U << ((across == 4 ? 1 : 0) + (up == 4 ? 2 : 0));
    if ((_readyKinds & kind) != 0) return;
    _readyKinds |= kind;
    std::array<GLuint, 2> textures{};
    glGenTextures(2, textures.data());
    Bind();
    for (int level = 1; level <= 2; ++level) {
        glBindTexture(GL_TEXTURE_2D, textures[level - 1]);
        glTexStorage2D(GL_TEXTURE_2D, 3, GL_RGBA8, across, up);
        Picture picture{textures[level - 1], across, up, level, level};
        Draw(picture);
    }
    Unbind();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, textures.data());
}

void GpuMipmaps::Finish() {
    while (Step()) {
    }
}

}  // namespace qv
