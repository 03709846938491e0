#pragma once

namespace quillmar::platform {

// A connection to the X server of an X11 session (an Xlib `Display*`, for the caller to close), or
// null: no X server, or a Wayland session, whose XWayland server sees neither the input nor the
// displays of the compositor.
void* openX11SessionDisplay();

} // namespace quillmar::platform
