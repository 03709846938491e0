#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar::platform {

// Asks the desktop's screenshot portal for an image, which is the only way to read the screen in a
// Wayland session: the portal's own dialog lets the user pick what to share, so the capture always
// goes through a picker. The portal hands the image over as a file; it is read into memory and
// removed at once, since the screen may show a secret.
class PortalScreenCapture : public QObject, public ScreenCapture {
    Q_OBJECT

public:
    explicit PortalScreenCapture(QDBusConnection bus, QObject* parent = nullptr);

    // Permitted while the portal answers on the bus.
    QCoro::Task<bool> checkPermission() override;
    // Throws `pickerCanceled` when the user or `stop()` ends the dialog, `pickerError` when the portal
    // fails or is missing, and `failedToCapture` when its file cannot be read.
    QCoro::Task<QImage> capture() override;
    void stop() override;
    bool showsPicker() const override { return true; }

Q_SIGNALS:
    // The running request got its answer or was stopped.
    void requestEnded();

private Q_SLOTS:
    void handleResponse(uint response, const QVariantMap& results);

private:
    void listenAt(const QString& handle);
    void stopListening();
    void closeRequest();

    QDBusConnection m_bus;
    QString m_handle;
    bool m_running = false;
    bool m_stopped = false;
    std::optional<uint> m_response;
    QVariantMap m_results;
};

} // namespace quillmar::platform
