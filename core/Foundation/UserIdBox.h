#pragma once

#include <QObject>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// A user id carried as a notification's object: the browser bridge's add request names the account
// it was made for. The poster parents it to something that outlives the delivery.
class UserIdBox : public QObject {
    Q_OBJECT

public:
    explicit UserIdBox(UserId id, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(std::move(id))
    {
    }

    const UserId& id() const { return m_id; }

private:
    UserId m_id;
};

} // namespace quillmar
