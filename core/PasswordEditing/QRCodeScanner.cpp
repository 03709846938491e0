#include "core/PasswordEditing/QRCodeScanner.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>
#include <qcoro/qcorosignal.h>

#include "base/WorkerPool.h"
#include "core/PasswordEditing/QRCodeScannerError.h"
#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar {

namespace {

QRCodeScannerError scannerError(const platform::ScreenCaptureError& error)
{
    using Capture = platform::ScreenCaptureErrorCode;
    switch (error.code()) {
    case Capture::pickerCanceled:
        return QRCodeScannerError(QRCodeScannerErrorCode::pickerCanceled);
    case Capture::pickerError:
        return QRCodeScannerError(QRCodeScannerErrorCode::pickerError);
    case Capture::noDisplay:
        return QRCodeScannerError(QRCodeScannerErrorCode::noDisplay);
    case Capture::failedToCapture:
        break;
    }
    return QRCodeScannerError(QRCodeScannerErrorCode::failedToScanQRCode);
}

// Decodes off the main thread; the watcher hands the result back on it, always through the event loop
// (its signal is posted even when the decoding is done before it is awaited), so a scan never ends
// before its caller has returned to the loop, however the threads were scheduled.
QCoro::Task<std::optional<QString>> decodeInPool(QImage image)
{
    QFutureWatcher<std::optional<QString>> watcher;
    watcher.setFuture(
        QtConcurrent::run(&workerPool(), [image = std::move(image)] { return QRCodeScanner::decode(image); }));
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    co_return watcher.result();
}

} // namespace

QRCodeScanner::QRCodeScanner(std::shared_ptr<platform::ScreenCapture> capture, QObject* parent)
    : QObject(parent)
    , m_capture(std::move(capture))
{
}

QCoro::Task<bool> QRCodeScanner::checkPermission()
{
    const auto capture = m_capture;
    if (!capture) {
        co_return false;
    }
    auto checking = capture->checkPermission();
    co_return co_await checking;
}

bool QRCodeScanner::showsPicker() const
{
    return m_capture && m_capture->showsPicker();
}

QCoro::Task<QString> QRCodeScanner::scan()
{
    if (m_running || !m_capture) {
        throw QRCodeScannerError(QRCodeScannerErrorCode::failedToScanQRCode);
    }
    m_running = true;
    const QPointer<QRCodeScanner> self(this);
    const auto capture = m_capture;
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        auto capturing = capture->capture();
        QImage image = co_await capturing;
        auto decoding = decodeInPool(std::move(image));
        text = co_await decoding;
    } catch (const platform::ScreenCaptureError& error) {
        failure = std::make_exception_ptr(scannerError(error));
    } catch (const std::exception&) {
        failure = std::make_exception_ptr(QRCodeScannerError(QRCodeScannerErrorCode::failedToScanQRCode));
    }
    if (self) {
        self->m_running = false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!text) {
        throw QRCodeScannerError(QRCodeScannerErrorCode::noQRCodeFound);
    }
    co_return *text;
}

void QRCodeScanner::stop()
{
    if (m_capture) {
        m_capture->stop();
    }
}

std::optional<QString> QRCodeScanner::decode(const QImage& image)
{
    if (image.isNull()) {
        return std::nullopt;
    }
    // The reader wants one grey byte per pixel.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) {
            return QString::fromStdString(result.text());
        }
    }
    return std::nullopt;
}

} // namespace quillmar
