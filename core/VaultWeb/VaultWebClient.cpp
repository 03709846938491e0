#include "core/VaultWeb/VaultWebClient.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/Networking/NetworkRequest.h"
#include "core/Networking/QMJSONDecoder.h"

// The vault operations: each is one record sent as the record declares (POST, one attempt), handing
// back the task of `send` without awaiting it.
namespace quillmar {

namespace {

// Sends `request` as `send` does and decodes its answer on a worker thread: a vault's download is
// tens of megabytes, whose reading would hold the window's thread for as long.
template <NetworkRequest R> QCoro::Task<typename R::Response> sendDecodingOnWorker(R request, NetworkingClient& client)
{
    using Response = typename R::Response;
    auto sending = client.makeRequest(requestPath<R>(), requestHttpMethod<R>(), json::encodeToBytes(request),
        ExpectedError::of<typename R::Error>(), requestCredential<R>(), requestRetryCount<R>());
    QByteArray answer = co_await sending;
    auto decoding = NetworkingClient::decodeOnWorker<Response>(std::move(answer));
    Response response = co_await decoding;
    co_return response;
}

} // namespace

VaultWebClient::VaultWebClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

VaultWebClient::~VaultWebClient() = default;

QCoro::Task<GetVaultKeyResponse> VaultWebClient::getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber)
{
    return send(GetVaultKeyRequest { userId, serialNumber, std::nullopt, lockId }, *m_client);
}

QCoro::Task<GetVaultKeyResponse> VaultWebClient::getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber)
{
    return send(GetVaultKeyRequest { userId, serialNumber, loginId, std::nullopt }, *m_client);
}

QCoro::Task<GetVaultPublicKeyResponse> VaultWebClient::getVaultPublicKey(UserId userId)
{
    return send(GetVaultPublicKeyRequest { userId }, *m_client);
}

QCoro::Task<RegisterVaultSessionResponse> VaultWebClient::registerVaultSession(UserId userId, LockId lockId)
{
    return send(RegisterVaultSessionRequest { userId, lockId }, *m_client);
}

QCoro::Task<OpenVaultSessionResponse> VaultWebClient::openVaultSession(
    UserId userId, LockId lockId, QByteArray signedChallenge)
{
    return send(OpenVaultSessionRequest { userId, lockId, signedChallenge }, *m_client);
}

QCoro::Task<GetVaultResponse> VaultWebClient::getAllVaultObjects(UserId userId, VaultSessionId sessionId)
{
    return sendDecodingOnWorker(GetAllVaultRequest { userId, sessionId }, *m_client);
}

QCoro::Task<GetVaultResponse> VaultWebClient::getVaultObject(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return sendDecodingOnWorker(GetVaultObjectRequest { userId, sessionId, std::move(objectIds) }, *m_client);
}

QCoro::Task<GetVaultObjectUsersResponse> VaultWebClient::getVaultObjectUsers(
    UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return send(GetVaultObjectUsersRequest { userId, sessionId, objectId }, *m_client);
}

QCoro::Task<CreateVaultObjectsResponse> VaultWebClient::createVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return send(CreateVaultObjectsRequest { { sessionId, userId, std::move(objects) } }, *m_client);
}

QCoro::Task<UpdateVaultsObjectResponse> VaultWebClient::updateVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return send(UpdateVaultObjectsRequest { { sessionId, userId, std::move(objects) } }, *m_client);
}

QCoro::Task<DeleteVaultObjectsResponse> VaultWebClient::deleteVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return send(DeleteVaultObjectsRequest { sessionId, userId, std::move(objectIds) }, *m_client);
}

QCoro::Task<> VaultWebClient::dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return NetworkingClient::dropAnswer(send(DropVaultObjectRequest { sessionId, userId, objectId }, *m_client));
}

QCoro::Task<VaultStatusResponse> VaultWebClient::getVaultStatus(QList<VaultSessionId> sessions)
{
    using Request = VaultStatusRequest;
    const auto client = m_client;
    auto sending = client->makeRequest(requestPath<Request>(), requestHttpMethod<Request>(),
        json::encodeToBytes(Request { std::move(sessions) }), ExpectedError::of<Request::Error>(),
        requestCredential<Request>(), requestRetryCount<Request>());
    QByteArray answer = co_await sending;
    // The service lists every change of a session at each poll, after a large import hundreds of
    // thousands: they are decoded on a worker thread, not on the window's.
    auto decoding = NetworkingClient::decodeOnWorker<VaultStatusResponse>(std::move(answer));
    VaultStatusResponse response = co_await decoding;
    co_return response;
}

QCoro::Task<> VaultWebClient::acceptShare(
    UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage)
{
    return NetworkingClient::dropAnswer(
        send(AcceptShareRequest { userId, sessionId, credId, std::move(sharePackage) }, *m_client));
}

} // namespace quillmar
