#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar::platform {

// Why no image of the screen came: the user cancelled the desktop's picker, the picker failed, there
// is no display to read, or reading it failed.
enum class ScreenCaptureErrorCode {
    pickerCanceled,
    pickerError,
    noDisplay,
    failedToCapture,
};

} // namespace quillmar::platform

namespace quillmar {

template <>
inline constexpr auto
    enumTable<platform::ScreenCaptureErrorCode> = makeEnumTable<platform::ScreenCaptureErrorCode, int>(
        u"ScreenCaptureError",
        {
            { platform::ScreenCaptureErrorCode::pickerCanceled, 0, u"The screen capture was cancelled." },
            { platform::ScreenCaptureErrorCode::pickerError, 1, u"The screen could not be shared." },
            { platform::ScreenCaptureErrorCode::noDisplay, 2, u"There is no display to read." },
            { platform::ScreenCaptureErrorCode::failedToCapture, 3, u"The screen could not be read." },
        });

} // namespace quillmar

namespace quillmar::platform {

class ScreenCaptureError : public CodedError<ScreenCaptureErrorCode> {
public:
    explicit ScreenCaptureError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

// One still image of what the user sees, for reading a code shown on the screen. The image stays in
// memory: nothing of it is written anywhere by this layer's users.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // Whether this session lets the program read the screen at all.
    virtual QCoro::Task<bool> checkPermission() = 0;
    // The screen (or what the user picked) as an image; throws `ScreenCaptureError`.
    virtual QCoro::Task<QImage> capture() = 0;
    // Ends a capture that runs; its `capture()` then fails as cancelled or returns what it had.
    virtual void stop() = 0;
    // Whether a capture first asks the user what to share.
    virtual bool showsPicker() const = 0;
};

} // namespace quillmar::platform
