#pragma once

#include <QObject>

#include "core/Account/AuthRequestService.h"

namespace quillmar {

// An approval answer carried as a notification's object ("notificationAuthenticateWithOTPResponse").
class AuthResponseNotice : public QObject {
    Q_OBJECT

public:
    explicit AuthResponseNotice(AuthResponse response, QObject* parent = nullptr)
        : QObject(parent)
        , m_response(std::move(response))
    {
    }

    const AuthResponse& response() const { return m_response; }

private:
    AuthResponse m_response;
};

} // namespace quillmar
