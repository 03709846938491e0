#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QList>

namespace quillmar::pictoload {

// The service's image steps: decoding downloaded (untrusted) bytes under a memory cap, choosing the
// largest icon, and drawing it into the 128×128 square the clients get as PNG.
class IconImage {
public:
    static constexpr int Side = 128;
    // Per decoded image; bigger images (a "16×16" icon claiming 60000×60000) are not decoded.
    static constexpr int AllocationLimitMiB = 16;

    // None when the bytes are no image this program can read within the limit.
    static std::optional<QImage> decode(const QByteArray& bytes);
    // The largest by width × height (the first of equals); none for an empty list.
    static std::optional<QImage> largest(const QList<QImage>& images);
    // The icon stretched over the whole square, as PNG; empty when encoding fails.
    static QByteArray squarePng(const QImage& icon, const char* format = "PNG");
};

} // namespace quillmar::pictoload
