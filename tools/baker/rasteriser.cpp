/*
 * Renders SVG text through librsvg and cairo into PNG files and remembers the result in a text
 * list beside them. Rasterise hashes the text with its drawing settings and calls DrawPictures
 * only when no list of that hash exists, then builds its answer from the list in either case.
 * Drawing holds the parsed SVG and the one mapping from drawing units to pixels that both the
 * pictures and the pivots use. FindParts says which elements become pictures of their own.
 */
#include "rasteriser.h"

#include "bitmap.h"

#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace qv::baker {
namespace {

// Raise it when the same source would now be drawn differently.
constexpr int kCacheVersion = 4;
// The longest side of a drawing in pixels, checked before a surface is made.
constexpr int kMaxSide = 4096;
// Clear pixels round a trimmed part keep its edge smooth when it is rotated.
constexpr int kPartMargin = 2;

// Takes over the error: its message is copied first because clearing frees it. A null error gets a
// general message.
[[noreturn]] void Throw(GError* error) {
    const std::string message = error ? error->message : "cannot be drawn";
    g_clear_error(&error);
    throw std::runtime_error(message);
}

// Cairo stores colours multiplied by alpha, and the bitmap takes them straight. Red 64 at alpha
// 128 becomes (64 * 255 + 64) / 128 = 128.
Bitmap ToBitmap(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    Bitmap bitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    // The pointer runs from row to row without a stride, which works because ARGB32 rows have 4
    // bytes a pixel and no padding.
    const auto* argb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x, ++argb) {
            const std::uint32_t alpha = *argb >> 24;
            // Alpha 0 would divide by zero, so the pixel stays as the new bitmap has it.
            if (alpha == 0) continue;
            const auto straight = [&](int shift) {
                return static_cast<std::uint8_t>(std::min(255U, (((*argb >> shift) & 255) * 255 + alpha / 2) / alpha));
            };
            bitmap.At(x, y) = {straight(16), straight(8), straight(0), static_cast<std::uint8_t>(alpha)};
        }
    }
    return bitmap;
}

class Drawing {
public:
    Drawing(const std::string& svg, const SpriteSource& source) {
        GError* error = nullptr;
        _handle.reset(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
        if (!_handle) Throw(error);
        gboolean hasViewBox = FALSE;
        rsvg_handle_get_intrinsic_dimensions(_handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &_page);
        if (!hasViewBox) throw std::runtime_error("the root element needs a viewBox");

        // The view is the part of the page to show, in viewBox units, and the whole page by
        // default.
        const auto [x, y, width, height] =
            source.view.value_or(std::array{_page.x, _page.y, _page.width, _page.height});
        _view = {x, y, width, height};
        // The size may differ from the view, which stretches the drawing to fit. A view of 512 x
        // 512 with no size and a scale of 0.25 gives 128 x 128 pixels.
        const auto size = source.size.value_or(std::array{_view.width, _view.height});
        _width = static_cast<int>(std::lround(size[0] * source.scale));
        _height = static_cast<int>(std::lround(size[1] * source.scale));
        if (std::min(_width, _height) < 1 || std::max(_width, _height) > kMaxSide)
            throw std::runtime_error(fmt::format("{} x {} pixels is outside 1 to {}", _width, _height, kMaxSide));
    }

    // The whole drawing for a null id.
    Bitmap Draw(const char* id) const {
        const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height), cairo_surface_destroy);
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
        // Cairo applies the later call to points first, so they are shifted by the view's corner
        // and then scaled. Dividing the rounded pixel size by the view makes the view fill the
        // surface exactly.
        cairo_scale(context.get(), _width / _view.width, _height / _view.height);
        cairo_translate(context.get(), -_view.x, -_view.y);
        GError* error = nullptr;
        // With the viewBox as viewport, one unit of the drawing stays one unit here. A single
        // layer is drawn at its place in the page, so layers of different parts line up.
        if (!rsvg_handle_render_layer(_handle.get(), context.get(), id, &_page, &error)) Throw(error);
        return ToBitmap(surface.get());
    }

    // The same mapping as in Draw: with a view from x = 100, 200 wide and drawn 400 pixels wide, x
    // = 150 lands on pixel 100.
    std::array<double, 2> ToPixels(double x, double y) const {
        return {(x - _view.x) * _width / _view.width, (y - _view.y) * _height / _view.height};
    }

