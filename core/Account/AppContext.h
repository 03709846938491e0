#pragma once

#include <variant>

#include <QStringList>

#include "core/Passkeys/PasskeyCredentialParameters.h"

namespace quillmar {

// Which host shows the framework's screens: the main application, or a host that fills a credential
// into a web page or answers a passkey request, with what that host was asked. The host says which
// when it creates the context; it never changes afterwards.
class AppContext {
public:
    struct Autofill {
        QStringList domains;
    };
    struct PasskeyLogin {
        QStringList domains;
        PasskeyCredentialRequestParameters requestParams;
    };
    struct PasskeyRegister {
        PasskeyCredentialRegisterParameters parameters;
    };
    struct Main { };
    using State = std::variant<Autofill, PasskeyLogin, PasskeyRegister, Main>;

    explicit AppContext(State state)
        : m_state(std::move(state))
    {
    }

    const State& state() const { return m_state; }
    bool isMain() const { return std::holds_alternative<Main>(m_state); }
    // True for every host but the main application, the passkey hosts included.
    bool isAutofill() const { return !isMain(); }

private:
    State m_state;
};

} // namespace quillmar
