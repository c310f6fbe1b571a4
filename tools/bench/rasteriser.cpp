// What a pixel painted from a picture costs the graphics driver, road by road: the texture's format, the shader, the
// filtering, the blending, the target and its stencil, and how the rectangle is cut into triangles; and soft round
// shapes of one colour, read from a picture or painted as rings of plain colour. A software
// rasteriser has roads faster than its general one for some of these; this tells which it takes, by their cost.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/host/window.h"
#include "engine/render/composed_layers.h"
#include "engine/render/gpu.h"
#include "engine/render/picture_triangles.h"
#include "engine/render/polygon_cut.h"
#include "engine/render/renderer.h"
#include "measurements.h"

namespace qv::bench {
namespace {

using Packed = DrawList::PackedVertex;

// The square picture's side; a road may read one of the target's size instead.
constexpr int kPictureSide = 2048;
constexpr int kTargetWidth = 1920;
constexpr int kTargetHeight = 1080;
constexpr int kTileSide = 64;
// Draws of the whole target timed for each road, after those that compile its shaders.
constexpr int kTimedDraws = 24;
constexpr int kWarmDraws = 3;

enum class Shader { Plain, Biased, UniformTint, VertexTint, Bare, Es100, Colour, Game };
enum class Target { Window, Bgra, Rgba };
enum class Shape { Whole, Cut, Tiles, Strip, Unindexed };

struct Road {
    bool bgraPicture = false;
    bool oneChannel = false;  // a picture of one channel read as all four, as a white one premultiplied
    Shader shader = Shader::Plain;
    bool smooth = false;
    bool blended = false;
    Target target = Target::Bgra;
    bool stencil = false;
    bool scissor = false;
    Shape shape = Shape::Whole;
    bool scaled = false;       // the whole picture shrunk onto the target, instead of a texel a pixel
    bool targetSized = false;  // a picture of the target's size instead of a larger square

    std::string Name() const {
        constexpr const char* kShaders[] = {"plain", "biased", "uniform-tint", "vertex-tint",
                                            "bare",  "es100",  "colour",       "game"};
        constexpr const char* kTargets[] = {"window", "bgra-target", "rgba-target"};
        constexpr const char* kShapes[] = {"whole", "cut", "tiles", "strip", "unindexed"};
        return fmt::format("{}{} {} {} {} {}{}{} {}{}",
                           oneChannel    ? "red"
                           : bgraPicture ? "bgra"
                                         : "rgba",
                           targetSized ? "-1920x1080" : "", kShaders[static_cast<int>(shader)],
                           smooth ? "bilinear" : "nearest", blended ? "over" : "opaque",
                           kTargets[static_cast<int>(target)], stencil ? "+stencil" : "", scissor ? "+scissor" : "",
                           kShapes[static_cast<int>(shape)], scaled ? " scaled" : "");
    }
};

double Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double ProcessNanoseconds() { return Nanoseconds(CLOCK_PROCESS_CPUTIME_ID); }

GLuint Compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) throw std::runtime_error("the driver refused a benchmark shader");
    return shader;
}

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 vertexUv;
layout(location = 2) in vec4 vertexColor;
uniform vec4 toClip;
out vec2 uv;
out vec4 color;
void main() {
    gl_Position = vec4(position * toClip.xy + toClip.zw, 0.0, 1.0);
    uv = vertexUv;
    color = vertexColor;
})";

// Position and coordinates alone, at lower precision.
constexpr const char* kBareVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 vertexUv;
uniform vec4 toClip;
out mediump vec2 uv;
void main() {
    gl_Position = vec4(position * toClip.xy + toClip.zw, 0.0, 1.0);
    uv = vertexUv;
})";
constexpr const char* kBareFragmentShader = R"(#version 300 es
precision mediump float;
uniform lowp sampler2D picture;
in mediump vec2 uv;
out lowp vec4 result;
void main() { result = texture(picture, uv); })";

constexpr const char* kEs100VertexShader = R"(#version 100
attribute vec2 position;
attribute vec2 vertexUv;
uniform vec4 toClip;
varying vec2 uv;
void main() {
    gl_Position = vec4(position * toClip.xy + toClip.zw, 0.0, 1.0);
    uv = vertexUv;
})";
constexpr const char* kEs100FragmentShader = R"(#version 100
precision mediump float;
uniform sampler2D picture;
varying vec2 uv;
void main() { gl_FragColor = texture2D(picture, uv); })";

std::string VertexShader(Shader shader) {
    if (shader == Shader::Bare) return kBareVertexShader;
    if (shader == Shader::Es100) return kEs100VertexShader;
    return kVertexShader;
}

std::string FragmentShader(Shader shader) {
    std::string source = R"(#version 300 es
precision highp float;
uniform sampler2D picture;
uniform vec4 tint;
in vec2 uv;
in vec4 color;
out vec4 result;
)";
    switch (shader) {
        case Shader::Plain: return source + "void main() { result = texture(picture, uv); }";
        case Shader::Biased: return source + "void main() { result = texture(picture, uv, -0.4); }";
        case Shader::UniformTint: return source + "void main() { result = texture(picture, uv) * tint; }";
        case Shader::VertexTint: return source + "void main() { result = texture(picture, uv) * color; }";
        case Shader::Colour: return source + "void main() { result = color; }";
        case Shader::Bare: return kBareFragmentShader;
        case Shader::Es100: return kEs100FragmentShader;
        case Shader::Game: break;
    }
    throw std::logic_error("the game's program is its own");
}

