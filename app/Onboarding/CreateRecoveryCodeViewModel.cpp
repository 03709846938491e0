#include "app/Onboarding/CreateRecoveryCodeViewModel.h"

#include <QPointer>

#include "app/Onboarding/RecoveryCodeError.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/User.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SecureRandom.h"
#include "core/KeyDevices/CachedKeyStore.h"

namespace quillmar {

CreateRecoveryCodeViewModel::CreateRecoveryCodeViewModel(std::shared_ptr<User> user,
    std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<RecoveryWebClient> web, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_cachedKeys(std::move(cachedKeys))
    , m_web(std::move(web))
{
}

QCoro::Task<> CreateRecoveryCodeViewModel::createRecoveryCode(std::optional<LoginResponse> login)
{
    if (!login) {
        BannerData banner;
        banner.title = QStringLiteral("Invalid Email address");
        banner.detail = QStringLiteral("This account might be deleted");
        banner.kind = BannerKind::warning;
        Q_EMIT bannerRequested(banner);
        co_return;
    }
    const RecoveryKey key(SecureRandom::randomBytes(16));
    const auto cached = m_cachedKeys->cachedKeyData(m_user->id());
    if (!cached) {
        // Said out loud rather than ending quietly: the sheet would otherwise wait for a code forever.
        throw RecoveryCodeError(RecoveryCodeErrorCode::noCachedKeyData);
    }
    GCMObject<KeyEncryptionKey> sealed = encrypt(key, cached->KEK, Nonce(SecureRandom::randomBytes(16)));
    QPointer<CreateRecoveryCodeViewModel> self(this);
    auto task = m_web->createRecoveryKey(login->loginId, std::move(sealed));
    co_await task;
    if (self) {
        m_recoveryKey = key;
        Q_EMIT recoveryKeyChanged();
    }
}

} // namespace quillmar
