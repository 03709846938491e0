#pragma once

#include <QObject>

#include "core/Account/AuthRequestService.h"

namespace quillmar {

// An approval request carried as a notification's object ("notificationAuthenticateWithOTP").
class AuthRequestNotice : public QObject {
    Q_OBJECT

public:
    explicit AuthRequestNotice(AuthRequest request, QObject* parent = nullptr)
        : QObject(parent)
        , m_request(std::move(request))
    {
    }

    const AuthRequest& request() const { return m_request; }

private:
    AuthRequest m_request;
};

} // namespace quillmar
