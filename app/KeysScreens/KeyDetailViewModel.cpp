#include "app/KeysScreens/KeyDetailViewModel.h"

#include <QPointer>

#include "app/KeysScreens/KeyWebClient.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

KeyDetailViewModel::KeyDetailViewModel(std::shared_ptr<User> user, std::shared_ptr<Key> key,
    std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_key(std::move(key))
    , m_networkClient(std::move(networkClient))
    , m_userStore(std::move(userStore))
{
}

QString KeyDetailViewModel::freezeConfirmationMessage() const
{
    const QString quoted = u'"' + m_key->name() + u'"';
    if (m_key->isFrozen()) {
        return QStringLiteral("Unfreeze ") + quoted;
    }
    return QStringLiteral("Are you sure you want to freeze ") + quoted + u'?';
}

QCoro::Task<> KeyDetailViewModel::toggleFreeze(LoginResponse login)
{
    const QPointer<KeyDetailViewModel> self(this);
    const std::shared_ptr<Key> key = m_key;
    const std::shared_ptr<UserStore> userStore = m_userStore;
    KeyWebClient client(m_networkClient);
    const bool wasFrozen = key->isFrozen();
    if (wasFrozen) {
        auto request = client.enableKey(login.loginId, *key);
        co_await request;
    } else {
        auto request = client.disableKey(login.loginId, *key);
        co_await request;
    }
    if (self) {
        Q_EMIT self->changed();
    }
    key->setIsFrozen(!wasFrozen);
    if (userStore) {
        userStore->saveUsers();
    }
}

KeyDetailViewModel::KeyRangeType KeyDetailViewModel::keyRangeType(const Key& key)
{
    const auto* phone = qobject_cast<const QuillmarGo*>(&key);
    return phone && phone->customKeyRange() ? KeyRangeType::custom : KeyRangeType::appSetting;
}

void KeyDetailViewModel::setKeyRangeType(Key& key, KeyRangeType type)
{
    auto* phone = qobject_cast<QuillmarGo*>(&key);
    if (!phone) {
        return;
    }
    phone->setCustomKeyRange(type == KeyRangeType::custom ? std::optional<double>(NearKeyRange) : std::nullopt);
    phone->setIsScanning(phone->customKeyRange().has_value());
}

} // namespace quillmar
