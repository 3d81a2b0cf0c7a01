// The mouse pointer shapes: what a control asks for where the pointer is,
// and what a host shows. Its own header so that the platform edge (host.h)
// needs nothing of the controls.
#pragma once

namespace ui {

enum class CursorShape { Arrow, IBeam, Hand };

} // namespace ui
