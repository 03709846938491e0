#pragma once

#include <memory>

#include <QJsonValue>
#include <QObject>

#include "safari-extension/Models/ExtensionResources.h"
#include "safari-extension/Models/QMLicenseAgreement.h"

namespace quillmar {
class Clock;
namespace platform {
class SafariHost;
}
} // namespace quillmar

namespace quillmar::safari {

class QMBackground;
class QMExtensionInit;
class QMLink;
class QMMessageAdapter;
class QMTabManager;
class QMURLParserHelper;
class QMUtils;

// The root of the extension's native side: it owns the one message adapter, background, tab manager and
// suffix parser, and keeps the popover's status message. The program or a test builds one.
class QMExtensionManager : public QObject {
    Q_OBJECT

public:
    QMExtensionManager(platform::SafariHost& safari, Clock& clock, ExtensionResources resources = ExtensionResources(),
        QObject* parent = nullptr);
    ~QMExtensionManager() override;

    QMBackground* background() const { return m_background.get(); }
    QMMessageAdapter* messageAdapter() const { return m_messageAdapter.get(); }
    // The link to the application; none until it is built.
    QMLink* websocketWrapper() const { return m_websocketWrapper; }
    void setWebsocketWrapper(QMLink* link);
    QMTabManager& tabManager() const { return *m_tabManager; }
    QMURLParserHelper& urlParser() const { return *m_urlParser; }
    const ExtensionResources& resources() const { return m_resources; }
    QMUtils& utils() const { return *m_utils; }

    // Runs once, on the first page message or toolbar validation: marks the manager ready, starts the
    // link and starts tracking tabs.
    void startUp();
    bool isReady() const { return m_isReady; }
    void setReady() { m_isReady = true; }

    QMLicenseAgreement& licenseAgreement() { return m_licenseAgreement; }

    const QJsonValue& popupMessage() const { return m_popupMessage; }
    // Stores the message at once and shows it on a later turn of the event loop, in order.
    void setPopupMessage(const QJsonValue& message);

Q_SIGNALS:
    void popupMessageShown(const QJsonValue& message);

private:
    ExtensionResources m_resources;
    std::unique_ptr<QMURLParserHelper> m_urlParser;
    std::unique_ptr<QMUtils> m_utils;
    std::unique_ptr<QMMessageAdapter> m_messageAdapter;
    QMLink* m_websocketWrapper = nullptr;
    std::unique_ptr<QMTabManager> m_tabManager;
    std::unique_ptr<QMBackground> m_background;
    QMLicenseAgreement m_licenseAgreement;
    bool m_isReady = false;
    std::unique_ptr<QMExtensionInit> m_init;
    QJsonValue m_popupMessage;
};

} // namespace quillmar::safari
