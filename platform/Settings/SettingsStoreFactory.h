#pragma once

#include <memory>

#include <QString>

#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

// Opens a suite with the backend this machine supports, and logs which one it chose and why: the
// suite's file in the user's configuration directory; an in-memory suite when that directory cannot
// be written, so the product still runs (its settings then last until it quits).
std::unique_ptr<SettingsStore> makeSettingsStore(const QString& suiteName);

// The same choice for a suite kept in `directory` rather than the user's configuration directory.
std::unique_ptr<SettingsStore> makeSettingsStore(const QString& suiteName, const QString& directory);

} // namespace quillmar::platform
