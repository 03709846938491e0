#include "safari-extension/host/HostLink.h"

#include "BuildConfig.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/Clock.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace {

qint64 connectionInterval(QMUtils& utils)
{
    using JSONValue::member;
    const QJsonValue timings = utils.resourceJSON(QMUtils::JSONFile::Timings);
    return JSONValue::integerValue(
        member(member(member(timings, QStringLiteral("websocket")), QStringLiteral("intervals")),
            QStringLiteral("createConnection")));
}

} // namespace

HostLink::HostLink(Settings settings, QObject* parent)
    : QObject(parent)
    , m_manager(settings.manager)
    , m_api(QMAPI::apiAddress(settings.serviceBaseURL))
    , m_exceptions(settings.extensionDefaults, m_api, Clock::system())
    , m_link({ Clock::system(), settings.storage, settings.extensionDefaults, m_api, SecureRandom::shared(),
          QMWebsocketWrapper::clientSockets(),
          [manager = &settings.manager](const QJsonValue& message) { manager->setPopupMessage(message); },
          QStringLiteral(QUILLMAR_SAFARI_EXTENSION_VERSION), settings.port,
          connectionInterval(settings.manager.utils()) })
{
    m_manager.licenseAgreement().setGroupDefaults(&settings.groupDefaults);
    QMBackground* background = m_manager.background();
    background->storage = &settings.storage;
    background->exceptions = &m_exceptions;
    m_manager.setWebsocketWrapper(&m_link);
    m_exceptions.start();
}

HostLink::~HostLink()
{
    m_manager.setWebsocketWrapper(nullptr);
    m_manager.licenseAgreement().setGroupDefaults(nullptr);
    m_manager.background()->storage = nullptr;
    m_manager.background()->exceptions = nullptr;
}

} // namespace quillmar::safari
