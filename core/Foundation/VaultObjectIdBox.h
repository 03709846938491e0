#pragma once

#include <QObject>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// An item id carried as a notification's object ("com.quillmar.selectPassword" names its item so).
// The poster parents it to something that outlives the delivery (the notification centre).
class VaultObjectIdBox : public QObject {
    Q_OBJECT

public:
    explicit VaultObjectIdBox(VaultObjectId id, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(std::move(id))
    {
    }

    const VaultObjectId& id() const { return m_id; }

private:
    VaultObjectId m_id;
};

} // namespace quillmar