// A program of the benchmark's own, for every shader but the game's.
class PlainProgram {
public:
    explicit PlainProgram(Shader shader) : _program(glCreateProgram()) {
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, VertexShader(shader)},
                                           std::pair{GL_FRAGMENT_SHADER, FragmentShader(shader)}}) {
            const GLuint part = Compile(type, source);
            glAttachShader(_program, part);
            glDeleteShader(part);
        }
        glBindAttribLocation(_program, GpuProgram::kPosition, "position");
        glBindAttribLocation(_program, GpuProgram::kUv, "vertexUv");
        glLinkProgram(_program);
        GLint linked = GL_FALSE;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        if (!linked) throw std::runtime_error("the driver could not link a benchmark shader");
        glUseProgram(_program);
        glUniform1i(glGetUniformLocation(_program, "picture"), 0);
        glUniform4f(glGetUniformLocation(_program, "tint"), 1, 1, 1, 1);
        _toClip = glGetUniformLocation(_program, "toClip");
    }
    PlainProgram(const PlainProgram&) = delete;
    PlainProgram& operator=(const PlainProgram&) = delete;
    ~PlainProgram() { glDeleteProgram(_program); }

    void Use(int width, int height) const {
        glUseProgram(_program);
        glUniform4f(_toClip, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), -1, -1);
    }

private:
    GLuint _program;
    GLint _toClip = -1;
};

// Soft colours with a clear band and a half-clear one, premultiplied, so that blending has work to do.
std::vector<std::uint8_t> PictureBytes(bool bgra, int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = y % 256 < 32 ? 0 : y % 256 < 64 ? 128 : 255;
            std::uint8_t* pixel = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
            const int red = (x / 8) % 256 * alpha / 255;
            const int blue = (y / 8) % 256 * alpha / 255;
            pixel[0] = static_cast<std::uint8_t>(bgra ? blue : red);
            pixel[1] = static_cast<std::uint8_t>((x + y) % 256 * alpha / 255);
            pixel[2] = static_cast<std::uint8_t>(bgra ? red : blue);
            pixel[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return bytes;
}

// One channel, the alpha of PictureBytes, read as all four.
void StoreOneChannel(int width, int height) {
    const std::vector<std::uint8_t> rgba = PictureBytes(false, width, height);
    std::vector<std::uint8_t> alpha(rgba.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3];
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, width, height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    for (const GLenum channel : {GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A}) {
        glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    }
}

GLuint MakePicture(bool bgra, int width, int height, bool oneChannel = false) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // OpenGL ES takes BGRA only as a format of its own, not as storage made apart.
    if (oneChannel) {
        StoreOneChannel(width, height);
    } else if (bgra) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     PictureBytes(true, width, height).data());
    } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        PictureBytes(false, width, height).data());
    }
    if (glGetError() != GL_NO_ERROR) throw std::runtime_error("the driver takes no such picture");
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glTexParameteri(GL_TEXTURE_2D, axis, GL_CLAMP_TO_EDGE);
    }
    return name;
}

Packed Corner(float x, float y, float u, float v) { return {x, y, u, v, {255, 255, 255, 255}, 0, 0}; }

void AddQuad(std::vector<Packed>& vertices, std::vector<std::uint32_t>& indices, const std::array<Packed, 4>& quad) {
    const auto first = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), quad.begin(), quad.end());
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Both triangles of the quad cut at the edges of a grid of regions, as each call's triangles are cut at the frame's,
// and each piece fanned from its first corner.
void AddCut(std::vector<Packed>& vertices, std::vector<std::uint32_t>& indices, const std::array<Packed, 4>& quad,
            int columns, int rows) {
    const std::array<std::array<Packed, 3>, 2> triangles = {{{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}}};
    for (const auto& triangle : triangles) {
        for (int column = 0; column < columns; ++column) {
            for (int row = 0; row < rows; ++row) {
                std::array<Packed, 8> a{}, b{};
                std::size_t count = 3;
                std::copy(triangle.begin(), triangle.end(), a.begin());
                const auto cut = [&](bool alongX, float line, float sign) {
                    count = CutAlong({a.data(), count}, b.data(), alongX, line, sign);
                    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(count), a.begin());
                };
                cut(true, static_cast<float>(kTargetWidth * column / columns), 1);
                cut(true, static_cast<float>(kTargetWidth * (column + 1) / columns), -1);
                cut(false, static_cast<float>(kTargetHeight * row / rows), 1);
                cut(false, static_cast<float>(kTargetHeight * (row + 1) / rows), -1);
                if (count < 3) continue;
                const auto first = static_cast<std::uint32_t>(vertices.size());
                vertices.insert(vertices.end(), a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count));
                for (std::uint32_t corner = 1; corner + 1 < count; ++corner) {
                    indices.insert(indices.end(), {first, first + corner, first + corner + 1});
                }
            }
        }
    }
}

