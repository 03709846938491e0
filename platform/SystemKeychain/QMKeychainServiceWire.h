#pragma once

#include <QStringView>

// The keychain daemon quillmard on the session bus: its name, object and interface, one method per
// operation, every reply led by an int32 status. Searches answer aa{sv}, each entry holding "Account"
// (text) and "Password" (bytes, or text for the text search).
namespace quillmar::platform::QMKeychainServiceWire {

inline constexpr QStringView ServiceName = u"com.quillmar.quillmard";
inline constexpr QStringView ObjectPath = u"/com/quillmar/quillmard";
inline constexpr QStringView Interface = u"com.quillmar.QMKeychainServiceProtocol";

inline constexpr QStringView storeSecret = u"storeSecret";
inline constexpr QStringView storeSecretData = u"storeSecretData";
inline constexpr QStringView retrieveSecret = u"retrieveSecret";
inline constexpr QStringView retrieveSecretData = u"retrieveSecretData";
inline constexpr QStringView deleteSecret = u"deleteSecret";
inline constexpr QStringView searchAllSecrets = u"searchAllSecrets";
inline constexpr QStringView searchAllSecretData = u"searchAllSecretData";
inline constexpr QStringView searchAllWebFormPasswords = u"searchAllWebFormPasswords";

inline constexpr QStringView Account = u"Account";
inline constexpr QStringView Password = u"Password";

// The services under which the previous version kept its items.
inline constexpr QStringView LockIdService = u"com.quillmar.lockid";
inline constexpr QStringView DevicePasswordService = u"com.quillmar.lock2";
inline constexpr QStringView KeyRecordsService = u"com.quillmar.key2";
inline constexpr QStringView UserDataService = u"com.quillmar.user2";

// The status at the head of every reply.
enum Status : qint32 {
    Success = 0,
    // No keychain store (no Secret Service).
    NoKeychain = -3,
    // The store is locked; it is never unlocked with a prompt.
    Locked = -4,
    CreateFailed = -5,
    UpdateFailed = -6,
    DeleteFailed = -7,
    LookupFailed = -8,
    SearchFailed = -9,
};

} // namespace quillmar::platform::QMKeychainServiceWire
