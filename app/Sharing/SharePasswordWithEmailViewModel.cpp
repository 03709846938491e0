#include "app/Sharing/SharePasswordWithEmailViewModel.h"

#include "app/Sharing/SharingSupport.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/RegexUtil.h"
#include "core/Networking/APIError.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

SharePasswordWithEmailViewModel::SharePasswordWithEmailViewModel(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, SharingServices services)
    : m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
    , m_services(std::move(services))
{
}

void SharePasswordWithEmailViewModel::setEmail(const QString& email)
{
    if (email != m_email) {
        m_email = email;
        Q_EMIT emailChanged();
    }
    const bool disabled = !RegexUtil::isEmail(m_email);
    if (disabled != m_buttonDisabled) {
        m_buttonDisabled = disabled;
        Q_EMIT buttonDisabledChanged();
    }
}

void SharePasswordWithEmailViewModel::setPermission(VaultUser::PermissionOptions permission)
{
    if (permission != m_permission) {
        m_permission = permission;
        Q_EMIT permissionChanged();
    }
}

void SharePasswordWithEmailViewModel::setErrorLabel(const QString& text)
{
    if (text != m_errorLabel) {
        m_errorLabel = text;
        Q_EMIT errorLabelChanged();
    }
}

QCoro::Task<bool> SharePasswordWithEmailViewModel::share()
{
    const auto self = shared_from_this();
    const QString email = m_email;
    const VaultUser::PermissionOptions permission = m_permission;
    setErrorLabel({});
    GetUserIdResponse account;
    try {
        auto lookingUp = m_services.accounts->getUserId(email);
        account = co_await lookingUp;
    } catch (const LoginError& error) {
        if (error.code() != LoginErrorCode::invalidEmail) {
            throw;
        }
        setErrorLabel(tr("Not vault account email"));
        co_return false;
    }
    // Compared by account, never by e-mail text; an entry whose share was stopped does not count.
    for (const VaultUser& holder : m_vaultObject->users()) {
        if (holder.userId() != account.userId || holder.permission() == VaultUser::PermissionOptions::dunked) {
            continue;
        }
        setErrorLabel(holder.permission() == VaultUser::PermissionOptions::owner
                ? email + tr(" is the owner of this password.")
                : tr("Already shared with ") + email);
        co_return false;
    }
    try {
        const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_user);
        auto sharing = manager->shareVault(m_vaultObject, account.userId, permission, email);
        co_await sharing;
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::unknownKey) {
            throw;
        }
        BannerView::showWarning(tr("Can not share"), tr("This user \"") + email + tr("\" hasn't setup their account"));
        co_return false;
    } catch (const APIError& error) {
        if (error.code() != APIErrorCode::invalidRequest) {
            throw;
        }
        setErrorLabel(tr("You can not share with ") + email);
        co_return false;
    }
    auto reporting = SharingSupport::logEvent(
        LogEventRequest::Event::password_sharing, m_user, m_services.networkClient, m_vaultObject);
    co_await reporting;
    SharingSupport::recordRecipient(*m_vaultObject, VaultUser(account.userId, email, account.name, permission));
    SharingSupport::refreshTimestamp(
        m_user, m_vaultObject, QStringLiteral("Failed to update vault object timestamp: %{public}@"));
    co_return true;
}

} // namespace quillmar
