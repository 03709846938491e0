#pragma once

#include <stdexcept>

#include <QHash>

#include "platform/Contacts/Contacts.h"

namespace quillmar::platform {

// A contacts store the test fills: access granted or not, addresses per e-mail address, and e-mail
// addresses whose read fails.
class MemoryContacts final : public Contacts {
public:
    bool granted = true;
    QHash<QString, QList<PostalAddress>> addresses;
    QList<QString> failingEmails;
    QStringList asked;

    bool requestAccess() override { return granted; }
    QList<PostalAddress> postalAddresses(const QString& email) override
    {
        asked.append(email);
        if (failingEmails.contains(email)) {
            throw std::runtime_error("contacts store unavailable");
        }
        return addresses.value(email);
    }
};

} // namespace quillmar::platform
