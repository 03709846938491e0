#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Why no QR code was read from the screen.
enum class QRCodeScannerErrorCode {
    pickerError,
    pickerCanceled,
    failedToCreateQRDetector,
    failedToScanQRCode,
    noQRCodeFound,
    noDisplay,
};

template <>
inline constexpr auto enumTable<QRCodeScannerErrorCode> = makeEnumTable<QRCodeScannerErrorCode, int>(
    u"QRCodeScannerError",
    {
        { QRCodeScannerErrorCode::pickerError, 0, u"The screen could not be shared." },
        { QRCodeScannerErrorCode::pickerCanceled, 1, u"Sharing the screen was cancelled." },
        { QRCodeScannerErrorCode::failedToCreateQRDetector, 2, u"The QR code reader could not be started." },
        { QRCodeScannerErrorCode::failedToScanQRCode, 3, u"The screen could not be scanned for a QR code." },
        { QRCodeScannerErrorCode::noQRCodeFound, 4, u"No QR code was found on the screen." },
        { QRCodeScannerErrorCode::noDisplay, 5, u"There is no display to scan." },
    });

class QRCodeScannerError : public CodedError<QRCodeScannerErrorCode> {
public:
    explicit QRCodeScannerError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
