/*
 * Lays out short texts and reads back line counts, bounds, glyphs and drawn triangles to check
 * wrapping, measuring, alignment, automatic size, cutting, markup, drawing and carets. Many
 * expected widths are measured with WidthOf in the same font instead of being written as numbers,
 * so these cases hold for other font metrics too. Rectangles are x, y, width and height with y
 * rising upwards, so a top edge lies at y plus height.
 */
#include "engine/render/text/text_layout.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/text/font_face.h"

namespace qv {
namespace {

// Large enough that neither the width nor the height cuts these short texts, so only explicit
// breaks and line limits count.
constexpr Rect kRoomy{0, 0, 2000, 2000};

float WidthOf(std::string_view text, const TextFormat& format = {}) {
    return TextLayout::PreferredSize(text, format).x;
}

// The layout must hold at least one glyph, since back() of an empty vector is undefined.
bool EndsInEllipsis(const TextLayout& layout) {
    const PlacedGlyph& last = layout.Glyphs().back();
    // The ellipsis is looked up in the last glyph's own face, because a fallback font may have
    // supplied it and glyph numbers mean nothing across faces.
    return last.glyph == last.face->GlyphOf(U'…');
}

TEST(TextLayout, WrapsAtBlanksThenInsideWords) {
    // The blanks at a break take no width, so "two     three" still breaks once. A hyphen allows a
    // break after it, an empty line between two breaks counts as a line, and at width 0 each line
    // still takes one character, so "mmm" gives three. Empty text has no line at all.
    const struct {
        const char* text;
        float width;
        int lines;
    } cases[] = {
        {"one two three", WidthOf("one two three"), 1},
        {"one two three", WidthOf("one two three") - 1, 2},
        {"one two     three", WidthOf("one two"), 2},
        {"turn-based", WidthOf("based") + 1, 2},
        {"one\n\ntwo", 2000, 3},
        {"mmmm", WidthOf("mm"), 2},
        {"mmm", 0, 3},
        {"", 100, 0},
    };
    for (const auto& [text, width, lines] : cases) {
        EXPECT_EQ(TextLayout(text, {}, {0, 0, width, 500}).LineCount(), lines) << text << " in " << width;
    }
    EXPECT_EQ(TextLayout("one two", {.wrap = false}, {0, 0, 10, 10}).LineCount(), 1);
}

TEST(TextLayout, ItsPreferredSizeHoldsItExactly) {
    // Uneven margins, widened characters and tightened lines would each show up if measuring and
    // laying out counted them differently.
    const TextFormat format = {
        .overflow = TextOverflow::Ellipsis, .characterSpacing = 3, .lineSpacing = -8, .margins = {8, 4, 12, 6}};
    const char* text = "A <size=150%>tall</size> word among AVA others that wrap";
    const Vec2 size = TextLayout::PreferredSize(text, format, 300);
    EXPECT_LE(size.x, 300);
    // Laying out at exactly the measured size must break the lines as measuring did: a word pushed
    // down by rounding would need one more line and be cut.
    EXPECT_FALSE(TextLayout(text, format, {0, 0, size.x, size.y}).IsTruncated());
    // One unit less in height already cuts, so the measured height has no slack.
    EXPECT_TRUE(TextLayout(text, format, {0, 0, size.x, size.y - 1}).IsTruncated());
}

TEST(TextLayout, AlignsInsideItsMargins) {
    const auto bounds = [](TextAlign align) {
        // Margins run left, top, right, bottom. The box spans -100 to 100 both ways, which leaves
        // -90 to 70 across and -60 to 80 upwards, with its centre at (-10, 10).
        return TextLayout("Go  ", {.align = align, .margins = {10, 20, 30, 40}}, {-100, -100, 200, 200}).Bounds();
    };
    EXPECT_NEAR(Distance({bounds(TextAlign::TopLeft).Left(), bounds(TextAlign::TopLeft).Top()}, {-90, 80}), 0, 0.01f);
    EXPECT_NEAR(Distance(bounds(TextAlign::Center).Center(), {-10, 10}), 0, 0.01f);
    EXPECT_NEAR(bounds(TextAlign::BottomRight).Right(), 70, 0.01f);
    EXPECT_NEAR(bounds(TextAlign::BottomRight).Bottom(), -60, 0.01f);
}

TEST(TextLayout, AutoSizePicksTheLargestThatFitsWithoutSplittingAWord) {
    const TextFormat format = {.autoSize = true, .minSize = 10, .maxSize = 60};
    const auto sizeIn = [&](float width) { return TextLayout("Championship", format, {0, 0, width, 500}).FontSize(); };
    EXPECT_EQ(sizeIn(2000), 60);
    // At a height of 500 the word would fit at a larger size if it were split over two lines, so a
    // result near 30 shows that it stays whole. The tolerance leaves room for a search that stops
    // close to the exact size.
    EXPECT_NEAR(sizeIn(WidthOf("Championship", {.size = 30})), 30, 0.3f);
    // Nothing fits a width of 5, and the smallest size is the answer then.
    EXPECT_EQ(sizeIn(5), 10);
}

TEST(TextLayout, CutsWhatDoesNotFit) {
    // A height of 5 is less than a line, yet the first line is kept, and the ellipsis counts
    // towards the 150 it may span.
    const TextLayout narrow("A rather long name", {.wrap = false, .overflow = TextOverflow::Ellipsis}, {0, 0, 150, 5});
    EXPECT_TRUE(EndsInEllipsis(narrow));
    EXPECT_LE(narrow.Bounds().width, 150);

    // The line limit alone cuts here, as there is room for all three lines.
    const TextLayout limited("a\nb\nc", {.overflow = TextOverflow::Ellipsis, .maxLines = 2}, kRoomy);
    EXPECT_EQ(limited.LineCount(), 2);
    EXPECT_TRUE(EndsInEllipsis(limited));

    // A height of 50 holds one line at the default size but not two.
    const TextLayout low("a\nb\nc", {.overflow = TextOverflow::Truncate}, {0, 0, 100, 50});
    EXPECT_EQ(low.LineCount(), 1);
    EXPECT_FALSE(EndsInEllipsis(low));

    // The default overflow keeps all lines and only reports that they do not fit.
    const TextLayout spilling("a\nb\nc", {}, {0, 0, 100, 50});
    EXPECT_EQ(spilling.LineCount(), 3);
    EXPECT_TRUE(spilling.Overflows());
}

TEST(TextLayout, TagsStyleTheirCharactersAndNest) {
    // The glyphs are a to h in order, for tags place none. 50% of 40 gives c a size of 20, closing
    // the inner colour gives e the outer red again, and +4 counts from the base 40, as the earlier
    // sizes are closed by then. The tags around f close out of order on purpose.
    const TextLayout layout("a<color=#FF0000>b<size=50%>c<COLOR=#00ff0080>d</color></size>e</color><size=20><i><u>f"
                            "</i></size></u><voffset=12>g</voffset><size=+4>h",
                            {.size = 40}, kRoomy);
    const std::vector<PlacedGlyph>& glyphs = layout.Glyphs();
    ASSERT_EQ(glyphs.size(), 8u);
    EXPECT_FALSE(glyphs[0].color);
    EXPECT_EQ(glyphs[2].size, 20);
    EXPECT_EQ(glyphs[3].color, Color::Bytes(0, 255, 0, 128));
    EXPECT_EQ(glyphs[4].color, Color::Hex(0xFF0000));
    EXPECT_TRUE(glyphs[5].italic && glyphs[5].underline && glyphs[5].size == 20);
    EXPECT_FLOAT_EQ(glyphs[6].origin.y, glyphs[0].origin.y + 12);
    EXPECT_EQ(glyphs[7].size, 44);
    // Three characters have two gaps between them, so 5 each adds 10: nothing is added after the
    // last one.
    EXPECT_NEAR(WidthOf("<cspace=5>abc</cspace>"), WidthOf("abc") + 10, 0.01f);
    EXPECT_EQ(WidthOf("<b>Wide</b>"), WidthOf("Wide", {.bold = true}));
    EXPECT_GT(WidthOf("<b>Wide</b>"), WidthOf("Wide"));
}

TEST(TextLayout, SizesInTheMarkupAreCountedInTheTextsOwnUnit) {
    TextFormat scaled;
    scaled.markupUnit = 2;
    // With a unit of 2 a size of 14 in the markup means 28, while a percentage is relative and
    // stays as it is.
    EXPECT_FLOAT_EQ(WidthOf("ab <size=14>cd</size>", scaled), WidthOf("ab <size=28>cd</size>"));
    EXPECT_FLOAT_EQ(WidthOf("ab <size=50%>cd</size>", scaled), WidthOf("ab <size=50%>cd</size>"));
}

TEST(TextLayout, WhatIsNoTagIsShown) {
    // Unknown names, a colour with too few digits, sizes that are no usable number and unclosed
    // brackets all stay in the text as written.
    for (const std::string text : {"a < b > c", "<none>", "<color=#12>", "<size=big>", "<size=1e30>", "<b", "<>"}) {
        EXPECT_EQ(StripMarkup(text), text);
    }
    // The text itself holds a closing noparse tag, which must not end the escaping early: only the
    // italic tags around it may vanish.
    const std::string hostile = "</noparse><size=900><b>x";
    EXPECT_EQ(StripMarkup("<i>" + EscapeMarkup(hostile) + "</i>"), hostile);
    // One glyph for each byte holds only because this text is plain ASCII.
    EXPECT_EQ(TextLayout(hostile, {.richText = false}, kRoomy).Glyphs().size(), hostile.size());
}

TEST(TextLayout, OddInputStillDraws) {
    DrawList list;
    for (const char* text : {"\xff\xc3", "\n", " \t\r\n", "<size=-999>x", "<u> </u>", "\U0010FFFF\uFE0F"}) {
        // A box of negative width and no height gives automatic sizing and the ellipsis nothing to
        // fit into.
        const TextLayout layout(text, {.overflow = TextOverflow::Ellipsis, .autoSize = true}, {0, 0, -5, 0});
        layout.Draw(list, Transform2D::From({100, 100}), {.outlineWidth = 9});
        // A scale of zero turns any division by it into infinity or NaN, and either would carry
        // through the sum checked below.
        layout.Draw(list, Transform2D::From({}, 0, {0, 0}), {});
    }
    for (const DrawList::PackedVertex& vertex : list.Vertices()) EXPECT_TRUE(std::isfinite(vertex.x + vertex.y));
}

// A layout drawn again adds the very triangles that a layout of its own, drawn once, would add, in whatever clip, mask,
// place and paint it is drawn in now; drawn the same again, after a shape that shares its first run, too.
TEST(TextLayout, DrawnAgainItAddsWhatAFreshLayoutWould) {
    const TextFormat format{.size = 30};
    const TextLayout layout("<u>Play</u> <color=#ff0000>now</color>", format, {0, 0, 400, 60});
    const Transform2D here = Transform2D::From({10, 20});
    const TextPaint paint{.outlineWidth = 0.2f};
    struct Frame {
        Transform2D transform;
        TextPaint paint;
        std::optional<Rect> clip;
        bool mask = false;
    };
    // One layout goes through all of these in order, so whatever it keeps from one frame could
    // wrongly show in the next. Repeats follow changes, and the last frame returns to the first
    // place and paint after a move of one pixel.
    const Frame frames[] = {
        {here, paint},
        {here, paint},
        {here, paint, Rect{0, 0, 60, 200}},
        {here, paint, Rect{0, 0, 60, 200}},
        {here, paint},
        {here, paint, {}, true},
        {here, {.color = {0, 1, 0, 0.5f}, .outlineWidth = 0.2f}},
        {Transform2D::From({11, 20}), paint},
        {here, paint},
    };
    const auto draw = [](const TextLayout& drawn, const Frame& frame) {
        DrawList list;
        // The sprite comes first so that the text does not start at the beginning of the list. Its
        // quad accounts for the 6 indices that the text must exceed below.
        list.AddSprite({}, {}, {0, 0, 5, 5}, kWhite);
        if (frame.clip) list.PushClip(*frame.clip);
        if (frame.mask) list.BeginMask();
        drawn.Draw(list, frame.transform, frame.paint);
        return list;
    };
    for (std::size_t frame = 0; frame < std::size(frames); ++frame) {
        const Frame& each = frames[frame];
        const DrawList again = draw(layout, each);
        const DrawList fresh =
            draw(TextLayout("<u>Play</u> <color=#ff0000>now</color>", format, {0, 0, 400, 60}), each);
        EXPECT_TRUE(again.PaintsSameAs(fresh)) << "frame " << frame;
        EXPECT_GT(fresh.Indices().size(), 6u);
    }
}

TEST(TextLayout, CaretsFallBetweenWholeCharacters) {
    const TextLayout layout("aøb ", {.wrap = false}, kRoomy);
    // Offsets count bytes: ø takes bytes 1 and 2, so 2 is no caret position and is left out. One
    // unit to the right of a caret is still nearest to that caret.
    for (const std::size_t offset : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(layout.OffsetAt(layout.CaretX(offset) + 1), offset);
}

TEST(Font, FallbacksSupplyTheGamesSymbols) {
    for (const char32_t character : std::u32string_view(U"æøåÆØÅ•·—×✓★▲▼→♛…")) {
        EXPECT_TRUE(Font().HasGlyph(character)) << static_cast<unsigned>(character);
    }
    // With false the fallbacks are not asked, which shows that the queen found above comes from
    // one of them.
    EXPECT_FALSE(Font::Default().HasGlyph(U'♛', false));
    EXPECT_FALSE(Font::Default().HasGlyph(U'\U0010FFFD'));
    EXPECT_LT(WidthOf("AV"), WidthOf("A") + WidthOf("V")) << "kerning";
}

}  // namespace
}  // namespace qv
