// Vault paths as callers give them, normalised and cut at their last '/'.
#pragma once

#include <string>

// dir keeps its '/' ("" for the root).
struct split_path {
    std::string full; // normalised, without leading '/'
    std::string dir;
    std::string base;
};

// Normalises path and splits it; EINVAL for a null or malformed path. With
// strip_trailing, a trailing '/' is dropped first (folder operations accept
// "docs/" for "docs").
int split_vault_path(const char *path, split_path *out, bool strip_trailing = false);
