#pragma once

#include <QObject>

#include "core/Vault/VaultState.h"

namespace quillmar {

// A vault state carried as a notification's object: the poller announces a user's new group share
// requests with the state that carries them.
class VaultStateBox : public QObject {
    Q_OBJECT

public:
    explicit VaultStateBox(VaultState state, QObject* parent = nullptr)
        : QObject(parent)
        , m_state(std::move(state))
    {
    }

    const VaultState& state() const { return m_state; }

private:
    VaultState m_state;
};

} // namespace quillmar
