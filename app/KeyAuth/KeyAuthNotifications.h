#pragma once

#include <QObject>
#include <QStringView>

#include "core/Account/AuthRequestService.h"

// The notifications of phone keys opening this computer and of the two switch actions.
namespace quillmar::KeyAuthNotifications {
// The switch that disables every phone key for this computer changed; no object.
inline constexpr QStringView allKeysEnabled = u"allKeysEnabled";
// A phone key asked for an approval; object: an `AuthRequestPayloadNotice`.
inline constexpr QStringView receivedOTPRequest = u"receivedOTPRequest";
// The "Turn On Quillmar" action ran; no object.
inline constexpr QStringView turnOnQuillmarAtLaunch = u"turnOnQuillmarAtLaunch";
} // namespace quillmar::KeyAuthNotifications

namespace quillmar {

// An approval request a phone key wrote, carried as a notification's object.
class AuthRequestPayloadNotice : public QObject {
    Q_OBJECT

public:
    explicit AuthRequestPayloadNotice(AuthRequestPayload payload, QObject* parent = nullptr)
        : QObject(parent)
        , m_payload(std::move(payload))
    {
    }

    const AuthRequestPayload& payload() const { return m_payload; }

private:
    AuthRequestPayload m_payload;
};

} // namespace quillmar