// A target's worth of the picture, y up as the game's lists are.
void Geometry(const Road& road, std::vector<Packed>& vertices, std::vector<std::uint32_t>& indices) {
    const float reachU = road.scaled || road.targetSized ? 1.0f : static_cast<float>(kTargetWidth) / kPictureSide;
    const float reachV = road.scaled || road.targetSized ? 1.0f : static_cast<float>(kTargetHeight) / kPictureSide;
    const auto quad = [&](float left, float bottom, float right, float top) {
        const auto u = [&](float x) { return x / kTargetWidth * reachU; };
        const auto v = [&](float y) { return y / kTargetHeight * reachV; };
        return std::array<Packed, 4>{Corner(left, bottom, u(left), v(bottom)), Corner(left, top, u(left), v(top)),
                                     Corner(right, top, u(right), v(top)), Corner(right, bottom, u(right), v(bottom))};
    };
    const auto width = static_cast<float>(kTargetWidth);
    const auto height = static_cast<float>(kTargetHeight);
    switch (road.shape) {
        case Shape::Whole: return AddQuad(vertices, indices, quad(0, 0, width, height));
        case Shape::Cut: return AddCut(vertices, indices, quad(0, 0, width, height), 5, 3);
        case Shape::Strip: {
            const std::array<Packed, 4> whole = quad(0, 0, width, height);
            vertices = {whole[0], whole[1], whole[3], whole[2]};
            return;
        }
        case Shape::Unindexed: {
            const std::array<Packed, 4> whole = quad(0, 0, width, height);
            vertices = {whole[0], whole[1], whole[2], whole[0], whole[2], whole[3]};
            return;
        }
        case Shape::Tiles: break;
    }
    for (int y = 0; y < kTargetHeight; y += kTileSide) {
        for (int x = 0; x < kTargetWidth; x += kTileSide) {
            const auto left = static_cast<float>(x);
            const auto bottom = static_cast<float>(y);
            AddQuad(vertices, indices,
                    quad(left, bottom, std::min(left + kTileSide, width), std::min(bottom + kTileSide, height)));
        }
    }
}

struct Bench {
    std::shared_ptr<GpuContext> alive = std::make_shared<GpuContext>();
    GLuint vertexArray = 0, vertexBuffer = 0, slotBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;
    Shape shape = Shape::Whole;
    std::array<GLuint, 6> pictures = {};  // RGBA8 and BGRA8, large and of the target's size, and R8
    std::array<std::unique_ptr<GpuTexture>, 2> targets;
    std::vector<std::unique_ptr<PlainProgram>> plain;
    std::unique_ptr<GpuProgram> game = std::make_unique<GpuProgram>(GpuProgram::Kind::Paint, 1);
    int windowWidth = 0, windowHeight = 0;

    Bench(int width, int height) : windowWidth(width), windowHeight(height) {
        for (const Shader shader : {Shader::Plain, Shader::Biased, Shader::UniformTint, Shader::VertexTint,
                                    Shader::Bare, Shader::Es100, Shader::Colour}) {
            plain.push_back(std::make_unique<PlainProgram>(shader));
        }
        pictures = {MakePicture(false, kPictureSide, kPictureSide),
                    MakePicture(true, kPictureSide, kPictureSide),
                    MakePicture(false, kTargetWidth, kTargetHeight),
                    MakePicture(true, kTargetWidth, kTargetHeight),
                    MakePicture(false, kPictureSide, kPictureSide, true),
                    MakePicture(false, kTargetWidth, kTargetHeight, true)};
        for (const bool windowOrder : {true, false}) {
            auto target = std::make_unique<GpuTexture>(alive);
            target->windowOrder = windowOrder;
            target->MakeTarget(kTargetWidth, kTargetHeight);
            targets[windowOrder ? 0 : 1] = std::move(target);
        }
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        for (GLuint* buffer : {&vertexBuffer, &slotBuffer, &indexBuffer}) glGenBuffers(1, buffer);
        GpuProgram::DescribeVertices(vertexBuffer, slotBuffer);
        glDisable(GL_DITHER);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
    ~Bench() {
        glDeleteTextures(static_cast<GLsizei>(pictures.size()), pictures.data());
        for (GLuint* buffer : {&vertexBuffer, &slotBuffer, &indexBuffer}) glDeleteBuffers(1, buffer);
        glDeleteVertexArrays(1, &vertexArray);
    }

    void Upload(const std::vector<Packed>& vertices, const std::vector<std::uint32_t>& indices, Shape drawn) {
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Packed)), vertices.data(),
                     GL_STATIC_DRAW);
        const std::vector<float> slots(vertices.size(), 0.0f);
        glBindBuffer(GL_ARRAY_BUFFER, slotBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slots.size() * sizeof(float)), slots.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        indexCount = static_cast<GLsizei>(indices.size());
        vertexCount = static_cast<GLsizei>(vertices.size());
        shape = drawn;
    }

    // Triangles to be laid over the whole window, blended, from the first texture unit.
    void UploadOverTheWindow(const std::vector<Packed>& vertices, const std::vector<std::uint32_t>& indices) {
        Upload(vertices, indices, Shape::Whole);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
    }

    // The pixels that one draw paints.
    double Prepare(const Road& road) {
        std::vector<Packed> vertices;
        std::vector<std::uint32_t> indices;
        Geometry(road, vertices, indices);
        Upload(vertices, indices, road.shape);

        int width = kTargetWidth, height = kTargetHeight;
        if (road.target == Target::Window) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            width = windowWidth;
            height = windowHeight;
        } else {
            GpuTexture& target = *targets[road.target == Target::Bgra ? 0 : 1];
            target.KeepStencil(road.stencil);
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        }
        glViewport(0, 0, width, height);
        if (road.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, width, height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (road.blended) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        glActiveTexture(GL_TEXTURE0);
        const std::size_t sized = road.targetSized ? 1 : 0;
        glBindTexture(GL_TEXTURE_2D,
                      road.oneChannel ? pictures[4 + sized] : pictures[(road.bgraPicture ? 1 : 0) + 2 * sized]);
        const GLint filter = road.smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        if (road.shader == Shader::Game) {
            game->Use(width, height);
        } else {
            plain[static_cast<int>(road.shader)]->Use(width, height);
        }
        return static_cast<double>(std::min(width, kTargetWidth)) * std::min(height, kTargetHeight);
    }

    void Draw() const {
        if (shape == Shape::Strip) return glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
        if (shape == Shape::Unindexed) return glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
};

