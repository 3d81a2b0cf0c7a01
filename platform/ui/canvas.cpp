/*
 * Draws rectangles, lines, images and text through Cairo and Pango, and decodes image bytes into
 * surfaces that can be drawn. Text goes through TextLayout whether it is measured, hit-tested or
 * painted, and all layouts share one Pango context. Colours are straight 0xAARRGGBB at the
 * interface and premultiplied inside the surfaces, so pixels are converted on the way in and on
 * the way out. Clip and origin live in the Cairo context's own save stack, so each PushClip needs
 * its PopClip. Bytes that fail to decode leave an invalid Image, which DrawImage skips.
 */
#include "platform/ui/canvas.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "platform/os/file_names.h"
#include "platform/ui/text_util.h"
#include "text/utf8.h"

namespace ui {

namespace {

// 0xAARRGGBB to Cairo's pixel form, colour channels scaled by alpha.
std::uint32_t Premultiply(Color c) {
    std::uint32_t a = c >> 24;
    // Adding 127 before the division rounds to nearest: 0x80FF0000 has alpha 128, its red becomes
    // (255 * 128 + 127) / 255 = 128, and the result is 0x80800000. Alpha 0 turns every channel to
    // 0.
    auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (pre((c >> 16) & 0xff) << 16) | (pre((c >> 8) & 0xff) << 8) | pre(c & 0xff);
}

struct FaceAlias {
    std::string_view skinFace;
    std::string_view installedFace;
};

// Windows faces the skins name, and the installed faces that draw them.
constexpr FaceAlias kFaceAliases[] = {
    {"微软雅黑", "WenQuanYi Micro Hei"}, {"Microsoft YaHei", "WenQuanYi Micro Hei"},
    {"宋体", "WenQuanYi Micro Hei"},     {"SimSun", "WenQuanYi Micro Hei"},
    {"", "WenQuanYi Micro Hei"},
};

// One Pango context for measuring and drawing, so measured and drawn text
// agree to the pixel (hinting of metrics is off in both).
PangoContext *SharedContext() {
    // Built on the first call and kept for the life of the process. Pango does not lock a context,
    // so layouts must not be used from several threads at once.
    static PangoContext *ctx = [] {
        PangoFontMap *map = pango_cairo_font_map_get_default();
        PangoContext *c = pango_font_map_create_context(map);
        cairo_font_options_t *opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, opts);
        // Pango keeps its own copy of the options, so this one can be freed at once.
        cairo_font_options_destroy(opts);
        return c;
    }();
    return ctx;
}

PangoFontDescription *MakeFontDescription(const FontSpec &font) {
    PangoFontDescription *d = pango_font_description_new();
    // Pango reads a comma-separated family list, so sans-serif steps in when the face is not
    // installed.
    std::string family = ResolveFontFace(font.face) + ",sans-serif";
    pango_font_description_set_family(d, family.c_str());
    // An absolute size is in pixels rather than points, in units of 1/1024: size 12 becomes 12288.
    // The lower bound of 1 keeps a zero or negative size from reaching Pango.
    pango_font_description_set_absolute_size(d, std::max(1, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

void SetSourceColor(cairo_t *cr, Color c) {
    // Cairo expects straight channels here and multiplies by alpha itself; a premultiplied colour
    // would come out too dark.
    cairo_set_source_rgba(cr, ColorRed(c), ColorGreen(c), ColorBlue(c), ColorAlpha(c));
}

// Offsets are bytes into exactly the text the layout holds, so runs must already match the
// repaired text. The list takes over each inserted attribute; the caller releases the list.
PangoAttrList *MakeAttributes(const FontSpec &font, std::span<const TextRun> runs, Color linkColor,
                              std::size_t textSize) {
    PangoAttrList *attrs = pango_attr_list_new();
    if (font.underline) {
        PangoAttribute *a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = 0;
        a->end_index = static_cast<guint>(textSize);
        pango_attr_list_insert(attrs, a);
    }
    for (const TextRun &run : runs) {
        if (run.underline) {
            PangoAttribute *a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            a->start_index = static_cast<guint>(run.begin);
            a->end_index = static_cast<guint>(run.end);
            pango_attr_list_insert(attrs, a);
        }
        // A link colour of 0 means no override: link runs then keep the colour of the surrounding
        // text, though they may still be underlined.
        if (run.link >= 0 && linkColor != 0) {
            Color c = Opaque(linkColor);
            PangoAttribute *a =
                pango_attr_foreground_new(static_cast<guint16>(ColorRed(c) * 65535),
                                          static_cast<guint16>(ColorGreen(c) * 65535),
                                          static_cast<guint16>(ColorBlue(c) * 65535));
            a->start_index = static_cast<guint>(run.begin);
            a->end_index = static_cast<guint>(run.end);
            pango_attr_list_insert(attrs, a);
        }
    }
    return attrs;
}

} // namespace

// Names are compared exactly, case included. An empty face maps to the default CJK font, and a
// name outside the table passes through unchanged for Pango to match.
std::string ResolveFontFace(std::string_view face) {
    for (const FaceAlias &alias : kFaceAliases)
        if (alias.skinFace == face)
            return std::string(alias.installedFace);
    return std::string(face);
}

TextLayout::TextLayout(std::string_view text, const FontSpec &font, unsigned flags, int width,
                       std::span<const TextRun> runs, Color linkColor) {
    layout_ = pango_layout_new(SharedContext());
    // Names read from a vault or a disk need not be UTF-8; the text layer
    // shows what is not as U+FFFD rather than taking it as it stands.
    std::string repaired;
    // These two locals are declared outside the block because `text` and `runs` become views of
    // them and are read further down.
    std::vector<TextRun> repairedRuns;
    if (!utf8::valid(text)) {
        std::vector<size_t> offsets;
        repaired = os::repaired_utf8(text, &offsets);
        for (TextRun run : runs) {
            // `offsets` maps a byte position of the original to its position in the repaired text.
            // If one bad byte at the front becomes the three-byte U+FFFD, a run beginning at 1 now
            // begins at 3. The clamp lets a run end at or past the end of the text, so the table
            // needs an entry for text.size() too.
            run.begin = offsets[std::min(run.begin, text.size())];
            run.end = offsets[std::min(run.end, text.size())];
            repairedRuns.push_back(run);
        }
        text = repaired;
        runs = repairedRuns;
    }
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    PangoFontDescription *desc = MakeFontDescription(font);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    // The size is taken after the repair, so a font underline reaches the end of the text actually
    // shown.
    PangoAttrList *attrs = MakeAttributes(font, runs, linkColor, text.size());
    pango_layout_set_attributes(layout_, attrs);
    // The layout holds its own reference to the list; this drops the one from its creation.
    pango_attr_list_unref(attrs);

    bool single = (flags & kTextSingleLine) != 0;
    // In this mode line breaks in the text do not start a new line.
    pango_layout_set_single_paragraph_mode(layout_, single);
    // No width means unlimited room: the text is laid out at its natural size, with no wrapping,
    // ellipsis or alignment.
    if (width <= 0)
        return;
    // Text that is not single-line wraps even without kTextWordBreak. With neither wrapping nor
    // ellipsis the layout's width stays unset, which DrawText checks in order to align the text
    // itself.
    bool wrap = (flags & kTextWordBreak) || !single;
    if (flags & kTextEndEllipsis) {
        pango_layout_set_width(layout_, width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
        if (wrap)
            pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    } else if (wrap) {
        pango_layout_set_width(layout_, width * PANGO_SCALE);
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    // Centre wins when both the centre and right flags are set.
    PangoAlignment align = (flags & kTextCenter)  ? PANGO_ALIGN_CENTER
                           : (flags & kTextRight) ? PANGO_ALIGN_RIGHT
                                                  : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout_, align);
}

TextLayout::~TextLayout() {
    g_object_unref(layout_);
}

Size TextLayout::PixelSize() const {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout_, &w, &h);
    return {w, h};
}

int TextLayout::IndexAt(Point p) const {
    int index = 0, trailing = 0;
    // Pango reports the nearest index even for a point outside, so the return value has to decide.
    // `trailing` is ignored on purpose: a hit on the right half of a character still means that
    // character, unlike in CaretIndexAtX.
    if (!pango_layout_xy_to_index(layout_, p.x * PANGO_SCALE, p.y * PANGO_SCALE, &index, &trailing))
        return -1;
    return index;
}

int TextLayout::CaretIndexAtX(int x) const {
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout_, 0);
    if (!line)
        return 0;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(line, x * PANGO_SCALE, &index, &trailing);
    const char *text = pango_layout_get_text(layout_);
    // `trailing` counts the characters to step over when x lies nearer the far edge. In "ab", a
    // click on the right half of "a" gives index 0 and trailing 1, hence caret 1; a three-byte
    // character would give 3. The check for the terminator stops the step at the end of the text.
    while (trailing-- > 0 && text[index] != '\0')
        index = static_cast<int>(g_utf8_next_char(text + index) - text);
    return index;
}

int TextLayout::CaretX(int index) const {
    PangoRectangle pos;
    pango_layout_index_to_pos(layout_, index, &pos);
    // Rounds Pango units to the nearest pixel: 1536 / 1024 = 1.5 becomes 2.
    return PANGO_PIXELS(pos.x);
}

int TextLayout::UnknownGlyphs() const {
    return pango_layout_get_unknown_glyphs_count(layout_);
}

Image Image::FromPng(std::span<const std::uint8_t> bytes) {
    struct Reader {
        std::span<const std::uint8_t> data;
        std::size_t at = 0;
    } reader{bytes};
    // Cairo takes a plain function pointer, so the lambda captures nothing and finds its position
    // through `closure`.
    auto read = [](void *closure, unsigned char *out, unsigned int length) -> cairo_status_t {
        auto *r = static_cast<Reader *>(closure);
        // `at` cannot pass the end, so the subtraction does not wrap. A request for more than is
        // left fails whole, which makes a truncated PNG an error.
        if (r->data.size() - r->at < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(read, &reader);
    Image img;
    // Cairo returns an error surface rather than null on failure, and that too must be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return img;
    }
    // The deleter ties the surface to the last Image sharing it; copying an Image does not copy
    // pixels.
    img.surface_.reset(s, cairo_surface_destroy);
    return img;
}

Image Image::FromBytes(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
    // The length is tested first so that short or empty input is not read past its end. Input
    // matching neither signature yields an invalid image.
    if (bytes.size() >= 4 && std::equal(kPngSignature, kPngSignature + 4, bytes.begin()))
        return FromPng(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return FromBmp(bytes);
    return {};
}

namespace {

// Copies a decoded pixbuf into a Cairo image (premultiplied ARGB32).
cairo_surface_t *SurfaceFromPixbuf(GdkPixbuf *pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int channels = gdk_pixbuf_get_n_channels(pb), inStride = gdk_pixbuf_get_rowstride(pb);
    bool alpha = gdk_pixbuf_get_has_alpha(pb);
    // The loop below reads one byte per channel, three or four of them, so other layouts are
    // refused. The caller owns the surface returned.
    if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || channels < (alpha ? 4 : 3))
        return nullptr;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    const guchar *in = gdk_pixbuf_read_pixels(pb);
    unsigned char *out = cairo_image_surface_get_data(s);
    int outStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows of both buffers may be padded, so each is stepped by its own stride rather than
            // by width times pixel size.
            const guchar *p = in + y * inStride + x * channels;
            Color c = Color(alpha ? p[3] : 255) << 24 | Color(p[0]) << 16 | Color(p[1]) << 8 | p[2];
            std::uint32_t px = Premultiply(c);
            std::memcpy(out + y * outStride + x * 4, &px, 4);
        }
    }
    // The pixels were written behind Cairo's back; this makes it drop anything it cached about
    // them.
    cairo_surface_mark_dirty(s);
    return s;
}

// The loader fills in rows missing from a cut file; a file shorter than its
// uncompressed pixel rows is refused here instead.
bool BmpHoldsItsPixels(std::span<const std::uint8_t> b) {
    constexpr std::size_t kInfoEnd = 14 + 16; // through the bit count
    // The extra 4 bytes cover the compression field at 30 to 33, the last header field read below.
    if (b.size() < kInfoEnd + 4)
        return false;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    std::uint32_t headerSize = u32(14);
    if (headerSize < 40) // the old core header: let the loader judge it
        return true;
    std::uint64_t offset = u32(10);
    std::int64_t width = static_cast<std::int32_t>(u32(18));
    // Height is signed: a negative value marks rows stored top-down, and its magnitude is the row
    // count. Widening to 64 bits first lets even the smallest 32-bit value be negated.
    std::int64_t height = static_cast<std::int32_t>(u32(22));
    std::uint32_t bits = b[28] | b[29] << 8, compression = u32(30);
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    // The length of compressed rows cannot be computed from the header, so the loader decides on
    // those files.
    if (compression != kRgb && compression != kBitFields)
        return true;
    if (width <= 0 || bits == 0)
        return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    return offset + stride * rows <= b.size();
}

} // namespace

// Bitmaps are decoded by gdk-pixbuf's bitmap loader (palettes, 16, 24 and
// 32 bits, bit fields, run-length compression).
Image Image::FromBmp(std::span<const std::uint8_t> bytes) {
    Image img;
    if (!BmpHoldsItsPixels(bytes))
        return img;
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    if (!loader)
        return img;
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    // The loader must be closed even after a failed write, so the call stands before `&& ok`,
    // where it cannot be short-circuited.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    // The loader owns this pixbuf, so its pixels must be copied before the loader is released
    // below.
    GdkPixbuf *pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (cairo_surface_t *s = pb ? SurfaceFromPixbuf(pb) : nullptr)
        img.surface_.reset(s, cairo_surface_destroy);
    g_object_unref(loader);
    return img;
}

// Works on straight colours, read by PixelAt and premultiplied again by FromArgb. An invalid image
// has size 0 by 0 and comes back invalid.
Image Image::WithColorKey(Color key) const {
    int w = width(), h = height();
    std::vector<Color> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = PixelAt(x, y);
            pixels[static_cast<std::size_t>(y) * w + x] =
                (c & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : c;
        }
    return FromArgb(w, h, pixels);
}

Image Image::Solid(int width, int height, Color color) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(s);
    SetSourceColor(cr, color);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image img;
    img.surface_.reset(s, cairo_surface_destroy);
    return img;
}

