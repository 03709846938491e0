#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMap>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/KeychainStorage.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// The serial number of each user's key, in the keychain item "Serial Numbers" (one flat array
// alternating user id and serial). No copy in memory: every call reads the item, and a change writes
// the whole table back. While the item cannot be read, reads answer as for an empty table and
// changes store nothing; only `deleteAllSerialNumbers()` writes regardless.
class SerialNumberStore {
public:
    // Writes the empty table when the item is missing.
    explicit SerialNumberStore(std::shared_ptr<platform::Keychain> keychain);

    int count() const;
    QList<UserId> allUserIds() const;
    std::optional<SerialNumber> serialNumber(const UserId& userId) const;
    void saveSerialNumber(const SerialNumber& serialNumber, const UserId& userId) const;
    void deleteSerialNumber(const UserId& userId) const;
    void deleteAllSerialNumbers() const;

private:
    using Table = QMap<UserId, SerialNumber>;

    template <typename Change> void change(Change&& edit) const;

    KeychainStorage<Table> m_serialNumbersInKeychain;
};

} // namespace quillmar
