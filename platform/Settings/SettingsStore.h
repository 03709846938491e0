#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/Settings/SettingKey.h"

namespace quillmar::platform {

// One named suite of persisted preferences (a defaults domain). Values are plain data: Booleans,
// integers, doubles, texts and lists or maps of them. Safe to use from any thread; `valueChanged`
// is emitted on the thread that wrote, or on the store's own thread for changes made by another
// process.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    explicit SettingsStore(QString suiteName, QObject* parent = nullptr);

    const QString& suiteName() const { return m_suiteName; }

    // The stored value, or an invalid QVariant when the key is absent or the suite is unreadable.
    virtual QVariant rawValue(const QString& key) const = 0;
    virtual void setRawValue(const QString& key, const QVariant& value) = 0;
    virtual void removeValue(const QString& key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString& key) const { return rawValue(key).isValid(); }

    // Typed access: a missing value, or one stored with another type or outside the type's range,
    // reads as the key's default.
    template <typename T> T value(const SettingKey<T>& key) const
    {
        return SettingValue<T>::fromStored(rawValue(key.name.toString())).value_or(key.defaultValue);
    }

    template <typename T> void setValue(const SettingKey<T>& key, const T& value)
    {
        setRawValue(key.name.toString(), SettingValue<T>::toStored(value));
    }

Q_SIGNALS:
    // A key's stored value changed (written, removed, or changed by another process).
    void valueChanged(const QString& key);

private:
    QString m_suiteName;
};

// Calls `slot` with the key's new typed value (read as `value` reads it) each time the key's stored
// value changes in `store`: written, removed, or changed by another process. Like any connection it
// ends with `context`, and reaches `context`'s thread.
template <typename T, typename Slot>
QMetaObject::Connection connectSetting(
    SettingsStore& store, const SettingKey<T>& key, const QObject* context, Slot slot)
{
    return QObject::connect(&store, &SettingsStore::valueChanged, context,
        [store = &store, key, slot = std::move(slot)](const QString& changed) {
            if (changed == key.name) {
                slot(store->value(key));
            }
        });
}

} // namespace quillmar::platform
