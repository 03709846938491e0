#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace quillmar::platform {
class SettingsStore;
}

namespace quillmar::safari {

// The options the page scripts follow, as one object the application sends whole; kept in the
// extension's own suite so they outlive the process, and the defaults until the first arrive.
class QMStorage {
public:
    // The options whose change restarts the pages' content.
    static const QStringList contentRestartOptions;

    explicit QMStorage(platform::SettingsStore& defaults);

    static QJsonObject defaultOptions();

    // Replaces the options with the stored copy, if there is a usable one.
    void load();
    void save(const QJsonValue& options);

    const QJsonValue& options() const { return m_options; }
    bool isNativeAppInstalled = false;

private:
    platform::SettingsStore& m_defaults;
    QJsonValue m_options;
};

} // namespace quillmar::safari
