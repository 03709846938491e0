#include "app/KeyAuth/WebApprovalPolling.h"

#include <QPointer>

#include "app/BridgeProtocol/AuthResponseNotice.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "base/QMLogger.h"
#include "core/Account/PushChallengeRecords.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/Timer.h"

namespace quillmar {

namespace {

const QMLogger& approvalLog()
{
    return QMLogger::keyAuth();
}

} // namespace

WebApprovalPolling::WebApprovalPolling(const QuillmarGoKeyManager& keyManager,
    std::shared_ptr<TwoFactorWebProtocol> otpWebService, Clock& clock, NotificationCenter& notifications,
    QObject* parent)
    : QObject(parent)
    , m_keyManager(keyManager)
    , m_otpWebService(std::move(otpWebService))
    , m_notifications(notifications)
{
    m_otpAuthenticationTimer = clock.createTimer(this);
    connect(m_otpAuthenticationTimer, &Timer::timeout, this, &WebApprovalPolling::pollApproval);
}

void WebApprovalPolling::hold(const AuthRequest& request)
{
    m_otpRequestRepository.insert_or_assign(request.requestID(), request);
}

void WebApprovalPolling::startAPIApproval(const QString& requestId)
{
    approvalLog().info(u"Making Auth API Flow");
    const auto stored = m_otpRequestRepository.find(requestId);
    if (stored == m_otpRequestRepository.end()) {
        return;
    }
    const AuthRequest& request = stored->second;
    QList<KeyChallenge> challenges;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (std::optional<KeyChallenge> challenge
            = KeyChallenge::make(key->serialNumber(), key->encryptionKey(), request.challengeValue())) {
            challenges.append(*challenge);
        }
    }
    if (challenges.isEmpty()) {
        approvalLog().error(u"Challenge generation failed");
        respond(requestId, false, request.challengeValue());
        m_otpRequestRepository.erase(requestId);
        return;
    }
    OTPChallengeRequest body;
    body.requestId = requestId;
    body.keyChallenge = challenges;
    body.webUrl = request.websiteUrl();
    [](QPointer<WebApprovalPolling> self, std::shared_ptr<TwoFactorWebProtocol> web, OTPChallengeRequest sent,
        QString id) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto registering = web->otpChallengeRequest(sent);
            co_await registering;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                approvalLog().error(u"Challenge request failed %@", { QString::fromUtf8(error.what()) });
            }
            const auto held = self->m_otpRequestRepository.find(id);
            if (held != self->m_otpRequestRepository.end()) {
                self->respond(id, false, held->second.challengeValue());
                self->m_otpRequestRepository.erase(held);
            }
            co_return;
        }
        if (self->m_otpRequestRepository.count(id) != 0) {
            self->m_polledRequests.insert(id);
            self->startApprovalPolling();
        }
    }(QPointer(this), m_otpWebService, body, requestId);
}

void WebApprovalPolling::startApprovalPolling()
{
    m_pendingRequestCount = 0;
    m_otpAuthenticationTimer->start(KeyAuthCentralManager::ApprovalPollInterval);
}

bool WebApprovalPolling::isPollingApproval() const
{
    return m_otpAuthenticationTimer->isActive();
}

void WebApprovalPolling::pollApproval()
{
    // One status query at a time: a slow gateway must not pile them up.
    if (m_approvalQueryInFlight) {
        return;
    }
    QList<QString> pending;
    for (const auto& [id, request] : m_otpRequestRepository) {
        if (request.status() == AuthResponseStatus::pending) {
            pending.append(id);
        }
    }
    if (pending.isEmpty() || m_pendingRequestCount > KeyAuthCentralManager::MaxApprovalAnswers) {
        stopApprovalPolling();
        approvalLog().error(u"no pending request");
        return;
    }
    m_approvalQueryInFlight = true;
    requestApprovalStatus(pending);
}

void WebApprovalPolling::stopApprovalPolling()
{
    m_otpAuthenticationTimer->stop();
    // Every request the gateway was asked about and that is still open gets its one answer.
    const QSet<QString> polled = std::exchange(m_polledRequests, {});
    for (const QString& id : polled) {
        const auto stored = m_otpRequestRepository.find(id);
        if (stored == m_otpRequestRepository.end()) {
            continue;
        }
        if (stored->second.status() == AuthResponseStatus::pending) {
            respond(id, false, stored->second.challengeValue());
        }
        m_otpRequestRepository.erase(stored);
    }
}

QCoro::Task<> WebApprovalPolling::requestApprovalStatus(QList<QString> requestIds)
{
    QPointer<WebApprovalPolling> self(this);
    approvalLog().error(u"Making API Request");
    std::shared_ptr<TwoFactorWebProtocol> web = m_otpWebService;
    std::optional<OTPChallengeResponse> answer;
    QString failure;
    try {
        auto querying = web->otpChallengeResponse(OTPChallengeResponseRequest { requestIds });
        answer = co_await querying;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self) {
        co_return;
    }
    m_approvalQueryInFlight = false;
    if (!answer) {
        BannerView::hideBanner();
        stopApprovalPolling();
        approvalLog().error(u"Challenge request failed %@", { failure });
        co_return;
    }
    if (!m_otpAuthenticationTimer->isActive()) {
        co_return;
    }
    ++m_pendingRequestCount;
    for (const ChallengeResponse& response : answer->pendingChallenges) {
        if (!response.completed) {
            continue;
        }
        BannerView::hideBanner();
        const auto stored = m_otpRequestRepository.find(response.requestId);
        bool accepted = false;
        QString challengeValue;
        if (stored != m_otpRequestRepository.end()) {
            challengeValue = stored->second.challengeValue();
            accepted = response.userResponse && response.userResponse->approvalStatus
                && stored->second.matchesChallenge(response.userResponse->challengeResponse);
        }
        if (accepted) {
            BannerView::showSuccess(QStringLiteral("MFA Authentiication"), QStringLiteral("Request was approved"));
        }
        forgetRequest(response.requestId);
        respond(response.requestId, accepted, challengeValue);
    }
}

void WebApprovalPolling::forgetRequest(const QString& requestId)
{
    // An answered request is done with: kept, one the phone denied would stay pending and keep every
    // later gateway flow polling until its bound.
    m_otpRequestRepository.erase(requestId);
    m_polledRequests.remove(requestId);
}

void WebApprovalPolling::respond(const QString& requestId, bool accepted, const QString& challengeValue)
{
    m_notifications.postOwned(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(),
        std::make_unique<AuthResponseNotice>(AuthResponse {
            requestId, accepted ? AuthResponseStatus::accepted : AuthResponseStatus::rejected, challengeValue }));
}

void WebApprovalPolling::handleOTPResponse(const QString& requestId, bool response, const QString& challenge)
{
    approvalLog().error(u"Got OTP Authentcation %s response %{bool}d challenge %s", { requestId, response, challenge });
    BannerView::hideBanner();
    const auto stored = m_otpRequestRepository.find(requestId);
    const bool accepted
        = response && stored != m_otpRequestRepository.end() && stored->second.matchesChallenge(challenge);
    if (accepted) {
        BannerView::showSuccess(QStringLiteral("MFA Authentiication"), QStringLiteral("Request was approved"));
    }
    forgetRequest(requestId);
    respond(requestId, accepted, challenge);
}

} // namespace quillmar
