#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "base/Error.h"

namespace quillmar::platform {

// The browser that hosts the system's own extension could not be asked.
class SafariExtensionError : public Error {
public:
    using Error::Error;
};

// The browser's extension state and its preferences, for the extension of `bundleId`.
class SafariExtensionHost {
public:
    virtual ~SafariExtensionHost() = default;

    // Whether the extension is turned on; throws `SafariExtensionError` when the browser cannot be asked.
    virtual QCoro::Task<bool> state(QString bundleId) = 0;
    // Opens the browser's preferences at the extension; throws as `state` does.
    virtual QCoro::Task<> showPreferences(QString bundleId) = 0;
    // False where the system has no such browser at all, so failing to ask it is no error.
    virtual bool isAvailable() const { return true; }
};

} // namespace quillmar::platform
