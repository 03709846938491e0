#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/RecordStorage.h"
#include "core/Vault/CredProfileAddress.h"

namespace quillmar {

// A person's identity record: names, postal addresses and telephone numbers. It is no usage kind;
// nothing decodes it from an item's usages.
class CredProfile {
public:
    using Address = CredProfileAddress;

    explicit CredProfile(QJsonObject dictionary = {});
    CredProfile(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
        const std::optional<QString>& middleName, const std::optional<Address>& address,
        const std::optional<QList<Address>>& addresses, const std::optional<QString>& phone,
        const std::optional<QString>& cellPhone);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<QString> firstName() const { return m_storage.value<QString>(u"firstName"); }
    void setFirstName(const std::optional<QString>& value) { m_storage.set(u"firstName", value); }
    std::optional<QString> lastName() const { return m_storage.value<QString>(u"lastName"); }
    void setLastName(const std::optional<QString>& value) { m_storage.set(u"lastName", value); }
    std::optional<QString> middleName() const { return m_storage.value<QString>(u"middleName"); }
    void setMiddleName(const std::optional<QString>& value) { m_storage.set(u"middleName", value); }
    std::optional<Address> address() const { return m_storage.value<Address>(u"address"); }
    void setAddress(const std::optional<Address>& value) { m_storage.set(u"address", value); }
    // None when "addresses" is no list; an empty list reads as an empty list.
    std::optional<QList<Address>> addresses() const { return m_storage.value<QList<Address>>(u"addresses"); }
    void setAddresses(const std::optional<QList<Address>>& value) { m_storage.set(u"addresses", value); }
    std::optional<QString> phone() const { return m_storage.value<QString>(u"phone"); }
    void setPhone(const std::optional<QString>& value) { m_storage.set(u"phone", value); }
    std::optional<QString> cellPhone() const { return m_storage.value<QString>(u"cellPhone"); }
    void setCellPhone(const std::optional<QString>& value) { m_storage.set(u"cellPhone", value); }

    friend bool operator==(const CredProfile& a, const CredProfile& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