struct Cost {
    // Of every thread's processor time and of the wall clock, a pixel, with each draw a scene of its own.
    double processNs;
    double wallNs;
    // Processor time with all the draws in one scene, where a tile's pixels and texels stay in the caches from draw to
    // draw, as a frame's layers do; but the rasteriser drops what a later opaque draw of the scene covers whole.
    double sceneProcessNs;
};

// The processor's and the wall clock's nanoseconds.
std::pair<double, double> TimeDraws(const Bench& bench, bool scenesApart) {
    const double wallBefore = WallMilliseconds();
    const double before = ProcessNanoseconds();
    for (int draw = 0; draw < kTimedDraws; ++draw) {
        bench.Draw();
        if (scenesApart) glFlush();
    }
    glFinish();
    return {ProcessNanoseconds() - before, (WallMilliseconds() - wallBefore) * 1e6};
}

Cost Measure(Bench& bench, const Road& road) {
    const double drawn = bench.Prepare(road) * kTimedDraws;
    for (int draw = 0; draw < kWarmDraws; ++draw) {
        bench.Draw();
        glFinish();
    }
    const auto [process, wall] = TimeDraws(bench, true);
    return {process / drawn, wall / drawn, TimeDraws(bench, false).first / drawn};
}

// The game's road today, and the one believed fastest, each with one choice changed at a time.
std::vector<Road> Roads() {
    const Road game = {.bgraPicture = false,
                       .shader = Shader::Game,
                       .smooth = true,
                       .blended = true,
                       .target = Target::Window,
                       .scissor = true};
    const Road plain = {.bgraPicture = true, .shader = Shader::Plain, .target = Target::Bgra};
    std::vector<Road> roads;
    for (const Road& base : {game, plain}) {
        roads.push_back(base);
        const auto vary = [&](auto change) {
            Road road = base;
            change(road);
            roads.push_back(road);
        };
        vary([](Road& r) { r.bgraPicture = !r.bgraPicture; });
        vary([](Road& r) { r.oneChannel = true; });
        for (const Shader shader : {Shader::Plain, Shader::Biased, Shader::UniformTint, Shader::VertexTint,
                                    Shader::Bare, Shader::Es100, Shader::Colour, Shader::Game}) {
            if (shader != base.shader) vary([=](Road& r) { r.shader = shader; });
        }
        vary([](Road& r) { r.smooth = !r.smooth; });
        vary([](Road& r) { r.blended = !r.blended; });
        for (const Target target : {Target::Window, Target::Bgra, Target::Rgba}) {
            if (target != base.target) vary([=](Road& r) { r.target = target; });
        }
        if (base.target != Target::Window) vary([](Road& r) { r.stencil = true; });
        vary([](Road& r) { r.scissor = !r.scissor; });
        vary([](Road& r) { r.shape = Shape::Cut; });
        vary([](Road& r) { r.shape = Shape::Tiles; });
        vary([](Road& r) { r.shape = Shape::Strip; });
        vary([](Road& r) { r.shape = Shape::Unindexed; });
        vary([](Road& r) { r.scaled = true; });
        vary([](Road& r) { r.targetSized = true; });
    }
    // The fast road's candidates with what the game's pictures most often need: blending and smooth filtering; and
    // plain colour, which reads no picture.
    const Road over = {.bgraPicture = true, .shader = Shader::Plain, .smooth = true, .blended = true};
    for (const Target target : {Target::Window, Target::Bgra}) {
        for (const bool blended : {false, true}) {
            roads.push_back({.shader = Shader::Colour, .blended = blended, .target = target});
        }
        for (const Shader shader : {Shader::Plain, Shader::VertexTint}) {
            for (const bool bgra : {true, false}) {
                Road road = over;
                road.target = target;
                road.shader = shader;
                road.bgraPicture = bgra;
                roads.push_back(road);
            }
        }
    }
    return roads;
}

// Soft round shapes of one colour, as the glows are: a disc of a radial picture, read by the game's program, against a
// mesh of rings whose corners carry the falloff, painted by the game's plain-colour program, and against a quad whose
// falloff a program works out. Each tiles the target with discs of one size, so that the triangles' setup weighs as it
// does in a frame.
constexpr int kDiscPicture = 256;
constexpr std::array<float, 4> kDiscRings = {0, 0.3f, 0.65f, 1};
constexpr std::array<float, 4> kDiscStrengths = {1, 0.62f, 0.16f, 0};

float DiscStrength(float radius) {
    for (std::size_t ring = 1; ring < kDiscRings.size(); ++ring) {
        if (radius <= kDiscRings[ring]) {
            const float t = (radius - kDiscRings[ring - 1]) / (kDiscRings[ring] - kDiscRings[ring - 1]);
            return kDiscStrengths[ring - 1] + (kDiscStrengths[ring] - kDiscStrengths[ring - 1]) * t;
        }
    }
    return 0;
}

