#include "platform/Settings/memory/MemorySettingsStore.h"

#include "platform/Settings/SettingsChanges.h"

namespace quillmar::platform {

MemorySettingsStore::MemorySettingsStore(QString suiteName, QObject* parent)
    : SettingsStore(std::move(suiteName), parent)
{
}

QVariant MemorySettingsStore::rawValue(const QString& key) const
{
    QMutexLocker locker(&m_mutex);
    return m_values.value(key);
}

void MemorySettingsStore::setRawValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    QMutexLocker locker(&m_mutex);
    const QVariant previous = m_values.value(key);
    m_values.insert(key, value);
    locker.unlock();
    if (!sameStoredValue(previous, value)) {
        Q_EMIT valueChanged(key);
    }
}

void MemorySettingsStore::removeValue(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    const bool removed = m_values.remove(key) > 0;
    locker.unlock();
    if (removed) {
        Q_EMIT valueChanged(key);
    }
}

QStringList MemorySettingsStore::keys() const
{
    QMutexLocker locker(&m_mutex);
    return m_values.keys();
}

void MemorySettingsStore::simulateExternalContents(const QVariantMap& contents)
{
    QMutexLocker locker(&m_mutex);
    const QStringList changed = changedKeys(m_values, contents);
    m_values = contents;
    locker.unlock();
    for (const QString& key : changed) {
        Q_EMIT valueChanged(key);
    }
}

} // namespace quillmar::platform
