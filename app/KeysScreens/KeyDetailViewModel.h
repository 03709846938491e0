#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "base/EnumTable.h"
#include "core/Account/LoginResponse.h"

namespace quillmar {

class Key;
class NetworkingClient;
class User;
class UserStore;

// The key detail screen's operations on one key: freezing or unfreezing it at the web service, and
// the phone key's choice between the application's range and its own.
class KeyDetailViewModel : public QObject {
    Q_OBJECT

public:
    // The range the key-range picker shows: derived from the key each time, never stored. Its raw
    // values are the case names; any other text is no range type.
    enum class KeyRangeType { appSetting, custom };
    Q_ENUM(KeyRangeType)

    // The custom range a phone key gets when "Custom" is chosen: the slider's "Near" tick.
    static constexpr double NearKeyRange = -12.0;

    KeyDetailViewModel(std::shared_ptr<User> user, std::shared_ptr<Key> key,
        std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore,
        QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    const std::shared_ptr<Key>& key() const { return m_key; }

    // The freeze sheet's headline, with the key's name as it is now.
    QString freezeConfirmationMessage() const;
    // Sends "enable-key" for a frozen key, else "disable-key"; on success flips the key's frozen flag
    // and saves the users. A failure is thrown and changes nothing.
    QCoro::Task<> toggleFreeze(LoginResponse login);

    // A phone key with its own range is `custom`; every other key `appSetting`.
    static KeyRangeType keyRangeType(const Key& key);
    // Phone keys only: `custom` stores the "Near" range, `appSetting` none; the key scans while it has
    // a range of its own, so the slider follows its readings.
    static void setKeyRangeType(Key& key, KeyRangeType type);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<Key> m_key;
    std::shared_ptr<NetworkingClient> m_networkClient;
    std::shared_ptr<UserStore> m_userStore;
};

template <>
inline constexpr auto
    enumTable<KeyDetailViewModel::KeyRangeType> = makeEnumTable<KeyDetailViewModel::KeyRangeType, QStringView>(
        u"KeyDetailView.KeyRangeType",
        { { KeyDetailViewModel::KeyRangeType::appSetting, u"appSetting" },
            { KeyDetailViewModel::KeyRangeType::custom, u"custom" } });

} // namespace quillmar