Image Image::FromArgb(int width, int height, std::span<const Color> pixels) {
    // Too few pixels give an invalid image; surplus ones are ignored. Rows in `pixels` follow each
    // other without padding.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height)
        return {};
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return {};
    }
    unsigned char *out = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = Premultiply(pixels[static_cast<std::size_t>(y) * width + x]);
            std::memcpy(out + y * stride + x * 4, &px, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    Image img;
    img.surface_.reset(s, cairo_surface_destroy);
    return img;
}

int Image::width() const {
    return surface_ ? cairo_image_surface_get_width(native()) : 0;
}
int Image::height() const {
    return surface_ ? cairo_image_surface_get_height(native()) : 0;
}

Color Image::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    // Completes pending drawing so that the memory read next is current.
    cairo_surface_flush(native());
    const unsigned char *data = cairo_image_surface_get_data(native());
    int stride = cairo_image_surface_get_stride(native());
    std::uint32_t px;
    std::memcpy(&px, data + y * stride + x * 4, 4);
    // The top byte of an RGB24 pixel is undefined, so it is forced to opaque. Cairo can produce
    // this format for a PNG without alpha.
    if (cairo_image_surface_get_format(native()) == CAIRO_FORMAT_RGB24)
        return px | 0xff000000u;
    std::uint32_t a = px >> 24;
    // Besides saving work, this keeps alpha 0 out of the division below.
    if (a == 0 || a == 255)
        return px;
    // Partly transparent colours may not survive the round trip exactly: 200 at alpha 128 is
    // stored as 100 and read back as 100 * 255 / 128 = 199.
    auto unmultiply = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, c * 255 / a); };
    return (a << 24) | (unmultiply((px >> 16) & 0xff) << 16) | (unmultiply((px >> 8) & 0xff) << 8) |
           unmultiply(px & 0xff);
}

