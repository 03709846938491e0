#include "core/Vault/CredProfile.h"

namespace quillmar {

CredProfile::CredProfile(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredProfile::CredProfile(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
    const std::optional<QString>& middleName, const std::optional<Address>& address,
    const std::optional<QList<Address>>& addresses, const std::optional<QString>& phone,
    const std::optional<QString>& cellPhone)
{
    setFirstName(firstName);
    setLastName(lastName);
    setMiddleName(middleName);
    setAddress(address);
    setAddresses(addresses);
    setPhone(phone);
    setCellPhone(cellPhone);
}

bool operator==(const CredProfile& a, const CredProfile& b)
{
    return a.firstName() == b.firstName() && a.lastName() == b.lastName() && a.middleName() == b.middleName()
        && a.address() == b.address() && a.addresses() == b.addresses() && a.phone() == b.phone()
        && a.cellPhone() == b.cellPhone();
}

} // namespace quillmar
