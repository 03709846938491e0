#pragma once

#include "platform/Contacts/Contacts.h"

namespace quillmar::platform {

// The Linux desktop has no contacts store shared between programs: access is always denied.
class NoContacts final : public Contacts {
public:
    bool requestAccess() override { return false; }
    QList<PostalAddress> postalAddresses(const QString&) override { return {}; }
};

} // namespace quillmar::platform
