#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace quillmar {

namespace platform {
class ScreenCapture;
}

// Reads one QR code from the screen for setting up a one-time password: takes one image of the
// screen (or of what the user shares), looks for QR codes in it off the main thread and gives the
// first one's text as it was read. One scan at a time. Main thread only.
class QRCodeScanner : public QObject {
    Q_OBJECT

public:
    explicit QRCodeScanner(std::shared_ptr<platform::ScreenCapture> capture, QObject* parent = nullptr);

    QCoro::Task<bool> checkPermission();
    // The text of the first QR code on the screen. Throws `QRCodeScannerError`: `noQRCodeFound` when
    // the image holds none, `pickerCanceled`, `pickerError`, `noDisplay` or `failedToScanQRCode` when
    // no image came, and `failedToScanQRCode` for a scan asked for while one runs.
    QCoro::Task<QString> scan();
    // Ends a running capture; the scan then ends with the capture's outcome.
    void stop();
    bool isRunning() const { return m_running; }
    bool showsPicker() const;

    // The first QR code's text in `image`; none when it holds no readable QR code.
    static std::optional<QString> decode(const QImage& image);

private:
    std::shared_ptr<platform::ScreenCapture> m_capture;
    bool m_running = false;
};

} // namespace quillmar
