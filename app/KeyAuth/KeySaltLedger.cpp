#include "app/KeyAuth/KeySaltLedger.h"

#include <algorithm>

#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

namespace {

const QMLogger& saltLog()
{
    return QMLogger::keyAuth();
}

} // namespace

KeySaltLedger::KeySaltLedger(const QuillmarGoKeyManager& keyManager, Clock& clock)
    : m_keyManager(keyManager)
    , m_clock(clock)
{
}

void KeySaltLedger::dropExpiredSalts(QList<VerifyingSalt>& salts) const
{
    const std::chrono::nanoseconds oldest = m_clock.monotonicNow() - KeyAuthCentralManager::SaltLifetime;
    salts.removeIf([&oldest](const VerifyingSalt& entry) { return entry.sentAt < oldest; });
}

std::optional<CentralCommand> KeySaltLedger::saltCommand(QuillmarGo& key)
{
    const std::optional<KeyLockId> keyLockId = key.keyLockId();
    if (!keyLockId) {
        return std::nullopt;
    }
    const Salt salt = makeSalt();
    const std::optional<Encrypted<Salt>> encrypted = key.encryptionKey().encrypt(salt, EncryptionKey::Padding::None);
    if (!encrypted) {
        saltLog().error(u"Failed to encrypt salt for %s", { key.description() });
        return std::nullopt;
    }
    QList<VerifyingSalt>& salts = m_verifyingSalt[keyLockId->id()];
    dropExpiredSalts(salts);
    salts.append(VerifyingSalt { salt, m_clock.monotonicNow() });
    while (salts.size() > KeyAuthCentralManager::MaxSaltsPerKey) {
        salts.removeFirst();
    }
    return CentralCommand(CentralCommand::KeyUpdateSalt { *encrypted, *keyLockId });
}

bool KeySaltLedger::verifyKeyStatus(const QByteArray& data, QuillmarGo& key, platform::BluetoothPeripheral& peripheral)
{
    const std::optional<KeyStatusData> status = KeyStatusData::fromEncrypted(data, key.encryptionKey());
    if (!status) {
        saltLog().error(u"Failed to decrypt KeyEnableCommand for %s", { key.description() });
        return false;
    }
    const std::optional<KeyLockId> keyLockId = key.keyLockId();
    const auto entry = keyLockId ? m_verifyingSalt.find(keyLockId->id()) : m_verifyingSalt.end();
    if (entry == m_verifyingSalt.end()) {
        saltLog().error(u"Can not find salt for %s", { key.description() });
        return false;
    }
    QList<VerifyingSalt>& salts = *entry;
    dropExpiredSalts(salts);
    const auto match = std::find_if(salts.cbegin(), salts.cend(),
        [&status](const VerifyingSalt& sent) { return sent.salt.rawValue() == status->salt.rawValue(); });
    if (match == salts.cend()) {
        saltLog().error(u"No matching salt available for %s in %ld salts", { key.description(), qint64(salts.size()) });
        return false;
    }
    key.setRoundtripTime(std::chrono::duration<double, std::milli>(m_clock.monotonicNow() - match->sentAt).count());
    salts.removeIf([&status](const VerifyingSalt& sent) { return sent.salt.rawValue() == status->salt.rawValue(); });
    m_keyManager.setEnabled(status->isEnabled, peripheral, *keyLockId);
    return true;
}

void KeySaltLedger::forget(const KeyLockId& keyLockId)
{
    m_verifyingSalt.remove(keyLockId.id());
}

} // namespace quillmar
