#pragma once

#include <memory>

#include "platform/SingleInstance/SingleInstance.h"

class QDBusConnection;

namespace quillmar::platform {

// The application's name on `bus` (the session bus). Logs the choice.
std::unique_ptr<SingleInstance> makeSingleInstance(const QDBusConnection& bus);

} // namespace quillmar::platform