GLuint MakeDiscPicture() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kDiscPicture) * kDiscPicture * 4);
    for (int y = 0; y < kDiscPicture; ++y) {
        for (int x = 0; x < kDiscPicture; ++x) {
            const float half = kDiscPicture / 2.0f;
            const float radius = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            const auto level = static_cast<std::uint8_t>(std::lround(255 * DiscStrength(radius)));
            std::fill_n(&bytes[(static_cast<std::size_t>(y) * kDiscPicture + x) * 4], 4, level);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDiscPicture, kDiscPicture, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

Packed DiscCorner(float x, float y, float u, float v, float strength) {
    const auto level = static_cast<std::uint8_t>(std::lround(255 * strength));
    return {x, y, u, v, {level, level, level, level}, 0, 0};
}

// A disc of the picture, or of rings with that many corners each.
void AddDisc(std::vector<Packed>& vertices, std::vector<std::uint32_t>& indices, Vec2 middle, float radius,
             int corners) {
    const auto first = static_cast<std::uint32_t>(vertices.size());
    if (corners == 0) {
        const float l = middle.x - radius, r = middle.x + radius, b = middle.y - radius, t = middle.y + radius;
        AddQuad(vertices, indices, {Corner(l, b, 0, 0), Corner(l, t, 0, 1), Corner(r, t, 1, 1), Corner(r, b, 1, 0)});
        return;
    }
    vertices.push_back(DiscCorner(middle.x, middle.y, 0, 0, kDiscStrengths[0]));
    for (std::size_t ring = 1; ring < kDiscRings.size(); ++ring) {
        for (int corner = 0; corner < corners; ++corner) {
            const float angle =
                2 * std::numbers::pi_v<float> * static_cast<float>(corner) / static_cast<float>(corners);
            const Vec2 at = middle + Vec2{std::cos(angle), std::sin(angle)} * (radius * kDiscRings[ring]);
            vertices.push_back(DiscCorner(at.x, at.y, 0, 0, kDiscStrengths[ring]));
        }
    }
    const auto at = [&](std::size_t ring, int corner) {
        return ring == 0 ? first : first + 1 + static_cast<std::uint32_t>((ring - 1) * corners + corner % corners);
    };
    for (int corner = 0; corner < corners; ++corner)
        indices.insert(indices.end(), {at(0, 0), at(1, corner), at(1, corner + 1)});
    for (std::size_t ring = 2; ring < kDiscRings.size(); ++ring) {
        for (int corner = 0; corner < corners; ++corner) {
            indices.insert(indices.end(), {at(ring - 1, corner), at(ring, corner), at(ring, corner + 1)});
            indices.insert(indices.end(), {at(ring - 1, corner), at(ring, corner + 1), at(ring - 1, corner + 1)});
        }
    }
}

// The disc's falloff as its stops.
std::array<FalloffStop, kDiscRings.size()> DiscFalloff() {
    std::array<FalloffStop, kDiscRings.size()> stops{};
    for (std::size_t ring = 0; ring < kDiscRings.size(); ++ring) stops[ring] = {kDiscRings[ring], kDiscStrengths[ring]};
    return stops;
}

// The level of the disc's picture that a disc of that size reads alone, as the glows read theirs: the larger of the
// two nearest, at up to twice its texels a pixel.
int DiscLevel(float diameter) {
    int level = 0;
    while (level < 8 && static_cast<float>(kDiscPicture >> (level + 1)) >= diameter) ++level;
    return level;
}

// Reads the picture from that level alone, without its mipmaps, or through them.
void ReadDiscLevel(std::optional<int> level) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level.value_or(0));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, level ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
}

// Prints, for discs of each size, the processor time of a disc and of a pixel within it, by each road: the picture
// through its mipmaps and from its level alone, rings of 12 and 24 corners, and a quad whose falloff the falloff
// program works out at each pixel.
void MeasureDiscs(Bench& bench) {
    enum DiscRoad { kMipmaps, kLevelAlone, kRings12, kRings24, kWorkedOut, kRoads };
    const GLuint picture = MakeDiscPicture();
    GpuProgram plainColour(GpuProgram::Kind::Paint, 0);
    GpuProgram falloff(GpuProgram::Kind::Falloff, 0, DiscFalloff());
    fmt::print("# soft discs tiling {}x{} into the window, over: ns of processor time a disc, then a pixel of it; "
               "picture through its mipmaps, from its level alone, rings of 12 corners ({} triangles), of 24 ({}), "
               "worked out by the falloff program\n",
               kTargetWidth, kTargetHeight, 12 * (2 * kDiscRings.size() - 3), 24 * (2 * kDiscRings.size() - 3));
    for (const float diameter : {16.0f, 32.0f, 64.0f, 128.0f, 256.0f, 512.0f, 1080.0f}) {
        std::array<double, kRoads> perDisc{};
        for (int road = 0; road < kRoads; ++road) {
            const int corners = road == kRings12 ? 12 : road == kRings24 ? 24 : 0;
            std::vector<Packed> vertices;
            std::vector<std::uint32_t> indices;
            for (float y = diameter / 2; y + diameter / 2 <= kTargetHeight; y += diameter) {
                for (float x = diameter / 2; x + diameter / 2 <= kTargetWidth; x += diameter) {
                    AddDisc(vertices, indices, {x, y}, diameter / 2, corners);
                }
            }
            bench.UploadOverTheWindow(vertices, indices);
            glBindTexture(GL_TEXTURE_2D, picture);
            ReadDiscLevel(road == kLevelAlone ? std::optional(DiscLevel(diameter)) : std::nullopt);
            const GpuProgram& program = corners > 0 ? plainColour : road == kWorkedOut ? falloff : *bench.game;
            program.Use(bench.windowWidth, bench.windowHeight);
            for (int draw = 0; draw < kWarmDraws; ++draw) {
                bench.Draw();
                glFinish();
            }
            const double discs = static_cast<double>(vertices.size()) /
                                 (corners > 0 ? 1 + static_cast<double>(corners) * (kDiscRings.size() - 1) : 4);
            perDisc[road] = TimeDraws(bench, true).first / kTimedDraws / discs;
        }
        ReadDiscLevel(std::nullopt);
        const double area = std::numbers::pi * diameter * diameter / 4;
        std::string line = fmt::format("{:6.0f} px:", diameter);
        for (const double time : perDisc) line += fmt::format(" {:9.0f}", time);
        line += " ns a disc,";
        for (const double time : perDisc) line += fmt::format(" {:6.2f}", time / area);
        fmt::print("{} ns a pixel\n", line);
    }
    glDeleteTextures(1, &picture);
}

