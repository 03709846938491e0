#pragma once

#include <QMap>
#include <QMutex>

#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

// A suite held in memory, for tests and as a stand-in where no file may be written. Behaves as the
// file-backed suite does, including its change notifications.
class MemorySettingsStore : public SettingsStore {
    Q_OBJECT

public:
    explicit MemorySettingsStore(QString suiteName, QObject* parent = nullptr);

    QVariant rawValue(const QString& key) const override;
    void setRawValue(const QString& key, const QVariant& value) override;
    void removeValue(const QString& key) override;
    QStringList keys() const override;

    // Scripting: replaces every value at once, as another process rewriting the suite would, and
    // announces each key whose value changed.
    void simulateExternalContents(const QVariantMap& contents);

private:
    mutable QMutex m_mutex;
    QVariantMap m_values;
};

} // namespace quillmar::platform
