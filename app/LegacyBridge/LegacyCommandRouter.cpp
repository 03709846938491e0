#include "app/LegacyBridge/LegacyCommandRouter.h"

#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/LegacyBridge/AuthVaultPasswordHandler.h"
#include "app/LegacyBridge/GetVaultObject2FAHandler.h"
#include "app/LegacyBridge/LegacyBrowserStateHandler.h"
#include "app/LegacyBridge/LegacyGetVaultObjectHandler.h"
#include "app/LegacyBridge/LegacyLockAuthRequestHandler.h"
#include "app/LegacyBridge/LegacyPairedKeysAndOptions.h"
#include "app/LegacyBridge/LegacyOpenAppHandler.h"
#include "app/LegacyBridge/LegacyRequestPairedQuillmarsDataHandler.h"
#include "app/LegacyBridge/LegacyVaultObjectUsedHandler.h"
#include "app/LegacyBridge/SaveVaultObjectP1Handler.h"
#include "app/LegacyBridge/SaveVaultObjectP2Handler.h"
#include "app/LegacyBridge/SendToAPIHandler.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

LegacyCommandRouter::LegacyCommandRouter(Services services)
    : m_services(std::move(services))
    , m_pairedData(std::make_shared<LegacyPairedKeysAndOptions>())
{
    if (!m_services.notifications) {
        m_services.notifications = &NotificationCenter::defaultCenter();
    }
    if (!m_services.clock) {
        m_services.clock = &Clock::system();
    }
    if (!m_services.pinAttempts) {
        m_services.pinAttempts = std::make_shared<PinAttemptLimiter>(*m_services.clock, m_services.notifications);
    }
}

AuthenticateForBrowserExtension::Services LegacyCommandRouter::authorisation(const Connection& connection) const
{
    AuthenticateForBrowserExtension::Services services;
    services.settings = m_services.settings;
    services.biometricFactory = m_services.biometricFactory;
    services.userStore = m_services.userStore;
    services.notifications = m_services.notifications;
    services.clock = m_services.clock;
    services.pinAttempts = m_services.pinAttempts;
    services.connection = connection.presence;
    return services;
}

std::unique_ptr<LegacyWebSocketRequestHandler> LegacyCommandRouter::makeHandler(
    LegacyBrowserCommand command, const Connection& connection)
{
    switch (command) {
    case LegacyBrowserCommand::lockAuthRequest:
        return std::make_unique<LegacyLockAuthRequestHandler>(
            m_services.userStore, m_services.settings, m_services.nonceSender, m_services.localLockId, m_pairedData);
    case LegacyBrowserCommand::requestPairedQuillmarsData:
        return std::make_unique<LegacyRequestPairedQuillmarsDataHandler>(
            m_services.userStore, m_services.settings, m_pairedData);
    case LegacyBrowserCommand::getVaultObject:
        return std::make_unique<LegacyGetVaultObjectHandler>(m_services.userStore, m_services.vaultObjectCache,
            m_services.contacts,
            LegacyGetVaultObjectHandler::Gate { connection.keyOutOfRange, connection.confirmedUser });
    case LegacyBrowserCommand::getVaultObject2FA:
        return std::make_unique<GetVaultObject2FAHandler>(
            m_services.userStore, m_services.settings, m_services.biometricFactory, m_services.pinAttempts);
    case LegacyBrowserCommand::authVaultPassword:
        return std::make_unique<AuthVaultPasswordHandler>(
            connection.passwordConfirmed, m_services.authentication, m_services.userStore);
    case LegacyBrowserCommand::browserState:
        return std::make_unique<LegacyBrowserStateHandler>(*m_services.notifications);
    case LegacyBrowserCommand::typeInWindow:
        return m_services.typeInWindow ? m_services.typeInWindow(connection) : nullptr;
    case LegacyBrowserCommand::saveVaultObjectP1:
        return std::make_unique<SaveVaultObjectP1Handler>(m_services.userStore);
    case LegacyBrowserCommand::saveVaultObjectP2:
        return std::make_unique<SaveVaultObjectP2Handler>(
            m_services.userStore, m_services.networkClient, authorisation(connection));
    case LegacyBrowserCommand::vaultObjectUsed:
        return std::make_unique<LegacyVaultObjectUsedHandler>(
            m_services.userStore, m_services.networkClient, m_services.pasteboard, Clock::system());
    case LegacyBrowserCommand::openApp:
        return std::make_unique<LegacyOpenAppHandler>(
            m_services.userStore, *m_services.notifications, m_services.activateApplication);
    case LegacyBrowserCommand::sendToAPI:
        return std::make_unique<SendToAPIHandler>(m_services.userStore, m_services.networkClient);
    }
    return nullptr;
}

} // namespace quillmar