// A picture drawn shrunk, as the glows at the units' feet are: quads tiling the window, each the whole square picture
// at so many texels a pixel, read by the game's program through its mipmaps (the nearest of them, with its bias), from
// its largest level alone, from the level that the bias picks as the sampler fixes it, from that level kept as a
// picture of its own, and from it set as the texture's first level, and as its first and last, without mipmaps.
void MeasureShrunk(Bench& bench) {
    constexpr int kSide = 1024;
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexStorage2D(GL_TEXTURE_2D, 4, GL_RGBA8, kSide, kSide);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE,
                    PictureBytes(false, kSide, kSide).data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::array<GLuint, 3> levels = {};  // levels 1 to 3 alone
    glGenTextures(3, levels.data());
    for (int level = 1; level <= 3; ++level) {
        glBindTexture(GL_TEXTURE_2D, levels[level - 1]);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSide >> level, kSide >> level);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide >> level, kSide >> level, GL_RGBA, GL_UNSIGNED_BYTE,
                        PictureBytes(false, kSide >> level, kSide >> level).data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    std::array<GLuint, 5> samplers = {};  // the largest level alone, then levels 0 to 3 fixed
    glGenSamplers(5, samplers.data());
    for (std::size_t i = 0; i < samplers.size(); ++i) {
        for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
            glSamplerParameteri(samplers[i], axis, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, i == 0 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameterf(samplers[i], GL_TEXTURE_MIN_LOD, static_cast<float>(i == 0 ? 0 : i - 1));
        glSamplerParameterf(samplers[i], GL_TEXTURE_MAX_LOD, static_cast<float>(i == 0 ? 1000 : i - 1));
    }
    fmt::print("# {}x{} tiled with the whole of a picture of {} texels a side, shrunk, over, into the window: ns/px of "
               "processor time, each draw a scene; through its mipmaps, its largest level alone, the level read "
               "fixed by the sampler, kept apart, set as the first level, as the first and last\n",
               kTargetWidth, kTargetHeight, kSide);
    for (const float scale : {1.5f, 1.9f, 2.5f, 3.3f, 4.5f}) {
        const float side = static_cast<float>(kSide) / scale;
        std::vector<Packed> vertices;
        std::vector<std::uint32_t> indices;
        for (float y = 0; y < kTargetHeight; y += side) {
            for (float x = 0; x < kTargetWidth; x += side) {
                AddQuad(vertices, indices,
                        {Corner(x, y, 0, 0), Corner(x, y + side, 0, 1), Corner(x + side, y + side, 1, 1),
                         Corner(x + side, y, 1, 0)});
            }
        }
        bench.UploadOverTheWindow(vertices, indices);
        bench.game->Use(bench.windowWidth, bench.windowHeight);
        // The level that the mipmaps' bias picks.
        const int level = std::clamp(static_cast<int>(std::floor(std::log2(scale) - 0.4f + 0.5f)), 0, 3);
        std::array<double, 6> costs{};
        for (int road = 0; road < 6; ++road) {
            const bool apart = road == 3 && level > 0;
            glBindTexture(GL_TEXTURE_2D, apart ? levels[level - 1] : picture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, road >= 4 ? level : 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, road == 5 ? level : 1000);
            glBindSampler(0, road == 0 || apart ? 0 : road == 1 || road >= 4 ? samplers[0] : samplers[1 + level]);
            for (int draw = 0; draw < kWarmDraws; ++draw) {
                bench.Draw();
                glFinish();
            }
            costs[road] =
                TimeDraws(bench, true).first / kTimedDraws / (static_cast<double>(kTargetWidth) * kTargetHeight);
        }
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, picture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        fmt::print("{:4.1f} texels a pixel (level {}): {:6.2f} {:6.2f} {:6.2f} {:6.2f} {:6.2f} {:6.2f}\n", scale, level,
                   costs[0], costs[1], costs[2], costs[3], costs[4], costs[5]);
    }
    glDeleteSamplers(5, samplers.data());
    glDeleteTextures(3, levels.data());
    glDeleteTextures(1, &picture);
}

// A white picture with a falloff, as the skills' effects are, tinted and added, turned and drawn at 1.35 texels a
// pixel without mipmaps: eight of them over the window, by three roads in rounds alternated: read from four channels,
// from one read as all four, and from four blended by adding alone instead of premultiplied over (their alpha is 0).
GLuint MakeWhitePicture(int side, bool oneChannel) {
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float half = static_cast<float>(side) / 2;
            const float radius = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            const float strokes = 0.5f + 0.5f * std::sin(static_cast<float>(x + 2 * y) * 0.21f);
            alpha[static_cast<std::size_t>(y) * side + x] =
                static_cast<std::uint8_t>(std::lround(255 * DiscStrength(radius) * strokes));
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexStorage2D(GL_TEXTURE_2D, 1, oneChannel ? GL_R8 : GL_RGBA8, side, side);
    if (oneChannel) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
        for (const GLenum channel : {GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A}) {
            glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
        }
    } else {
        std::vector<std::uint8_t> four(alpha.size() * 4);
        for (std::size_t i = 0; i < four.size(); ++i) four[i] = alpha[i / 4];
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, four.data());
    }
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        glTexParameteri(GL_TEXTURE_2D, filter, GL_LINEAR);
    return name;
}

