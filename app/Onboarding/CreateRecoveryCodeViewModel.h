#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Crypto/AesKeys.h"
#include "core/DesignKit/BannerData.h"

namespace quillmar {

class CachedKeyStore;
class RecoveryWebClient;
class User;
struct LoginResponse;

// The creation sheet's model: draws a recovery key, seals this computer's KEK of the user under it,
// uploads the sealed record and only then publishes the key, so no code is ever shown that the
// service did not accept.
class CreateRecoveryCodeViewModel : public QObject {
    Q_OBJECT

public:
    CreateRecoveryCodeViewModel(std::shared_ptr<User> user, std::shared_ptr<CachedKeyStore> cachedKeys,
        std::shared_ptr<RecoveryWebClient> web, QObject* parent = nullptr);

    const std::optional<RecoveryKey>& recoveryKey() const { return m_recoveryKey; }

    // `login` is what the password confirmation produced, or nothing. Without a login it asks for the
    // warning banner and sends nothing. Throws `RecoveryCodeError` when this computer holds no key
    // data for the user (nothing is sent), the cipher's and the transport's errors otherwise.
    QCoro::Task<> createRecoveryCode(std::optional<LoginResponse> login);

Q_SIGNALS:
    void recoveryKeyChanged();
    void bannerRequested(const quillmar::BannerData& banner);

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<RecoveryWebClient> m_web;
    std::optional<RecoveryKey> m_recoveryKey;
};

} // namespace quillmar
