#include "app/KeysScreens/SetKeyNameViewModel.h"

#include <QPointer>

#include "app/KeysScreens/KeyWebClient.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/LoginError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

SetKeyNameViewModel::SetKeyNameViewModel(std::shared_ptr<User> user, std::shared_ptr<Key> key,
    std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore, QObject* parent)
    : QObject(parent)
    , m_name(key->name())
    , m_key(std::move(key))
    , m_user(std::move(user))
    , m_networkClient(std::move(networkClient))
    , m_userStore(std::move(userStore))
{
}

void SetKeyNameViewModel::setName(const QString& name)
{
    if (m_name != name) {
        m_name = name;
        Q_EMIT nameChanged();
    }
}

void SetKeyNameViewModel::setPassword(const QString& password)
{
    if (m_password != password) {
        m_password = password;
        Q_EMIT passwordChanged();
    }
}

void SetKeyNameViewModel::setLoading(bool loading)
{
    if (m_isLoading != loading) {
        m_isLoading = loading;
        Q_EMIT isLoadingChanged();
    }
}

QCoro::Task<bool> SetKeyNameViewModel::setKeyName()
{
    const QPointer<SetKeyNameViewModel> self(this);
    // The frame holds what the requests need: the sheet may close while they run.
    const std::shared_ptr<Key> key = m_key;
    const std::shared_ptr<UserStore> userStore = m_userStore;
    const std::shared_ptr<NetworkingClient> client = m_networkClient;
    const QString email = m_user->email();
    const QString password = m_password;
    const QString newName = m_name;
    setLoading(true);
    try {
        AuthenticationClient authentication(client);
        auto login = authentication.performLogin(email, password);
        const LoginResponse response = co_await login;
        KeyWebClient keys(client);
        auto rename = keys.setKeyName(response.loginId, key->serialNumber(), newName);
        co_await rename;
    } catch (const LoginError& error) {
        if (self) {
            self->setLoading(false);
        }
        if (error.code() != LoginErrorCode::invalidPassword) {
            throw;
        }
        if (self && !self->m_invalidPassword) {
            self->m_invalidPassword = true;
            Q_EMIT self->invalidPasswordChanged();
        }
        co_return false;
    } catch (...) {
        if (self) {
            self->setLoading(false);
        }
        throw;
    }
    key->setName(newName);
    if (userStore) {
        userStore->saveUsers();
    }
    if (self) {
        self->setLoading(false);
    }
    co_return true;
}

} // namespace quillmar
