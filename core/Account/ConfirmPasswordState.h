#pragma once

#include <exception>
#include <variant>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/Networking/NetworkingClient.h"

namespace quillmar {

// What a password-confirmation screen shows, and the check that moves it on. The web service does the
// check: the typed password goes out as an ordinary login for the account's address.
class ConfirmPasswordState {
public:
    // The password is right; the service's answer to the login.
    struct Confirmed {
        LoginResponse response;
    };
    // The check failed for another reason, or was not made.
    struct Error {
        std::exception_ptr error;
    };
    struct Initial { };
    struct Loading { };
    struct InvalidPassword { };
    struct InvalidEmail { };
    using Case = std::variant<Confirmed, Error, Initial, Loading, InvalidPassword, InvalidEmail>;

    ConfirmPasswordState(Case value = Initial {})
        : m_case(std::move(value))
    {
    }

    const Case& value() const { return m_case; }
    bool isLoading() const { return std::holds_alternative<Loading>(m_case); }
    bool invalidPassword() const { return std::holds_alternative<InvalidPassword>(m_case); }
    // The text a screen shows for `Error`; empty in every other case.
    QString errorMessage() const;

    // Never fails: every failure is a state. The texts are sent as typed, as a login of its own.
    static QCoro::Task<ConfirmPasswordState> confirmPassword(NetworkingClient& client, QString email, QString password);

private:
    Case m_case;
};

} // namespace quillmar
