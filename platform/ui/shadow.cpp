/*
 * Passes show and hide requests to the host, and works out how the shadow looks. PaintShadow fills
 * an image pixel by pixel, asking ShadowAlpha for the opacity at each pixel's distance from the
 * shifted window rectangle.
 */
#include "platform/ui/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ui {

bool CWndShadow::Initialize() {
    return true;
}

void CWndShadow::Create(HWND hwnd) {
    hwnd_ = hwnd;
    // The handle is kept even if the window does not exist; Hide checks it again before using it.
    if (IsWindow(hwnd))
        GetHost().ShowShadow(hwnd, params_, true);
}

void CWndShadow::Hide() {
    if (IsWindow(hwnd_))
        GetHost().ShowShadow(hwnd_, params_, false);
}

int ShadowAlpha(const ShadowParams &params, double distance) {
    if (params.size <= 0 || distance >= params.size)
        return 0;
    if (distance <= 0)
        return std::clamp(params.darkness, 0, 255);
    double t = 1.0 - distance / params.size; // 1 at the edge, 0 outside
    // With size 10, darkness 200 and sharpness 5 the exponent is 1, so distance 5 gives 100.
    // Sharpness 15 makes it 0.5 and gives 141.
    double shaped =
        std::pow(t, 10.0 / (std::max(1, params.sharpness) + 5.0)); // sharper: darker longer
    return std::clamp(static_cast<int>(std::lround(params.darkness * shaped)), 0, 255);
}

int ShadowMargin(const ShadowParams &params) {
    // One margin serves all sides, so the larger offset counts: size 10 with offsets 3 and -5
    // gives 15.
    return std::max(0, params.size) + std::max(std::abs(params.xOffset), std::abs(params.yOffset));
}

void PaintShadow(Canvas &canvas, const Rect &window, const ShadowParams &params) {
    int size = std::max(0, params.size);
    Rect inner = window.Offset(params.xOffset, params.yOffset);
    Rect outer{inner.left - size, inner.top - size, inner.right + size, inner.bottom + size};
    int w = outer.Width(), h = outer.Height();
    if (w <= 0 || h <= 0)
        return;
    // Opacity by distance from the inner rectangle, one entry per pixel.
    std::vector<Color> pixels(static_cast<std::size_t>(w) * h);
    Color rgb = params.color & 0xFFFFFF;
    for (int y = 0; y < h; ++y) {
        // Zero for rows level with the inner rectangle, rising to size at the outermost row.
        // Combined with dx as a diagonal distance, this rounds the corners.
        int dy = std::max({size - y, y - (h - 1 - size), 0});
        for (int x = 0; x < w; ++x) {
            int dx = std::max({size - x, x - (w - 1 - size), 0});
            int alpha = ShadowAlpha(params, std::sqrt(double(dx * dx + dy * dy)));
            pixels[static_cast<std::size_t>(y) * w + x] = static_cast<Color>(alpha) << 24 | rgb;
        }
    }
    canvas.DrawImage(Image::FromArgb(w, h, pixels), outer, nullptr, {}, 255);
}

} // namespace ui
