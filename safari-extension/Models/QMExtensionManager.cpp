#include "safari-extension/Models/QMExtensionManager.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionInit.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/QMURLParserHelper.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

QMExtensionManager::QMExtensionManager(
    platform::SafariHost& safari, Clock& clock, ExtensionResources resources, QObject* parent)
    : QObject(parent)
    , m_resources(std::move(resources))
    , m_urlParser(std::make_unique<QMURLParserHelper>(m_resources))
    , m_utils(std::make_unique<QMUtils>(m_resources))
    , m_messageAdapter(
          std::make_unique<QMMessageAdapter>(QJsonObject { { Wire::Command.toString(), Wire::Ignore.toString() } }))
    , m_tabManager(std::make_unique<QMTabManager>(safari, clock))
    , m_popupMessage(QJsonObject { { Wire::Command.toString(), Wire::WsInitializing.toString() } })
{
    m_background = std::make_unique<QMBackground>(
        m_websocketWrapper, m_messageAdapter.get(), *m_tabManager, safari, *m_urlParser, clock);
    m_background->licenseAgreement = &m_licenseAgreement;
    m_background->utils = m_utils.get();
    m_tabManager->setMessageAdapter(m_messageAdapter.get());
    m_tabManager->setEvents(m_background.get());
}

QMExtensionManager::~QMExtensionManager()
{
    m_init.reset();
    // The tab manager tells the background of its tabs: it goes quiet first.
    m_tabManager->setEvents(nullptr);
}

void QMExtensionManager::setWebsocketWrapper(QMLink* link)
{
    m_websocketWrapper = link;
    m_background->websocket = link;
}

void QMExtensionManager::startUp()
{
    if (!m_init) {
        m_init = std::make_unique<QMExtensionInit>(*this);
    }
}

void QMExtensionManager::setPopupMessage(const QJsonValue& message)
{
    // The state shows; its data can name the paired keys' accounts, so it stays private.
    QMLogger::autofill().debug(u"Popup message changed: %{public}@ data: %{private}@",
        { JSONValue::textValue(JSONValue::member(message, Wire::Command.toString())),
            JSONValue::redactedText(JSONValue::member(message, Wire::Data.toString())) });
    m_popupMessage = message;
    QMetaObject::invokeMethod(
        this, [this, message] { Q_EMIT popupMessageShown(message); }, Qt::QueuedConnection);
}

} // namespace quillmar::safari