void Canvas::FillRect(const Rect &r, Color c) {
    SetSourceColor(cr_, c);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr_);
}

namespace {

void RoundRectPath(cairo_t *cr, double x, double y, double w, double h, double rx, double ry) {
    // Radii are capped at half the side so that opposite corners cannot overlap; a radius of 0 or
    // less gives a plain rectangle.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path, Cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Scaling by the radii lets unit circles draw elliptical corners. With w = 100 and rx = 10, W
    // is 10 and the right-hand arcs centre on 9, which is x + 90.
    cairo_scale(cr, rx, ry);
    double W = w / rx, H = h / ry;
    cairo_arc(cr, W - 1, 1, 1, -G_PI / 2, 0);
    cairo_arc(cr, W - 1, H - 1, 1, 0, G_PI / 2);
    cairo_arc(cr, 1, H - 1, 1, G_PI / 2, G_PI);
    cairo_arc(cr, 1, 1, 1, G_PI, 3 * G_PI / 2);
    // The path keeps its shape, while the scale is undone here so that a later stroke has an even
    // line width.
    cairo_restore(cr);
    cairo_close_path(cr);
}

} // namespace

void Canvas::FillRoundRect(const Rect &r, int rx, int ry, Color c) {
    SetSourceColor(cr_, c);
    RoundRectPath(cr_, r.left, r.top, r.Width(), r.Height(), rx, ry);
    cairo_fill(cr_);
}

