/*
 * Lays sprites out in a grid, row by row, on one cairo image and writes it as a PNG file.
 * WriteContactSheet works out the grid and moves the origin to each cell in turn, so DrawItem
 * paints backdrop, key and picture as if its cell began at 0, 0. DrawItem leaves the origin and
 * scale changed, and the save and restore round the call undo that.
 */
#include "contact_sheet.h"

#include <cairo.h>

#include <algorithm>

namespace qv::baker {
namespace {

constexpr int kSheetWidth = 1920;
constexpr int kGap = 8;
constexpr int kLabelHeight = 14;
constexpr double kLetterWidth = 6.2;

void DrawItem(cairo_t* context, const SheetItem& item, int cell) {
    cairo_set_source_rgb(context, 0.23, 0.19, 0.34);
    cairo_rectangle(context, 0, 0, cell, cell);
    cairo_fill(context);

    // Keeps only the end of a key too long for its cell: at 128 pixels, 128 / 6.2 leaves the last
    // 20 characters.
    const auto letters = std::min(item.key.size(), static_cast<std::size_t>(cell / kLetterWidth));
    cairo_set_source_rgb(context, 0.9, 0.87, 0.95);
    cairo_move_to(context, 0, cell + kLabelHeight - 2);
    cairo_show_text(context, item.key.c_str() + item.key.size() - letters);

    cairo_surface_t* image = cairo_image_surface_create_from_png(item.png.c_str());
    const double width = cairo_image_surface_get_width(image);
    const double height = cairo_image_surface_get_height(image);
    // Large pictures shrink and small ones keep their size: 256 x 64 in a cell of 128 is drawn at
    // 0.5.
    const double scale = std::min(1.0, cell / std::max(width, height));
    cairo_translate(context, cell / 2.0, cell / 2.0);
    cairo_scale(context, scale, scale);
    cairo_set_source_surface(context, image, -width / 2, -height / 2);
    cairo_paint(context);
    cairo_surface_destroy(image);
}

}  // namespace

void WriteContactSheet(const std::vector<SheetItem>& items, int cell, const fs::path& output) {
    if (items.empty()) throw std::runtime_error("no sprite key starts like that");
    const int count = static_cast<int>(items.size());
    // A cell of 128 gives 1912 / 136 = 14 columns. Fewer items narrow the sheet, and the clamp
    // needs the count of at least 1 that the check above ensures.
    const int columns = std::clamp((kSheetWidth - kGap) / (cell + kGap), 1, count);
    const int rowHeight = cell + kLabelHeight + kGap;
    // The row count rounds up: 30 items in 14 columns take 3 rows.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * (cell + kGap) + kGap,
                                                        (count + columns - 1) / columns * rowHeight + kGap);
    cairo_t* context = cairo_create(sheet);
    cairo_set_source_rgb(context, 0.09, 0.07, 0.15);
    cairo_paint(context);
    cairo_set_font_size(context, 11);
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        cairo_save(context);
        cairo_translate(context, kGap + i % columns * (cell + kGap), kGap + row * rowHeight);
        DrawItem(context, items[i], cell);
        cairo_restore(context);
    }
    const cairo_status_t status = cairo_surface_write_to_png(sheet, output.c_str());
    cairo_destroy(context);
    cairo_surface_destroy(sheet);
    // Thrown only after both cairo objects are released.
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + output.string());
}

}  // namespace qv::baker
