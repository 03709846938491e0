#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// Whether the desktop session starts the application when the user logs in.
enum class LoginItemStatus { notRegistered, enabled };

// Registering or removing the login item failed; the text names what could not be written.
class LoginItemError : public Error {
public:
    using Error::Error;
};

// The application's entry among the programs the session starts at login.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    // Both throw `LoginItemError` when the session's list cannot be changed.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

} // namespace quillmar::platform