void Canvas::StrokeRect(const Rect &r, int width, Color c, int round) {
    if (width <= 0)
        return;
    SetSourceColor(cr_, c);
    cairo_set_line_width(cr_, width);
    // A stroke straddles its path, so the path is inset by half the width to keep the border
    // inside `r`: width 1 on 0..10 runs along 0.5 and 9.5 and fills pixels 0 and 9. `round` is a
    // corner diameter, whereas FillRoundRect takes radii.
    double half = width / 2.0;
    RoundRectPath(cr_, r.left + half, r.top + half, r.Width() - width, r.Height() - width,
                  round / 2.0, round / 2.0);
    cairo_stroke(cr_);
}

void Canvas::DrawLine(Point a, Point b, int width, Color c) {
    SetSourceColor(cr_, c);
    cairo_set_line_width(cr_, width);
    // The half-pixel shift centres a line of width 1 on a pixel row or column; without it the line
    // would smear over two.
    cairo_move_to(cr_, a.x + 0.5, a.y + 0.5);
    cairo_line_to(cr_, b.x + 0.5, b.y + 0.5);
    cairo_stroke(cr_);
}

namespace {

// Draws the part `src` of the image scaled into `dst`.
void DrawPart(cairo_t *cr, cairo_surface_t *s, Rect src, Rect dst, double alpha) {
    // Also prevents a division by zero in the scale, and drops the parts of a nine-part image
    // whose border is 0.
    if (src.IsEmpty() || dst.IsEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(cr);
    cairo_translate(cr, dst.left, dst.top);
    cairo_scale(cr, static_cast<double>(dst.Width()) / src.Width(),
                static_cast<double>(dst.Height()) / src.Height());
    // A sub-surface keeps the filter from blending in pixels beside `src`.
    cairo_surface_t *part =
        cairo_surface_create_for_rectangle(s, src.left, src.top, src.Width(), src.Height());
    cairo_set_source_surface(cr, part, 0, 0);
    // Repeats the edge pixels outwards, so that filtering at the border does not fade into
    // transparency. It applies to the current source and so must follow cairo_set_source_surface.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

} // namespace

void Canvas::DrawImage(const Image &img, const Rect &dest, const Rect *source, const Rect &corner,
                       int fade) {
    if (!img.valid() || dest.IsEmpty())
        return;
    // A source rectangle reaching beyond the image is cut to it.
    Rect src = source ? source->Intersect({0, 0, img.width(), img.height()})
                      : Rect{0, 0, img.width(), img.height()};
    double alpha = std::clamp(fade, 0, 255) / 255.0;
    // `corner` holds four border widths rather than a rectangle; all zero means one plain stretch.
    if (corner == Rect{}) {
        DrawPart(cr_, img.native(), src, dest, alpha);
        return;
    }
    // Nine parts: corners unscaled, edges stretched along one axis, centre along both.
    const int sx[4] = {src.left, src.left + corner.left, src.right - corner.right, src.right};
    // For an image 30 high with borders of 5, the source cuts are 0, 5, 25, 30; drawn 100 high at
    // 0, the target cuts are 0, 5, 95, 100. The borders stay at 5 while the middle grows from 20
    // to 90.
    const int sy[4] = {src.top, src.top + corner.top, src.bottom - corner.bottom, src.bottom};
    const int dx[4] = {dest.left, dest.left + corner.left, dest.right - corner.right, dest.right};
    const int dy[4] = {dest.top, dest.top + corner.top, dest.bottom - corner.bottom, dest.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            DrawPart(cr_, img.native(), {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                     {dx[col], dy[row], dx[col + 1], dy[row + 1]}, alpha);
}

void Canvas::DrawText(const Rect &r, std::string_view text, Color c, const FontSpec &font,
                      unsigned flags, std::span<const TextRun> runs, Color linkColor) {
    if (text.empty() || r.IsEmpty())
        return;
    TextLayout layout(text, font, flags, r.Width(), runs, linkColor);
    Size size = layout.PixelSize();
    int y = r.top;
    // Vertical centring wins over bottom. Text taller than `r` starts above it: height 20 with
    // text of 26 gives top - 3, and the clip trims both ends evenly.
    if (flags & kTextVCenter)
        y = r.top + (r.Height() - size.cy) / 2;
    else if (flags & kTextBottom)
        y = r.bottom - size.cy;
    int x = r.left;
    // A negative width means the constructor set none. Otherwise Pango has already aligned the
    // lines within the width, and shifting x as well would align them twice.
    if (pango_layout_get_width(layout.native()) < 0) { // unwrapped: align by hand
        if (flags & kTextCenter)
            x = r.left + (r.Width() - size.cx) / 2;
        else if (flags & kTextRight)
            x = r.right - size.cx;
    }
    PushClip(r);
    DrawLayout(layout, {x, y}, c);
    PopClip();
}

// `origin` is the layout's top-left corner, not its baseline. Nothing is clipped here, and link
// colours set in the layout override `c`.
void Canvas::DrawLayout(const TextLayout &layout, Point origin, Color c) {
    SetSourceColor(cr_, Opaque(c));
    cairo_move_to(cr_, origin.x, origin.y);
    pango_cairo_show_layout(cr_, layout.native());
}

void Canvas::PushClip(const Rect &r) {
    // Saves the whole drawing state, so the matching PopClip also undoes any Translate made in
    // between. Nested clips intersect, so an inner one cannot widen an outer one.
    cairo_save(cr_);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr_);
}

void Canvas::PopClip() {
    cairo_restore(cr_);
}

void Canvas::Translate(Point by) {
    // Adds to earlier moves and lasts until the enclosing PopClip.
    cairo_translate(cr_, by.x, by.y);
}

bool RenderToPng(int width, int height, const std::string &path,
                 const std::function<void(Canvas &)> &paint) {
    cairo_surface_t *s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
    cairo_t *cr = cairo_create(s);
    Canvas canvas(cr);
    // The canvas borrows `cr`, which is destroyed right after, so `paint` must not keep it.
    paint(canvas);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace ui
