#pragma once

#include <QObject>

#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

// An account or item id carried as a notification's object ("com.quillmar.selectPassword",
// "com.quillmar.addPassword").
class IdentifierNotice : public QObject {
    Q_OBJECT

public:
    explicit IdentifierNotice(LowercaseUUID id, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(std::move(id))
    {
    }

    const LowercaseUUID& id() const { return m_id; }

private:
    LowercaseUUID m_id;
};

} // namespace quillmar
