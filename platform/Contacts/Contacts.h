#pragma once

#include <QList>
#include <QString>

namespace quillmar::platform {

// One postal address of a contact card.
struct PostalAddress {
    QString street;
    QString city;
    QString state;
    QString postalCode;
    QString country;
};

// The user's shared contacts store, asked for the postal addresses of the cards with an e-mail address.
class Contacts {
public:
    virtual ~Contacts() = default;

    // Whether this program may read the contacts; throws when the store cannot answer.
    virtual bool requestAccess() = 0;
    // The postal addresses of the cards that hold `email`, cards and addresses in store order; throws
    // when the store cannot be read.
    virtual QList<PostalAddress> postalAddresses(const QString& email) = 0;
};

} // namespace quillmar::platform