private:
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> _handle{nullptr, g_object_unref};
    RsvgRectangle _page{};
    RsvgRectangle _view{};
    int _width = 0;
    int _height = 0;
};

// Saves the pictures and returns their list: a line each of file, size and, for a part, name and pivot.
std::string DrawPictures(const std::string& svg, const SpriteSource& source, const fs::path& cache,
                         const std::string& hash) {
    const Drawing drawing(svg, source);
    if (!source.parts) {
        const Bitmap bitmap = drawing.Draw(nullptr);
        bitmap.Save(cache / (hash + ".png"));
        return fmt::format("{}.png {} {}\n", hash, bitmap.Width(), bitmap.Height());
    }
    std::string list;
    for (const PartMark& part : FindParts(svg)) {
        const Bitmap layer = drawing.Draw(("#part-" + part.name).c_str());
        const PixelRect ink = layer.InkBounds();
        // A part without ink gets no file and no line in the list. DescribeFigure then gives it an
        // empty sprite name but keeps its joint.
        if (ink.width == 0) continue;
        // Ink at the edge of the layer makes the area reach past it, to -2 for ink at 0.
        const PixelRect area{ink.x - kPartMargin, ink.y - kPartMargin, ink.width + 2 * kPartMargin,
                             ink.height + 2 * kPartMargin};
        const std::string name = ContentHash(hash + part.name) + ".png";
        layer.Crop(area).Save(cache / name);
        const auto [x, y] = drawing.ToPixels(part.pivotX, part.pivotY);
        // The pivot counts from the bottom, so y is turned over: 20 pixels below the top of an
        // area 100 high is 0.8. Rasterise splits the line at blanks, so a part's name must hold
        // none.
        list += fmt::format("{} {} {} {} {} {}\n", name, area.width, area.height, part.name, (x - area.x) / area.width,
                            1 - (y - area.y) / area.height);
    }
    return list;
}

}  // namespace

// Searches the text instead of parsing XML, so the attributes must be written with double quotes
// just as below. The parts come in document order.
std::vector<PartMark> FindParts(const std::string& svg) {
    constexpr std::string_view kId = "id=\"part-";
    constexpr std::string_view kPivot = "data-pivot=\"";
    std::vector<PartMark> parts;
    for (auto at = svg.find(kId); at != std::string::npos; at = svg.find(kId, at + 1)) {
        const auto name = at + kId.size();
        PartMark& part = parts.emplace_back(PartMark{svg.substr(name, svg.find('"', name) - name)});
        // The whole tag is cut out, so the pivot may stand before or after the id. Without one it
        // stays at 0, 0.
        const auto tagStart = svg.rfind('<', at);
        const std::string tag = svg.substr(tagStart, svg.find('>', at) - tagStart);
        // Reading stops at the closing quote. The two numbers need a blank between them; a comma
        // makes this throw.
        if (const auto pivot = tag.find(kPivot); pivot != std::string::npos)
            if (!(std::istringstream(tag.substr(pivot + kPivot.size())) >> part.pivotX >> part.pivotY))
                throw std::runtime_error("the data-pivot of part-" + part.name + " is not two numbers");
    }
    return parts;
}

std::vector<Picture> Rasterise(const std::string& svg, const SpriteSource& source, const fs::path& cache) {
    // Whatever changes the pixels has to be in this hash, or an old picture would be returned for
    // a new request.
    const std::string hash =
        ContentHash(fmt::format("{} {} {} {} {}\n{}", kCacheVersion, source.scale,
                                fmt::join(source.view.value_or(std::array<double, 4>{}), ","),
                                fmt::join(source.size.value_or(std::array<double, 2>{}), ","), source.parts, svg));
    const fs::path list = cache / (hash + ".txt");
    // The list is written after its pictures are saved, so a run that stops halfway leaves no list
    // and the next one draws again.
    if (!fs::exists(list)) WriteFile(list, DrawPictures(svg, source, cache, hash));

    std::vector<Picture> pictures;
    std::istringstream lines(ReadFile(list));
    for (Picture picture; lines >> picture.name >> picture.width >> picture.height;) {
        // Lines of parts have three more fields. The flag is part of the hash, so a list is read
        // in the form in which it was written.
        if (source.parts) {
            auto& [x, y] = picture.pivot.emplace();
            lines >> picture.part >> x >> y;
        }
        pictures.push_back(picture);
    }
    return pictures;
}

}  // namespace qv::baker
