#include "core/VaultWeb/VaultWebClient.h"

#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkPaths.h"
#include "core/Networking/SetupError.h"

// The vault operations: one record, one POST, one attempt. Like the other endpoint areas, each hands
// back the task of the object form of `makeRequest` without awaiting it.
namespace quillmar {

namespace {

const ExpectedError Setup = ExpectedError::of<SetupError>();

template <typename Response, typename Request>
QCoro::Task<Response> postVaultRequest(NetworkingClient& client, VaultNetworkPaths endpoint, Request request)
{
    return client.makeRequest<Response>(networkPath(endpoint), HTTPMethod::Post, std::move(request), Setup,
        APICredential::None, 0);
}

} // namespace

VaultWebClient::VaultWebClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

VaultWebClient::~VaultWebClient() = default;

QCoro::Task<GetVaultKeyResponse> VaultWebClient::getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber)
{
    return postVaultRequest<GetVaultKeyResponse>(*m_client, VaultNetworkPaths::GetVaultKey,
        GetVaultKeyRequest{userId, serialNumber, std::nullopt, lockId});
}

QCoro::Task<GetVaultKeyResponse> VaultWebClient::getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber)
{
    return postVaultRequest<GetVaultKeyResponse>(*m_client, VaultNetworkPaths::GetVaultKey,
        GetVaultKeyRequest{userId, serialNumber, loginId, std::nullopt});
}

QCoro::Task<GetVaultPublicKeyResponse> VaultWebClient::getVaultPublicKey(UserId userId)
{
    return postVaultRequest<GetVaultPublicKeyResponse>(
        *m_client, VaultNetworkPaths::GetVaultPublicKey, GetVaultPublicKeyRequest{userId});
}

QCoro::Task<RegisterVaultSessionResponse> VaultWebClient::registerVaultSession(UserId userId, LockId lockId)
{
    return postVaultRequest<RegisterVaultSessionResponse>(
        *m_client, VaultNetworkPaths::RegisterVaultSession, RegisterVaultSessionRequest{userId, lockId});
}

QCoro::Task<OpenVaultSessionResponse> VaultWebClient::openVaultSession(
    UserId userId, LockId lockId, QByteArray signedChallenge)
{
    return postVaultRequest<OpenVaultSessionResponse>(
        *m_client, VaultNetworkPaths::OpenVaultSession, OpenVaultSessionRequest{userId, lockId, signedChallenge});
}

QCoro::Task<GetVaultResponse> VaultWebClient::getAllVaultObjects(UserId userId, VaultSessionId sessionId)
{
    return postVaultRequest<GetVaultResponse>(
        *m_client, VaultNetworkPaths::GetAllVaultObject, GetAllVaultRequest{userId, sessionId});
}

QCoro::Task<GetVaultResponse> VaultWebClient::getVaultObject(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return postVaultRequest<GetVaultResponse>(
        *m_client, VaultNetworkPaths::GetVaultObject, GetVaultObjectRequest{userId, sessionId, std::move(objectIds)});
}

QCoro::Task<GetVaultObjectUsersResponse> VaultWebClient::getVaultObjectUsers(
    UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return postVaultRequest<GetVaultObjectUsersResponse>(
        *m_client, VaultNetworkPaths::GetVaultObjectUsers, GetVaultObjectUsersRequest{userId, sessionId, objectId});
}

QCoro::Task<CreateVaultObjectsResponse> VaultWebClient::createVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return postVaultRequest<CreateVaultObjectsResponse>(
        *m_client, VaultNetworkPaths::CreateVaultObject, CreateVaultObjectsRequest{sessionId, userId, std::move(objects)});
}

QCoro::Task<UpdateVaultsObjectResponse> VaultWebClient::updateVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return postVaultRequest<UpdateVaultsObjectResponse>(
        *m_client, VaultNetworkPaths::UpdateVaultObject, UpdateVaultObjectsRequest{sessionId, userId, std::move(objects)});
}

QCoro::Task<DeleteVaultObjectsResponse> VaultWebClient::deleteVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return postVaultRequest<DeleteVaultObjectsResponse>(
        *m_client, VaultNetworkPaths::DeleteVaultObject, DeleteVaultObjectsRequest{sessionId, userId, std::move(objectIds)});
}

QCoro::Task<> VaultWebClient::dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return NetworkingClient::dropAnswer(postVaultRequest<APIResponse>(
        *m_client, VaultNetworkPaths::DropVaultObject, DropVaultObjectRequest{sessionId, userId, objectId}));
}

QCoro::Task<VaultStatusResponse> VaultWebClient::getVaultStatus(QList<VaultSessionId> sessions)
{
    return postVaultRequest<VaultStatusResponse>(
        *m_client, VaultNetworkPaths::VaultStatus, VaultStatusRequest{std::move(sessions)});
}

QCoro::Task<> VaultWebClient::acceptShare(
    UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage)
{
    return NetworkingClient::dropAnswer(postVaultRequest<APIResponse>(*m_client, VaultNetworkPaths::AcceptShare,
        AcceptShareRequest{userId, sessionId, credId, std::move(sharePackage)}));
}

} // namespace quillmar
