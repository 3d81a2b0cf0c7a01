// Program resources and the skin source.
//
// Resources are byte blocks embedded in the program at build time (see
// platform/cmake/embed.cmake), found by type and numeric id: the skin package
// ("ZIPRES") and the string tables ("UISTRINGS", id = language).
//
// The skin source is where skin files and images are read from: a zip archive
// held in memory, or a folder. It is process-wide and used on the
// user-interface thread only. The first archive it is given is kept for the
// whole process; later ones are ignored while that one is set, so its bytes
// must stay valid until the last window has closed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/messages.h"

namespace ui {

void RegisterResource(std::string_view type, UINT id, std::span<const std::uint8_t> bytes);
// The bytes of a resource, or an empty span when there is none.
std::span<const std::uint8_t> FindResource(std::string_view type, UINT id);

namespace skin_source {

// Reads from the archive `bytes` (shared, so that the bytes stay valid while
// the source uses them). Returns false, and changes nothing, when an archive
// is already set, or when `bytes` is not a readable zip archive.
bool SetZip(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
bool HasZip();
void SetFolder(std::string folder);
// Forgets the source and the cached images.
void Clear();
bool HasSource();
bool Read(std::string_view name, std::vector<std::uint8_t> &out);
// An image of the skin (PNG or BMP), decoded once and cached; invalid when
// missing or undecodable. With `mask`, pixels of that colour are transparent.
Image LoadImage(std::string_view name, std::optional<Color> mask = std::nullopt);

} // namespace skin_source
} // namespace ui
