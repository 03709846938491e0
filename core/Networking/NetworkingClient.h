#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AuthenticationWebProtocol.h"
#include "core/Networking/NetworkMonitoring.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/TwoFactorWebProtocol.h"
#include "core/Networking/WebRequestError.h"
#include "core/Networking/WebRequestPerforming.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

// The one way to the web service. Refuses to start while the monitor reports no connectivity, logs
// each attempt by endpoint name (never a body), hands the request to its transport, repeats it after
// a time-out within the request's attempts, and turns transfer failures into `WebRequestError`.
// Every other error (the request's own error type, `APIError`, `UnexpectedAPIResponseError`,
// decoding errors) reaches the caller unchanged. Calls may run concurrently; the client holds no
// state that changes. The service container holds the one client under "networkClient".
class NetworkingClient : public AuthenticationWebProtocol, public TwoFactorWebProtocol, public VaultWebProtocol {
public:
    NetworkingClient(std::shared_ptr<WebRequestPerforming> requestPerformer,
        std::shared_ptr<NetworkMonitoring> networkMonitor);
    ~NetworkingClient() override;
    NetworkingClient(const NetworkingClient&) = delete;
    NetworkingClient& operator=(const NetworkingClient&) = delete;

    // Endpoint names whose requests are never logged with "Making request to".
    const QStringList urlLoggingExclude{QStringLiteral("vault-status")};

    const std::shared_ptr<NetworkMonitoring>& networkMonitor() const { return m_networkMonitor; }
    const std::shared_ptr<WebRequestPerforming>& requestPerformer() const { return m_requestPerformer; }

    // Sends `requestData` and returns the answer's body. Retry counts below 2 mean one attempt; only
    // time-outs are retried, at once and with the same request.
    virtual QCoro::Task<QByteArray> makeRequest(NetworkPath path, HTTPMethod requestMethod,
        std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential apiCredential,
        int retryCount);

    // Encodes `requestObject` as the JSON body (`std::nullopt` for none) and decodes the answer as
    // `Response` with `QMJSONDecoder`. An encoding failure is thrown before anything is sent.
    template <typename Response, typename Request>
        requires json::EncodableRecord<Request> || std::same_as<Request, std::nullopt_t>
    QCoro::Task<Response> makeRequest(NetworkPath path, HTTPMethod requestMethod, Request requestObject,
        ExpectedError expectedError, APICredential apiCredential, int retryCount)
    {
        std::optional<QByteArray> body;
        if constexpr (!std::same_as<Request, std::nullopt_t>) {
            body = json::encodeToBytes(requestObject);
        }
        auto sending = makeRequest(std::move(path), requestMethod, std::move(body), expectedError, apiCredential, retryCount);
        const QByteArray answer = co_await std::move(sending);
        co_return QMJSONDecoder::decode<Response>(answer);
    }

    QCoro::Task<LoginResponse> performLogin(QString email, QString password) override;
    QCoro::Task<RegisterUserResponse> performRegisterUser(QString email, QString name, QString password) override;
    QCoro::Task<> sendLowBatteryEmail(QString email, LockId lockId, SerialNumber keyId, int batteryPercent) override;
    QCoro::Task<> resendConfirmationEmail(QString email) override;
    QCoro::Task<GetUserIdResponse> getUserId(QString email) override;

    QCoro::Task<> twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin) override;
    QCoro::Task<> twoFactorEnabled(UserId userId, VaultSessionId sessionId) override;
    QCoro::Task<> twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN) override;
    QCoro::Task<> otpChallengeRequest(OTPChallengeRequest request) override;
    QCoro::Task<OTPChallengeResponse> otpChallengeResponse(OTPChallengeResponseRequest request) override;

    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber) override;
    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber) override;
    QCoro::Task<GetVaultPublicKeyResponse> getVaultPublicKey(UserId userId) override;
    QCoro::Task<RegisterVaultSessionResponse> registerVaultSession(UserId userId, LockId lockId) override;
    QCoro::Task<OpenVaultSessionResponse> openVaultSession(UserId userId, LockId lockId, QByteArray signedChallenge) override;
    QCoro::Task<GetVaultResponse> getAllVaultObjects(UserId userId, VaultSessionId sessionId) override;
    QCoro::Task<GetVaultResponse> getVaultObject(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds) override;
    QCoro::Task<GetVaultObjectUsersResponse> getVaultObjectUsers(
        UserId userId, VaultSessionId sessionId, VaultObjectId objectId) override;
    QCoro::Task<CreateVaultObjectsResponse> createVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects) override;
    QCoro::Task<UpdateVaultsObjectResponse> updateVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects) override;
    QCoro::Task<DeleteVaultObjectsResponse> deleteVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds) override;
    QCoro::Task<> dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId) override;
    QCoro::Task<VaultStatusResponse> getVaultStatus(QList<VaultSessionId> sessions) override;
    QCoro::Task<> acceptShare(
        UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage) override;

    // The push-challenge gateway's base address; the process configuration's when none is set here.
    void setPushGatewayBaseURL(std::optional<QString> address) { m_pushGatewayBaseURL = std::move(address); }

protected:
    // Waits for an answer whose content the operation does not need (it still has to decode).
    template <typename Answer>
    static QCoro::Task<> dropAnswer(QCoro::Task<Answer> task)
    {
        co_await std::move(task);
    }

private:
    // Without a gateway address the push-challenge calls fail as an address that cannot be formed.
    std::optional<QString> pushGatewayBaseURL() const;

    template <typename Result = void>
    static QCoro::Task<Result> failWith(WebRequestError error)
    {
        throw error;
        if constexpr (std::is_void_v<Result>) {
            co_return;
        } else {
            co_return Result{};
        }
    }

    std::optional<QString> m_pushGatewayBaseURL;
    std::shared_ptr<WebRequestPerforming> m_requestPerformer;
    std::shared_ptr<NetworkMonitoring> m_networkMonitor;
};

} // namespace quillmar
