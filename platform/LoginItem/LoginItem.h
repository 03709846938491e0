#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// Whether the desktop session starts the application when the user logs in. `requiresApproval` (the
// user must allow the entry in the system's settings) and `notFound` (the system knows no such
// program) exist for sessions that vet their login items; an autostart entry needs neither.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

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
    // Shows the system's list of login items, where a pending entry is approved.
    virtual void openSystemSettings() = 0;
};

} // namespace quillmar::platform
