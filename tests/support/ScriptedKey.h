#pragma once

#include <memory>

#include "core/KeyDevices/Key.h"

namespace quillmar::test {

// A key whose presence the test sets: `setAuthenticated` announces "keyRangeUpdated" as a real key
// does when its presence changes. Frozen state is the model's own.
class ScriptedKey : public Key {
    Q_OBJECT

public:
    ScriptedKey(QString name, UserId userId, SerialNumber serialNumber, KeyEnvironment environment = {});

    static std::shared_ptr<ScriptedKey> make(
        const QString& name, const UserId& userId, const QString& serial, KeyEnvironment environment = {});

    KeyType type() const override { return KeyType::fob; }
    bool authenticated() const override { return m_authenticated && !isFrozen(); }
    void setAuthenticated(bool authenticated);

private:
    bool m_authenticated = false;
};

} // namespace quillmar::test
