#include "app/MainWindow/EditPasswordViewModel.h"

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/PasswordScreens/VaultItemEventReporter.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar {

namespace {

QCoro::Task<> saveThen(QPointer<EditPasswordViewModel> model, std::function<void()> completion)
{
    if (!model) {
        co_return;
    }
    try {
        auto saving = model->saveChanges();
        co_await saving;
    } catch (const EditingPasswordError& error) {
        if (error.code() == EditingPasswordError::Code::validationError) {
            co_return;
        }
        BannerView::showError(std::nullopt, error);
        co_return;
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
        co_return;
    }
    if (model && completion) {
        completion();
    }
}

} // namespace

EditPasswordViewModel::EditPasswordViewModel(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
    std::shared_ptr<NetworkingClient> eventClient, QObject* parent)
    : EditingPasswordViewModelProtocol(parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
    , m_eventClient(std::move(eventClient))
    , m_component(PasswordEditingComponent::fromVaultObject(*m_vaultObject))
    , m_initialComponent(m_component)
{
}

void EditPasswordViewModel::setComponent(const PasswordEditingComponent& component)
{
    if (component == m_component) {
        return;
    }
    m_component = component;
    Q_EMIT componentChanged();
}

bool EditPasswordViewModel::isSaveDisabled() const
{
    return !m_component.validate() || m_component == m_initialComponent;
}

void EditPasswordViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading) {
        return;
    }
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void EditPasswordViewModel::save(std::function<void()> completion)
{
    if (!m_component.validate()) {
        return;
    }
    runDetached(saveThen(QPointer(this), std::move(completion)), QMLogger::vault(), QStringLiteral("saving an item"));
}

QCoro::Task<> EditPasswordViewModel::saveChanges()
{
    if (!m_component.validate()) {
        throw EditingPasswordError(EditingPasswordError::Code::validationError);
    }
    if (m_component == m_initialComponent || m_isLoading) {
        co_return;
    }
    const QPointer<EditPasswordViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    const std::shared_ptr<VaultObject> shown = m_vaultObject;
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;
    const PasswordEditingComponent component = m_component;
    const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
    // The change goes onto a copy: the item everyone shows stays as it is until the vault has it.
    const std::shared_ptr<VaultObject> edited = shown->detachedCopy();
    VaultItemEventReporter reporter(manager, eventClient);
    edited->update(*user, component, reporter);
    setLoading(true);
    try {
        if (!manager) {
            throw VaultSessionManagerError(VaultSessionManagerError::Code::needLogin);
        }
        auto updating = manager->updateVaultObjects({ edited });
        co_await updating;
    } catch (const std::exception& error) {
        // The description carries the username: private, like the error.
        QMLogger::vault().error(u"Failed to create vault object %s: %@", { shown->description(), error });
        if (self) {
            self->setLoading(false);
        }
        throw;
    }
    // The session's store takes the change into the item it holds; an item outside it takes it here.
    shown->update(*edited);
    if (eventClient) {
        const QString website = component.web.isEmpty() ? component.title : component.web.first().navigateUrl();
        auto report
            = QMEventLogger::logEvent(QMEventLogger::Event::password_update, user->id(), manager, eventClient, website);
        co_await report;
    }
    if (self) {
        self->setLoading(false);
    }
}

} // namespace quillmar
