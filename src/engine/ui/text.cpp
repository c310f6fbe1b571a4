/*
 * Typesets a text when it is first asked for and keeps the result until the text, the style or the
 * box changes. Measuring, drawing and finding the caret share one cache, which Edit throws away.
 * The preferred height depends on the node's present width, so the width has to be laid out first.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/text/text_layout.h"

namespace qv {
namespace {

constexpr float kCaretWidth = 2;

TextFormat FormatOf(const TextStyle& style) {
    // Without a maximum, the plain size is the limit, and the minimum is held to it: size 24 with
    // a minimum of 30 gives 24 for both.
    const float maxSize = style.maxSize > 0 ? style.maxSize : style.size;
    return {.font = style.font,
            .size = style.size,
            .bold = style.bold,
            .italic = style.italic,
            .underline = style.underline,
            .upperCase = style.upperCase,
            .align = style.align,
            .wrap = style.wrap,
            .overflow = style.overflow,
            .autoSize = style.minSize > 0,
            .minSize = std::min(style.minSize, maxSize),
            .maxSize = maxSize,
            .maxLines = style.maxLines,
            .characterSpacing = style.spacing,
            .wordSpacing = style.wordSpacing,
            .lineSpacing = style.lineSpacing,
            .margins = {style.margins.left, style.margins.top, style.margins.right, style.margins.bottom},
            .richText = !style.literal,
            .markupUnit = style.markupUnit > 0 ? style.markupUnit : 1};
}

}  // namespace

// What has been worked out since the text or the style last changed.
struct Text::Cache {
    std::optional<Rect> box;
    TextLayout layout;
    std::optional<float> preferredWidth;
    std::optional<float> wrappedAt;
    float preferredHeight = 0;
};

Text::Text() = default;
Text::~Text() = default;

Text::Cache& Text::FreshCache() const {
    if (!_cache) _cache = std::make_unique<Cache>();
    return *_cache;
}

void Text::SetText(std::string_view text) {
    if (_text == text) return;
    _text = std::string(text);
    Edit();
}

TextStyle& Text::Edit() {
    // Dropped before the caller writes, so finish the change before anything measures or draws,
    // and do not keep the reference for later.
    _cache.reset();
    MarkLayoutDirty();
    return _style;
}

void Text::SetAutoSize(float minSize, float maxSize) {
    TextStyle& style = Edit();
    style.minSize = minSize;
    style.maxSize = maxSize;
}

Vec2 Text::PreferredSize(std::string_view text, float width) const {
    return TextLayout::PreferredSize(text, FormatOf(_style), width);
}

float Text::PreferredWidth() const {
    Cache& cache = FreshCache();
    if (!cache.preferredWidth) cache.preferredWidth = PreferredSize(_text).x;
    return *cache.preferredWidth;
}

float Text::PreferredHeight() const {
    Cache& cache = FreshCache();
    const float width = GetNode().Size().x;
    // The exchange stores the new width and hands back the old one, so the text is wrapped again
    // only when the width has changed.
    if (std::exchange(cache.wrappedAt, width) != width) cache.preferredHeight = PreferredSize(_text, width).y;
    return cache.preferredHeight;
}

void Text::AskForGlyphs(std::string_view text, float scale) const {
    const Transform2D& world = GetNode().WorldTransform();
    // The root of the area's scale, which rotation leaves alone: a stretch of 2 by 8 counts as 4.
    const float pixelsPerUnit = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    TextLayout::AskForGlyphs(text, FormatOf(_style), pixelsPerUnit * scale);
}

const TextLayout& Text::Typeset() const {
    Cache& cache = FreshCache();
    const Rect box = GetNode().LocalRect();
    if (std::exchange(cache.box, box) != box) cache.layout = TextLayout(_text, FormatOf(_style), box);
    return cache.layout;
}

LayoutSizes Text::Measure(Axis axis) const {
    return {.preferred = axis == Axis::Horizontal ? PreferredWidth() : PreferredHeight()};
}

void Text::SetCaret(std::optional<size_t> offset, bool visible) {
    // The caret does not affect the typesetting, so the cache stays.
    _caret = offset;
    _caretVisible = visible;
}

float Text::CaretScroll() const {
    if (!_caret) return 0;
    const Rect box = GetNode().LocalRect();
    const float x = Typeset().CaretX(*_caret);
    // Moves the text just far enough to show the caret. In a box from 0 to 200, a caret at 250
    // gives 198 - 250 = -52, and one at -10 gives 10; one already inside gives 0.
    return std::max(0.0f, box.Left() - x) + std::min(0.0f, box.Right() - kCaretWidth - x);
}

size_t Text::OffsetAt(Vec2 screenPoint) const {
    // Takes the scroll back off, as the layout knows only unscrolled positions.
    return Typeset().OffsetAt(GetNode().WorldToLocal(screenPoint).x - CaretScroll());
}

void Text::Draw(const DrawContext& context) const {
    if (!_caret) return DrawGlyphs(context, context.transform);
    const Transform2D scrolled = context.transform * Transform2D::From({CaretScroll(), 0});
    const Insets roomForAccents{0, -_style.size};
    // The negative inset makes the clip larger than the box. The clip uses the unscrolled
    // transform, so it stays put while the text moves beneath it, and it must be popped on each
    // path out.
    context.list.PushClip(context.transform.Bounds(roomForAccents.Shrink(context.rect)));
    DrawGlyphs(context, scrolled);
    // Outside DrawGlyphs, which returns early on an empty text, so that an empty field still shows
    // its caret.
    if (_caretVisible) {
        const Vec2 middle{Typeset().CaretX(*_caret) + kCaretWidth / 2, context.rect.Center().y};
        const Rect caret = Rect::FromCenter(middle, {kCaretWidth, _style.size * 1.1f});
        context.list.AddSprite({}, scrolled, caret, _caretColor.value_or(_style.color) * context.tint);
    }
    context.list.PopClip();
}

void Text::DrawGlyphs(const DrawContext& context, const Transform2D& transform) const {
    if (_text.empty()) return;
    const TextLayout& layout = Typeset();
    TextPaint paint{.tint = context.tint, .outlineWidth = _style.outlineWidth, .silhouette = true};
    // Effects go first, to lie under the text. One that surrounds is spread in place by its larger
    // distance, so (3, -4) spreads by 4; any other is a shifted copy.
    for (const Shadow* effect : context.effects) {
        const Vec2 distance = effect->Distance();
        paint.color = effect->GetColor().Faded(Alpha());
        paint.spread = effect->Surrounds() ? std::max(std::abs(distance.x), std::abs(distance.y)) : 0;
        layout.Draw(context.list, effect->Surrounds() ? transform : transform * Transform2D::From(distance), paint);
    }
    // Assigned as a whole, which also resets the silhouette and the spread left by the effects.
    paint = {.color = _style.color,
             .tint = context.tint,
             .outlineWidth = _style.outlineWidth,
             .outlineColor = _style.outlineColor};
    if (_gradient) paint.gradient = TextGradient{_gradient->from, _gradient->to};
    layout.Draw(context.list, transform, paint);
}

}  // namespace qv
