#pragma once

#include <optional>

#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar::platform {

// A scripted screen: whether reading it is permitted, what a capture returns or the error it throws,
// and whether it asks through a picker. For tests, and where no display can be read.
class MemoryScreenCapture : public ScreenCapture {
public:
    QCoro::Task<bool> checkPermission() override { co_return m_permitted; }
    QCoro::Task<QImage> capture() override
    {
        ++m_captures;
        if (m_error) {
            throw ScreenCaptureError(*m_error);
        }
        co_return m_image;
    }
    void stop() override { ++m_stops; }
    bool showsPicker() const override { return m_showsPicker; }

    void setPermitted(bool permitted) { m_permitted = permitted; }
    void setImage(QImage image)
    {
        m_image = std::move(image);
        m_error.reset();
    }
    void failWith(ScreenCaptureErrorCode code) { m_error = code; }
    void setShowsPicker(bool shows) { m_showsPicker = shows; }
    int captures() const { return m_captures; }
    int stops() const { return m_stops; }

private:
    bool m_permitted = true;
    bool m_showsPicker = false;
    QImage m_image;
    std::optional<ScreenCaptureErrorCode> m_error;
    int m_captures = 0;
    int m_stops = 0;
};

} // namespace quillmar::platform
