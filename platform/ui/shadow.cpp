#include "platform/ui/shadow.h"

#include <algorithm>
#include <cmath>

namespace ui {

bool CWndShadow::Initialize() {
    return true;
}

void CWndShadow::Create(HWND hwnd) {
    hwnd_ = hwnd;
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
    double shaped =
        std::pow(t, 10.0 / (std::max(1, params.sharpness) + 5.0)); // sharper: darker longer
    return std::clamp(static_cast<int>(std::lround(params.darkness * shaped)), 0, 255);
}

} // namespace ui
