// Distribution of one length among the children of a layout.
//
// A pure function, so that layout is tested as a table of cases without a
// window. Horizontal layouts apply it to widths, vertical ones to heights.
#pragma once

#include <climits>
#include <span>
#include <vector>

namespace ui {

struct LayoutItem {
    int fixed = 0;   // > 0: this length
    int percent = 0; // > 0 (and no fixed): this share of the space left after the gaps
    int min = 0;
    int max = INT_MAX;
};

// Returns one length per item. Fixed and percent items take their length
// clamped to [min, max]; the rest of the space is shared equally among the
// stretching items, each clamped to its bounds. Pixels that do not divide
// evenly go one each to the first stretching items, so the lengths and the
// gaps add up to `available` whenever bounds allow it.
std::vector<int> DistributeLength(int available, int gap, std::span<const LayoutItem> items);

} // namespace ui
