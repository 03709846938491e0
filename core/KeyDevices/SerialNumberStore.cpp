#include "core/KeyDevices/SerialNumberStore.h"

namespace quillmar {

SerialNumberStore::SerialNumberStore(std::shared_ptr<platform::Keychain> keychain)
    : m_serialNumbersInKeychain(std::move(keychain), Table(), KeychainStorageKey::serialNumbers)
{
}

int SerialNumberStore::count() const
{
    return int(m_serialNumbersInKeychain.value().value_or(Table()).size());
}

QList<UserId> SerialNumberStore::allUserIds() const
{
    return m_serialNumbersInKeychain.value().value_or(Table()).keys();
}

std::optional<SerialNumber> SerialNumberStore::serialNumber(const UserId& userId) const
{
    const std::optional<Table> table = m_serialNumbersInKeychain.value();
    if (!table) {
        return std::nullopt;
    }
    const auto it = table->constFind(userId);
    if (it == table->cend()) {
        return std::nullopt;
    }
    return it.value();
}

template <typename Change> void SerialNumberStore::change(Change&& edit) const
{
    std::optional<Table> table = m_serialNumbersInKeychain.value();
    if (!table) {
        return;
    }
    std::forward<Change>(edit)(*table);
    try {
        m_serialNumbersInKeychain.set(table);
    } catch (const std::exception&) {
        // The storage logged it; the table stays as it was.
    }
}

void SerialNumberStore::saveSerialNumber(const SerialNumber& serialNumber, const UserId& userId) const
{
    change([&](Table& table) { table.insert(userId, serialNumber); });
}

void SerialNumberStore::deleteSerialNumber(const UserId& userId) const
{
    change([&](Table& table) { table.remove(userId); });
}

void SerialNumberStore::deleteAllSerialNumbers() const
{
    try {
        m_serialNumbersInKeychain.set(Table());
    } catch (const std::exception&) {
        // The storage logged it.
    }
}

} // namespace quillmar
