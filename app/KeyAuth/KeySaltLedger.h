#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "app/KeyAuth/CentralCommand.h"
#include "core/Crypto/AesKeys.h"

namespace quillmar {

namespace platform {
class BluetoothPeripheral;
} // namespace platform
class Clock;
class QuillmarGo;
class QuillmarGoKeyManager;
struct KeyLockId;

// The salts sent to each phone key and not answered yet, and the key status a phone sends back checked
// against them: sealed under the key's AES key, and naming a salt sent no longer than `SaltLifetime`
// ago, among the last `MaxSaltsPerKey`.
class KeySaltLedger {
public:
    KeySaltLedger(const QuillmarGoKeyManager& keyManager, Clock& clock);

    // A fresh salt for `key`, sealed under its AES key and remembered; none when the key has no
    // key-lock id or the salt could not be sealed.
    std::optional<CentralCommand> saltCommand(QuillmarGo& key);
    // Whether `data` is the key's status sealed under its AES key with a salt sent to it and still
    // alive; the salt is then used up, the round trip noted, and the key enabled as the status says.
    bool verifyKeyStatus(const QByteArray& data, QuillmarGo& key, platform::BluetoothPeripheral& peripheral);
    // The key's salts no longer verify it.
    void forget(const KeyLockId& keyLockId);

private:
    struct VerifyingSalt {
        Salt salt;
        // On the clock's monotonic time: the salt's lifetime and the round trip are intervals.
        std::chrono::nanoseconds sentAt;
    };

    void dropExpiredSalts(QList<VerifyingSalt>& salts) const;

    const QuillmarGoKeyManager& m_keyManager;
    Clock& m_clock;
    // Salts sent and not yet answered, by key-lock id text, oldest first.
    QHash<QString, QList<VerifyingSalt>> m_verifyingSalt;
};

} // namespace quillmar
