#pragma once

#include <memory>

#include "platform/Updater/Updater.h"

namespace quillmar::platform {

// The updater of this system (disabled: packages bring updates). Logs the choice.
std::unique_ptr<Updater> makeUpdater();

} // namespace quillmar::platform
