#include "platform/Settings/SettingsChanges.h"

#include "platform/Settings/SettingKey.h"

namespace quillmar::platform {

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid()) {
        return false;
    }
    // Integers come back from the file as 64-bit whatever width they were written with.
    const auto integerA = detail::storedInteger(a);
    const auto integerB = detail::storedInteger(b);
    if (integerA && integerB) {
        return *integerA == *integerB;
    }
    if ((a.typeId() == QMetaType::Bool) != (b.typeId() == QMetaType::Bool)) {
        return false;
    }
    return a == b;
}

QStringList changedKeys(const QVariantMap& before, const QVariantMap& after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!sameStoredValue(it.value(), after.value(it.key()))) {
            changed.append(it.key());
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key())) {
            changed.append(it.key());
        }
    }
    return changed;
}

} // namespace quillmar::platform
