#pragma once

#include <QObject>
#include <QString>

#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMExceptions.h"
#include "safari-extension/Models/Websocket/QMWebsocketWrapper.h"

namespace quillmar::platform {
class SettingsStore;
}

namespace quillmar::safari {

class QMExtensionManager;
class QMStorage;

// The program's link to a running application and to the web service, in real time: the socket to
// the application's port, the nonce check and the website exceptions, handed to the extension's
// manager and background. The link starts connecting at the extension's start-up.
class HostLink : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString port;
        // The web service's base address (no trailing slash).
        QString serviceBaseURL;
        QMExtensionManager& manager;
        QMStorage& storage;
        platform::SettingsStore& extensionDefaults;
        platform::SettingsStore& groupDefaults;
    };

    explicit HostLink(Settings settings, QObject* parent = nullptr);
    ~HostLink() override;

    QMWebsocketWrapper& link() { return m_link; }

private:
    QMExtensionManager& m_manager;
    QMAPI m_api;
    QMExceptions m_exceptions;
    QMWebsocketWrapper m_link;
};

} // namespace quillmar::safari
