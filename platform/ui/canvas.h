// The small drawing surface every control paints on: rectangles, images and
// text, drawn with Cairo and laid out with Pango. Controls never see Cairo or
// Pango types; the hosts create a Canvas on their own surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

namespace ui {

struct FontSpec {
    std::string face;
    int size = 12; // pixel height of the em box
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

// The installed face that draws a face name of the skins (the skins name a
// Windows CJK face; Linux draws it with an installed CJK font).
std::string ResolveFontFace(std::string_view face);

enum TextFlags : unsigned {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextTop = 0,
    kTextVCenter = 4,
    kTextBottom = 8,
    kTextSingleLine = 16,
    kTextEndEllipsis = 32,
    kTextWordBreak = 64,
};

// A styled stretch of a text, as byte offsets into it.
struct TextRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool underline = false;
    int link = -1; // index of the link this run belongs to, or -1
};

// Laid-out text: measures itself and answers hit-tests. Positions are relative
// to the layout's top-left corner.
class TextLayout {
  public:
    TextLayout(std::string_view text, const FontSpec &font, unsigned flags, int width,
               std::span<const TextRun> runs = {}, Color linkColor = 0);
    ~TextLayout();
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    Size PixelSize() const;
    // Byte index of the character under `p`, or -1 when `p` is outside the text.
    int IndexAt(Point p) const;
    // Byte index of the caret position nearest to x on the first line.
    int CaretIndexAtX(int x) const;
    // x of the caret before the byte index `index` on the first line.
    int CaretX(int index) const;
    // Characters no installed font could draw (shown as boxes).
    int UnknownGlyphs() const;
    PangoLayout *native() const { return layout_; }

  private:
    PangoLayout *layout_ = nullptr;
};

class Image {
  public:
    Image() = default;
    // Decodes a PNG or a Windows bitmap (BMP), told apart by their first bytes.
    static Image FromBytes(std::span<const std::uint8_t> bytes);
    static Image FromPng(std::span<const std::uint8_t> bytes);
    static Image FromBmp(std::span<const std::uint8_t> bytes);
    static Image Solid(int width, int height, Color color);
    // An image of `width` x `height` pixels given row by row as 0xAARRGGBB.
    static Image FromArgb(int width, int height, std::span<const Color> pixels);

    bool valid() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    // The pixel at (x, y) as 0xAARRGGBB (0 outside the image).
    Color PixelAt(int x, int y) const;
    // A copy in which every pixel of colour `key` (alpha ignored) is transparent.
    Image WithColorKey(Color key) const;
    cairo_surface_t *native() const { return surface_.get(); }

  private:
    std::shared_ptr<cairo_surface_t> surface_;
};

class Canvas {
  public:
    explicit Canvas(cairo_t *cr) : cr_(cr) {}

    void FillRect(const Rect &r, Color c);
    void FillRoundRect(const Rect &r, int rx, int ry, Color c);
    void StrokeRect(const Rect &r, int width, Color c, int round = 0);
    void DrawLine(Point a, Point b, int width, Color c);
    // `source` (or the whole image) is drawn into `dest`; a non-empty `corner`
    // keeps that border unscaled (nine parts); `fade` is opacity out of 255.
    void DrawImage(const Image &img, const Rect &dest, const Rect *source, const Rect &corner,
                   int fade);
    void DrawText(const Rect &r, std::string_view text, Color c, const FontSpec &font,
                  unsigned flags, std::span<const TextRun> runs = {}, Color linkColor = 0);
    void DrawLayout(const TextLayout &layout, Point origin, Color c);

    void PushClip(const Rect &r);
    void PopClip();
    // Moves the origin of what is drawn next by `by`.
    void Translate(Point by);
    cairo_t *native() const { return cr_; }

  private:
    cairo_t *cr_;
};

// Renders `paint` into a new ARGB image of the given size and writes it as PNG.
bool RenderToPng(int width, int height, const std::string &path,
                 const std::function<void(Canvas &)> &paint);

} // namespace ui
