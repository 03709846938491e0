#include "core/Vault/CredProfileAddress.h"

namespace quillmar {

CredProfileAddress::CredProfileAddress(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredProfileAddress::CredProfileAddress(const std::optional<Type>& type, const std::optional<QString>& street,
    const std::optional<QString>& streetDetails, const std::optional<QString>& city,
    const std::optional<QString>& state, const std::optional<QString>& zipcode, const std::optional<QString>& country)
{
    setType(type);
    setStreet(street);
    setStreetDetails(streetDetails);
    setCity(city);
    setState(state);
    setZipcode(zipcode);
    setCountry(country);
}

std::optional<CredProfileAddress::Type> CredProfileAddress::type() const
{
    if (const auto text = m_storage.value<QString>(u"type")) {
        return Type(*text);
    }
    return std::nullopt;
}

void CredProfileAddress::setType(const std::optional<Type>& type)
{
    m_storage.set(u"type", type ? std::optional<QString>(type->rawValue()) : std::nullopt);
}

bool operator==(const CredProfileAddress& a, const CredProfileAddress& b)
{
    return a.type() == b.type() && a.street() == b.street() && a.streetDetails() == b.streetDetails()
        && a.city() == b.city() && a.state() == b.state() && a.zipcode() == b.zipcode() && a.country() == b.country();
}

} // namespace quillmar
