#pragma once

#include <memory>

#include "platform/Settings/SettingKey.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

// One key of one suite with its default: reads return the stored value or the default, writes store
// the value. Copies share the suite, so a copy handed to a view reads and writes the same value.
template <typename T> class StoredSetting {
public:
    StoredSetting(std::shared_ptr<SettingsStore> store, SettingKey<T> key)
        : m_store(std::move(store))
        , m_key(key)
    {
    }

    T value() const { return m_store->value(m_key); }
    void setValue(const T& value) const { m_store->setValue(m_key, value); }

    const SettingKey<T>& key() const { return m_key; }
    SettingsStore& store() const { return *m_store; }

private:
    std::shared_ptr<SettingsStore> m_store;
    SettingKey<T> m_key;
};

} // namespace quillmar::platform
