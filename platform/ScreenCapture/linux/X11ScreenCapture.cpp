#include "platform/ScreenCapture/linux/X11ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillmar::platform {

namespace {

// Closes the display and frees the image however the grab ends.
struct DisplayHandle {
    Display* display = nullptr;
    ~DisplayHandle()
    {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

struct ImageHandle {
    XImage* image = nullptr;
    ~ImageHandle()
    {
        if (image) {
            XDestroyImage(image);
        }
    }
};

} // namespace

QImage X11ScreenCapture::grabRootWindow(const QByteArray& displayName)
{
    DisplayHandle handle { XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData()) };
    if (!handle.display) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::noDisplay);
    }
    const Window root = DefaultRootWindow(handle.display);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(handle.display, root, &attributes) || attributes.width <= 0 || attributes.height <= 0) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::failedToCapture);
    }
    ImageHandle grabbed { XGetImage(
        handle.display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap) };
    if (!grabbed.image || grabbed.image->bits_per_pixel != 32) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::failedToCapture);
    }
    // 24- and 32-bit TrueColor visuals keep one pixel in 32 bits, as RGB32 does.
    const QImage view(reinterpret_cast<const uchar*>(grabbed.image->data), grabbed.image->width, grabbed.image->height,
        grabbed.image->bytes_per_line, QImage::Format_RGB32);
    return view.copy();
}

QCoro::Task<bool> X11ScreenCapture::checkPermission()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        co_return false;
    }
    XCloseDisplay(display);
    co_return true;
}

QCoro::Task<QImage> X11ScreenCapture::capture()
{
    co_return grabRootWindow();
}

} // namespace quillmar::platform
