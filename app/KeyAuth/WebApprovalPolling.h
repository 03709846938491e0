#pragma once

#include <map>
#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/AuthRequestService.h"

namespace quillmar {

class Clock;
class NotificationCenter;
class QuillmarGoKeyManager;
class Timer;
class TwoFactorWebProtocol;

// The browser's approval requests until each has its one answer: a request no phone key was reached
// with goes to the push-challenge gateway, which is polled every `ApprovalPollInterval` (one query at a
// time, giving up after `MaxApprovalAnswers` answers without it); a phone's answer or the gateway's
// approves only with the request's own challenge.
class WebApprovalPolling : public QObject {
    Q_OBJECT

public:
    WebApprovalPolling(const QuillmarGoKeyManager& keyManager, std::shared_ptr<TwoFactorWebProtocol> otpWebService,
        Clock& clock, NotificationCenter& notifications, QObject* parent = nullptr);

    // Keeps the request until it is answered.
    void hold(const AuthRequest& request);
    // Registers the request with the gateway, with a challenge for every phone key, and polls for
    // its answer; it is refused when that cannot be done.
    void startAPIApproval(const QString& requestId);
    bool isPollingApproval() const;
    // A phone key's answer to the request.
    void handleOTPResponse(const QString& requestId, bool response, const QString& challenge);

private:
    void startApprovalPolling();
    void pollApproval();
    QCoro::Task<> requestApprovalStatus(QList<QString> requestIds);
    void stopApprovalPolling();
    void respond(const QString& requestId, bool accepted, const QString& challengeValue);
    void forgetRequest(const QString& requestId);

    const QuillmarGoKeyManager& m_keyManager;
    std::shared_ptr<TwoFactorWebProtocol> m_otpWebService;
    NotificationCenter& m_notifications;
    // The requests not answered yet, by request id.
    std::map<QString, AuthRequest> m_otpRequestRepository;
    // Of the stored requests, those registered with the gateway: the polling answers for them.
    QSet<QString> m_polledRequests;
    Timer* m_otpAuthenticationTimer = nullptr;
    qint64 m_pendingRequestCount = 0;
    bool m_approvalQueryInFlight = false;
};

} // namespace quillmar
