#include "platform/ui/layout.h"

#include <algorithm>

namespace ui {

namespace {

int Clamp(int v, const LayoutItem &it) {
    return std::max(it.min, std::min(v, it.max));
}

} // namespace

// Why this is right: an item whose equal share falls outside its bounds can
// only take its bound, and taking it changes the share of the others in the
// opposite direction. Fixing such items and sharing again converges (every
// round fixes at least one item, at most n rounds), and the items fixed in
// each round are exactly those that would also be clamped in the final share.
std::vector<int> DistributeLength(int available, int gap, std::span<const LayoutItem> items) {
    std::vector<int> out(items.size(), 0);
    if (items.empty())
        return out;
    int space = std::max(0, available - gap * static_cast<int>(items.size() - 1));

    std::vector<bool> stretching(items.size(), false);
    int remaining = space;
    int stretchCount = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LayoutItem &it = items[i];
        if (it.fixed > 0)
            out[i] = Clamp(it.fixed, it);
        else if (it.percent > 0)
            out[i] = Clamp(static_cast<int>(static_cast<long long>(space) * it.percent / 100), it);
        else {
            stretching[i] = true;
            ++stretchCount;
            continue;
        }
        remaining -= out[i];
    }

    bool changed = true;
    while (stretchCount > 0 && changed) {
        changed = false;
        int share = std::max(0, remaining) / stretchCount;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!stretching[i])
                continue;
            int clamped = Clamp(share, items[i]);
            if (clamped != share) {
                out[i] = clamped;
                stretching[i] = false;
                remaining -= clamped;
                --stretchCount;
                changed = true;
            }
        }
    }
    if (stretchCount == 0)
        return out;

    int share = std::max(0, remaining) / stretchCount;
    int extra = std::max(0, remaining) % stretchCount;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!stretching[i])
            continue;
        bool takesPixel = extra > 0 && share < items[i].max;
        out[i] = share + (takesPixel ? 1 : 0);
        if (takesPixel)
            --extra;
    }
    return out;
}

} // namespace ui
