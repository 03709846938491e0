#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace quillmar::platform {

// Whether two stored values are the same, including their type (true is not 1).
bool sameStoredValue(const QVariant& a, const QVariant& b);

// The keys whose value differs between two contents of a suite, added and removed keys included.
QStringList changedKeys(const QVariantMap& before, const QVariantMap& after);

} // namespace quillmar::platform
