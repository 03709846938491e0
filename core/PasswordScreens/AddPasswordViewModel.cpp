#include "core/PasswordScreens/AddPasswordViewModel.h"

#include "base/QMLogger.h"
#include "core/Account/AppContext.h"
#include "core/Account/User.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/PasswordScreens/VaultItemEventReporter.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar {

AddPasswordViewModel::AddPasswordViewModel(std::shared_ptr<User> user, const std::optional<QStringList>& domains,
    std::shared_ptr<NetworkingClient> eventClient, QObject* parent)
    : EditingPasswordViewModelProtocol(parent)
    , m_user(std::move(user))
    , m_eventClient(std::move(eventClient))
    , m_component(PasswordEditingComponent::withDomains(domains))
    , m_initialComponent(m_component)
{
}

void AddPasswordViewModel::setComponent(const PasswordEditingComponent& component)
{
    if (component == m_component) {
        return;
    }
    m_component = component;
    Q_EMIT componentChanged();
}

void AddPasswordViewModel::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

std::shared_ptr<VaultObject> AddPasswordViewModel::buildItem(const AppContext& context)
{
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(m_user->sessionManager());
    VaultItemEventReporter reporter(manager, m_eventClient);
    std::shared_ptr<VaultObject> item = VaultObject::make(*m_user, m_component, reporter);
    if (m_attempted) {
        // The same item again: its id and key, with what the form holds now.
        item = std::make_shared<VaultObject>(
            m_user->id(), m_attempted->credId(), item->users(), item->decryptedVaultRawObject(), m_attempted->aesKey());
    }
    if (!context.isMain()) {
        // Filled into a page as soon as it is saved: that is its first use.
        item->updateUsage(std::nullopt);
    }
    return item;
}

QCoro::Task<AddPasswordViewModel::Objects> AddPasswordViewModel::save(const AppContext& context)
{
    if (m_state.isLoading()) {
        co_return Objects();
    }
    if (!m_component.validate()) {
        throw EditingPasswordError(EditingPasswordError::Code::validationError);
    }
    setState(State::loading());
    const QPointer<AddPasswordViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    const PasswordEditingComponent component = m_component;
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;
    std::shared_ptr<VaultObject> item;
    std::shared_ptr<VaultSessionManager> manager;
    QList<VaultObjectId> ids;
    try {
        item = buildItem(context);
        m_attempted = item;
        manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
        if (!manager) {
            throw VaultSessionManagerError(VaultSessionManagerError::Code::needLogin);
        }
        auto creating = manager->createVaultObjects({ item }, false);
        ids = co_await creating;
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to create vault object %@", { error });
        if (self) {
            self->setState(State::error(std::current_exception()));
        }
        throw;
    }
    // The service has the item: whatever happens now, the save is done, and a new save makes a new one.
    if (self) {
        self->m_attempted.reset();
    }
    if (!ids.contains(item->credId())) {
        // A repeated create of an item the service already held lists nothing.
        ids.append(item->credId());
    }
    Objects created;
    try {
        auto fetching = manager->getVaultObject(ids);
        created = co_await fetching;
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to fetch the created vault object %@", { error });
        created = { item };
    }
    const QString website = component.web.isEmpty() ? component.title : component.web.first().navigateUrl();
    if (eventClient) {
        auto report = QMEventLogger::logEvent(
            QMEventLogger::Event::password_creation, user->id(), manager, eventClient, website);
        co_await report;
    }
    if (self) {
        self->setState(State::loaded(created));
    }
    co_return created;
}

} // namespace quillmar
