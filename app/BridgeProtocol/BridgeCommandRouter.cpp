#include "app/BridgeProtocol/BridgeCommandRouter.h"

#include "app/BridgeProtocol/AuthUserHandler.h"
#include "app/BridgeProtocol/CreatePasskeyHandler.h"
#include "app/BridgeProtocol/CreateVaultObjectHandler.h"
#include "app/BridgeProtocol/GetVaultObjectHandler.h"
#include "app/BridgeProtocol/ListSuggestedUsernamesHandler.h"
#include "app/BridgeProtocol/ListVaultObjectsHandler.h"
#include "app/BridgeProtocol/LoginWithPasskeyHandler.h"
#include "app/BridgeProtocol/OpenAppHandler.h"
#include "app/BridgeProtocol/VaultObjectUsedHandler.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

BridgeCommandRouter::BridgeCommandRouter(Services services)
    : m_services(std::move(services))
{
    if (!m_services.authorisation.notifications) {
        m_services.authorisation.notifications = &NotificationCenter::defaultCenter();
    }
    if (!m_services.authorisation.clock) {
        m_services.authorisation.clock = &Clock::system();
    }
    if (!m_services.authorisation.userStore) {
        m_services.authorisation.userStore = m_services.userStore;
    }
    if (!m_services.authorisation.settings) {
        m_services.authorisation.settings = m_services.settings;
    }
}

std::unique_ptr<WebSocketRequestHandler> BridgeCommandRouter::makeHandler(BrowserCommand command, const QString&)
{
    return make(command, m_services.authorisation);
}

std::unique_ptr<WebSocketRequestHandler> BridgeCommandRouter::makeConnectionHandler(
    BrowserCommand command, const QString&, QObject* connection)
{
    AuthenticateForBrowserExtension::Services authorisation = m_services.authorisation;
    authorisation.connection = QPointer<QObject>(connection);
    return make(command, authorisation);
}

std::unique_ptr<WebSocketRequestHandler> BridgeCommandRouter::make(
    BrowserCommand command, const AuthenticateForBrowserExtension::Services& authorisation) const
{
    switch (command) {
    case BrowserCommand::authUser:
        return std::make_unique<AuthUserHandler>(m_services.userStore, authorisation);
    case BrowserCommand::openApp:
        return std::make_unique<OpenAppHandler>(
            m_services.userStore, *authorisation.notifications, m_services.activateApplication);
    case BrowserCommand::listSuggestedUsernames:
        return std::make_unique<ListSuggestedUsernamesHandler>(m_services.userStore, m_services.vaultObjectCache);
    case BrowserCommand::listVaultObjects:
        return std::make_unique<ListVaultObjectsHandler>(m_services.userStore, m_services.settings);
    case BrowserCommand::getVaultObject:
        return std::make_unique<GetVaultObjectHandler>(m_services.userStore, authorisation);
    case BrowserCommand::vaultObjectUsed:
        return std::make_unique<VaultObjectUsedHandler>(
            m_services.userStore, m_services.networkClient, *authorisation.clock);
    case BrowserCommand::createPasskey:
        return std::make_unique<CreatePasskeyHandler>(m_services.userStore, authorisation, m_services.networkClient);
    case BrowserCommand::loginWithPasskey:
        return std::make_unique<LoginWithPasskeyHandler>(m_services.userStore, authorisation);
    case BrowserCommand::createVaultObject:
    case BrowserCommand::updateVaultObject:
        return std::make_unique<CreateVaultObjectHandler>(
            m_services.userStore, m_services.networkClient, authorisation);
    }
    return nullptr;
}

} // namespace quillmar
