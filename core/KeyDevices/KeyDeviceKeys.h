#pragma once

#include <QString>

namespace quillmar::KeyDeviceKeys {

// Posted with the key as the object: its presence (or frozen state, or connection) changed.
inline const QString keyRangeUpdated = QStringLiteral("keyRangeUpdated");
// Posted with the key as the object: its name changed.
inline const QString keyDetailUpdated = QStringLiteral("keyDetailUpdated");

} // namespace quillmar::KeyDeviceKeys