// Eight quads of that side over the window, turned by 20 degrees, tinted and added.
void AddTurnedQuads(std::vector<Packed>& vertices, std::vector<std::uint32_t>& indices, float side) {
    const Transform2D turn = Transform2D::From({}, 20);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Vec2 middle{240.0f + 480.0f * static_cast<float>(column), 270.0f + 540.0f * static_cast<float>(row)};
            std::array<Packed, 4> quad{};
            constexpr std::array<Vec2, 4> kCorners = {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}};
            for (std::size_t i = 0; i < 4; ++i) {
                const Vec2 at = middle + turn.ApplyToVector((kCorners[i] - Vec2{0.5f, 0.5f}) * side);
                quad[i] = {at.x, at.y, kCorners[i].x, kCorners[i].y, {220, 150, 60, 0}, 0, 0};
            }
            AddQuad(vertices, indices, quad);
        }
    }
}

void MeasureWhiteAdded(Bench& bench) {
    constexpr int kSide = 512;
    constexpr float kDrawn = 380;
    constexpr int kRounds = 5;
    const std::array<GLuint, 2> pictures = {MakeWhitePicture(kSide, false), MakeWhitePicture(kSide, true)};
    std::vector<Packed> vertices;
    std::vector<std::uint32_t> indices;
    AddTurnedQuads(vertices, indices, kDrawn);
    bench.UploadOverTheWindow(vertices, indices);
    bench.game->Use(bench.windowWidth, bench.windowHeight);
    const double pixels = 8.0 * kDrawn * kDrawn * kTimedDraws;
    struct WhiteRoad {
        GLuint picture;
        GLenum under;  // what the blend keeps of the pixel under it
    };
    const std::array<WhiteRoad, 3> roads = {
        {{pictures[0], GL_ONE_MINUS_SRC_ALPHA}, {pictures[1], GL_ONE_MINUS_SRC_ALPHA}, {pictures[0], GL_ONE}}};
    std::array<std::vector<double>, 6> costs;
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t road = 0; road < roads.size(); ++road) {
            glBindTexture(GL_TEXTURE_2D, roads[road].picture);
            glBlendFunc(GL_ONE, roads[road].under);
            for (int draw = 0; draw < kWarmDraws; ++draw) {
                bench.Draw();
                glFinish();
            }
            costs[road].push_back(TimeDraws(bench, true).first / pixels);
            costs[3 + road].push_back(TimeDraws(bench, false).first / pixels);
        }
    }
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    fmt::print("# a white picture of {} texels a side with a falloff, tinted and added, turned, at {:.2f} texels a "
               "pixel: ns/px of processor time, medians of {} rounds alternated, each draw a scene, then all in one "
               "scene; road\n",
               kSide, kSide / kDrawn, kRounds);
    constexpr std::array<const char*, 3> kNames = {"four channels", "one channel read as four", "added alone"};
    for (std::size_t road = 0; road < roads.size(); ++road) {
        for (std::vector<double>* each : {&costs[road], &costs[3 + road]}) std::ranges::sort(*each);
        fmt::print("{:7.2f} {:7.2f}  {}\n", costs[road][kRounds / 2], costs[3 + road][kRounds / 2], kNames[road]);
    }
    glDeleteTextures(2, pictures.data());
}

// What a draw call costs beyond its pixels: the window tiled with squares of 64 pixels by the game's road from pages
// of 512 texels a side, a texel a pixel, as one call and as a call a square, all of one page or each binding another as
// a frame's calls do, all in one scene. In µs of processor time a call, of the whole process and of the game's thread,
// which sets the calls up.
void MeasureCalls(Bench& bench) {
    constexpr int kRounds = 8;
    constexpr int kPage = 512;
    const std::array<GLuint, 2> pages = {MakePicture(false, kPage, kPage), MakePicture(false, kPage, kPage)};
    for (const GLuint page : pages) {
        glBindTexture(GL_TEXTURE_2D, page);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    Road road = Roads().front();
    road.shape = Shape::Tiles;
    bench.Prepare(road);
    const GLsizei squares = bench.indexCount / 6;
    const auto time = [&](bool apart, int count) {
        const double process = ProcessNanoseconds(), thread = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        for (int round = 0; round < kRounds; ++round) {
            glBindTexture(GL_TEXTURE_2D, pages[0]);
            for (GLsizei square = 0; apart && square < squares; ++square) {
                glBindTexture(GL_TEXTURE_2D, pages[square % count]);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, BufferOffset(square * 6 * sizeof(std::uint32_t)));
            }
            if (!apart) bench.Draw();
            glFinish();
        }
        return std::pair(ProcessNanoseconds() - process, Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - thread);
    };
    for (const int count : {1, 2}) {
        time(true, count);
        std::vector<double> process, thread;
        const double calls = 1000.0 * kRounds * (squares - 1);
        for (int run = 0; run < 3; ++run) {
            const auto [oneProcess, oneThread] = time(false, 1);
            const auto [apartProcess, apartThread] = time(true, count);
            process.push_back((apartProcess - oneProcess) / calls);
            thread.push_back((apartThread - oneThread) / calls);
        }
        std::ranges::sort(process);
        std::ranges::sort(thread);
        fmt::print("# a draw call of its own beyond its pixels, {} squares of 64 pixels by the game's road in one "
                   "scene, {}: {:.1f} µs of processor time, {:.1f} of them the game's thread\n",
                   squares, count == 1 ? "all from one page" : "each binding another page", process[1], thread[1]);
    }
    glDeleteTextures(2, pages.data());
}

