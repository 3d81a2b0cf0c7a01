// The drop shadow of a skinned window: a click-through layer behind the
// window that follows it. This class keeps the parameters and asks the host
// to show the layer; the hosts draw it with PaintShadow.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/host.h"
#include "platform/ui/window.h"

namespace ui {

class CWndShadow {
  public:
    // Prepares what every shadow shares; safe to call more than once.
    static bool Initialize();

    void SetDarkness(int darkness) { params_.darkness = darkness; }
    void SetSharpness(int sharpness) { params_.sharpness = sharpness; }
    void SetSize(int size) { params_.size = size; }
    void SetPosition(int x, int y) { params_.xOffset = x, params_.yOffset = y; }
    void SetColor(Color c) { params_.color = c; }
    const ShadowParams &GetParams() const { return params_; }

    // Shows the shadow around `hwnd`.
    void Create(HWND hwnd);
    void Hide();

  private:
    ShadowParams params_;
    HWND hwnd_ = 0;
};

// Opacity (0 to 255) of the shadow at `distance` pixels outside the window's
// edge: `darkness` at the edge, fading to 0 at `size`; a higher sharpness
// keeps it dark further out before it fades.
int ShadowAlpha(const ShadowParams &params, double distance);

// How far the shadow can reach beyond the window on any side.
int ShadowMargin(const ShadowParams &params);

// Draws the shadow of a window that covers `window`: the window's rectangle
// moved by the offsets, darkest inside and fading out over `size` pixels.
void PaintShadow(Canvas &canvas, const Rect &window, const ShadowParams &params);

} // namespace ui