// Kept pictures laid over one another by the processor, as a frame's first layers are where it keeps them in memory
// (ComposeLayers): over an opaque one of the target's size, one whose every pixel is half clear, and one in bands as
// PictureBytes makes them, clear, half clear and opaque, on the workers' threads. In ns of processor and wall time a
// pixel of the layer over, the copy of the one under it included, and of processor time a pixel composed.
void MeasureComposed() {
    const auto kept = [](std::vector<std::uint8_t> bytes) {
        KeptPixels pixels{.width = kTargetWidth, .height = kTargetHeight, .bytes = std::move(bytes)};
        MeasureRuns(pixels);
        return pixels;
    };
    std::vector<std::uint8_t> opaque = PictureBytes(true, kTargetWidth, kTargetHeight), half = opaque;
    for (std::size_t i = 0; i < opaque.size(); i += 4) {
        opaque[i + 3] = 255;
        for (std::size_t channel = i; channel < i + 3; ++channel) half[channel] /= 2;
        half[i + 3] = 128;
    }
    const KeptPixels under = kept(opaque);
    const std::vector<const char*> names = {"every pixel half clear", "in bands, clear, half clear and opaque"};
    const std::vector<KeptPixels> overs = {kept(half), kept(PictureBytes(true, kTargetWidth, kTargetHeight))};
    const DrawList::Scissor whole{0, 0, kTargetWidth, kTargetHeight};
    ComposedFrame frame{kTargetWidth, kTargetHeight, std::vector<std::uint8_t>(under.bytes.size())};
    fmt::print("# composed in memory, a layer of {}x{} over an opaque one: ns/px of processor and wall time, of "
               "processor time a pixel composed; layer\n",
               kTargetWidth, kTargetHeight);
    for (std::size_t i = 0; i < overs.size(); ++i) {
        const std::vector<ComposedLayer> layers = {{&under, 0, 0, whole}, {&overs[i], 0, 0, whole}};
        for (int warm = 0; warm < kWarmDraws; ++warm) ComposeLayers(layers, std::span(&whole, 1), frame);
        const double wallBefore = WallMilliseconds(), before = ProcessNanoseconds();
        double composed = 0;
        for (int draw = 0; draw < kTimedDraws; ++draw) composed += ComposeLayers(layers, std::span(&whole, 1), frame);
        const double process = ProcessNanoseconds() - before, wall = (WallMilliseconds() - wallBefore) * 1e6;
        const double pixels = static_cast<double>(kTargetWidth) * kTargetHeight * kTimedDraws;
        fmt::print("{:7.2f} {:6.2f} {:7.2f}  {}\n", process / pixels, wall / pixels, process / composed, names[i]);
    }
}

// A plain colour over the whole target blended by the processor, as a flash over a shaken screen is where memory paints
// it (PaintShadedTriangle), in bands on the workers' threads: ns of processor and wall time a pixel, to set beside the
// rasteriser's plain road above.
void MeasurePlainInMemory() {
    ComposedFrame frame{kTargetWidth, kTargetHeight, PictureBytes(true, kTargetWidth, kTargetHeight)};
    const auto corner = [](float x, float y) { return DrawList::PackedVertex{x, y, 0, 0, {18, 18, 18, 18}, 0, 0}; };
    const float right = kTargetWidth, top = kTargetHeight;
    const std::array<std::array<DrawList::PackedVertex, 3>, 2> halves = {
        {{corner(0, 0), corner(right, 0), corner(right, top)}, {corner(0, 0), corner(right, top), corner(0, top)}}};
    const int parts = PartsToSplit(static_cast<std::size_t>(kTargetWidth) * kTargetHeight * 8);
    const auto paint = [&] {
        WorkerPool::Shared().Split(parts, [&](int part) {
            const DrawList::Scissor band{0, kTargetHeight * part / parts, kTargetWidth,
                                         kTargetHeight * (part + 1) / parts};
            for (const auto& half : halves)
                PaintShadedTriangle(half, Shading{.fill = Shading::Fill::Plain}, frame, band);
        });
    };
    for (int warm = 0; warm < kWarmDraws; ++warm) paint();
    const double wallBefore = WallMilliseconds(), before = ProcessNanoseconds();
    for (int draw = 0; draw < kTimedDraws; ++draw) paint();
    const double process = ProcessNanoseconds() - before, wall = (WallMilliseconds() - wallBefore) * 1e6;
    const double pixels = static_cast<double>(kTargetWidth) * kTargetHeight * kTimedDraws;
    fmt::print("# a plain colour over {}x{} blended in memory in {} bands: ns/px of processor and wall time\n",
               kTargetWidth, kTargetHeight, parts);
    fmt::print("{:7.2f} {:6.2f}\n", process / pixels, wall / pixels);
}

}  // namespace

void MeasureRasteriser(const Options& options) {
    const WindowSize size = options.window.value_or(WindowSize{kTargetWidth, kTargetHeight});
    Window window({.title = "Quorvane", .size = size, .offscreen = !options.window});
    const Vec2 pixels = window.PixelSize();
    fmt::print("# {} on {}; {} draws of {}x{} a road\n", window.GetRenderer().DeviceName(),
               options.window ? "a window" : "an offscreen window", kTimedDraws, kTargetWidth, kTargetHeight);
    fmt::print("# ns/px of processor and wall time, each draw a scene; of processor time, all in one scene; road\n");
    Bench bench(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    for (const Road& road : Roads()) {
        const Cost cost = Measure(bench, road);
        fmt::print("{:7.2f} {:6.2f} {:7.2f}  {}\n", cost.processNs, cost.wallNs, cost.sceneProcessNs, road.Name());
    }
    MeasureDiscs(bench);
    MeasureShrunk(bench);
    MeasureWhiteAdded(bench);
    MeasureCalls(bench);
    MeasureComposed();
    MeasurePlainInMemory();
}

}  // namespace qv::bench
