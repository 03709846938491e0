#include "core/Networking/NetworkingClient.h"

#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkPaths.h"
#include "core/Networking/SetupError.h"

// The vault operations of the client: one record, one POST, one attempt. Like the other endpoint
// areas, each hands back the task of the object form of `makeRequest` without awaiting it.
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

QCoro::Task<GetVaultKeyResponse> NetworkingClient::getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber)
{
    return postVaultRequest<GetVaultKeyResponse>(*this, VaultNetworkPaths::GetVaultKey,
        GetVaultKeyRequest{userId, serialNumber, std::nullopt, lockId});
}

QCoro::Task<GetVaultKeyResponse> NetworkingClient::getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber)
{
    return postVaultRequest<GetVaultKeyResponse>(*this, VaultNetworkPaths::GetVaultKey,
        GetVaultKeyRequest{userId, serialNumber, loginId, std::nullopt});
}

QCoro::Task<GetVaultPublicKeyResponse> NetworkingClient::getVaultPublicKey(UserId userId)
{
    return postVaultRequest<GetVaultPublicKeyResponse>(
        *this, VaultNetworkPaths::GetVaultPublicKey, GetVaultPublicKeyRequest{userId});
}

QCoro::Task<RegisterVaultSessionResponse> NetworkingClient::registerVaultSession(UserId userId, LockId lockId)
{
    return postVaultRequest<RegisterVaultSessionResponse>(
        *this, VaultNetworkPaths::RegisterVaultSession, RegisterVaultSessionRequest{userId, lockId});
}

QCoro::Task<OpenVaultSessionResponse> NetworkingClient::openVaultSession(
    UserId userId, LockId lockId, QByteArray signedChallenge)
{
    return postVaultRequest<OpenVaultSessionResponse>(
        *this, VaultNetworkPaths::OpenVaultSession, OpenVaultSessionRequest{userId, lockId, signedChallenge});
}

QCoro::Task<GetVaultResponse> NetworkingClient::getAllVaultObjects(UserId userId, VaultSessionId sessionId)
{
    return postVaultRequest<GetVaultResponse>(
        *this, VaultNetworkPaths::GetAllVaultObject, GetAllVaultRequest{userId, sessionId});
}

QCoro::Task<GetVaultResponse> NetworkingClient::getVaultObject(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return postVaultRequest<GetVaultResponse>(
        *this, VaultNetworkPaths::GetVaultObject, GetVaultObjectRequest{userId, sessionId, std::move(objectIds)});
}

QCoro::Task<GetVaultObjectUsersResponse> NetworkingClient::getVaultObjectUsers(
    UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return postVaultRequest<GetVaultObjectUsersResponse>(
        *this, VaultNetworkPaths::GetVaultObjectUsers, GetVaultObjectUsersRequest{userId, sessionId, objectId});
}

QCoro::Task<CreateVaultObjectsResponse> NetworkingClient::createVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return postVaultRequest<CreateVaultObjectsResponse>(
        *this, VaultNetworkPaths::CreateVaultObject, CreateVaultObjectsRequest{sessionId, userId, std::move(objects)});
}

QCoro::Task<UpdateVaultsObjectResponse> NetworkingClient::updateVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
{
    return postVaultRequest<UpdateVaultsObjectResponse>(
        *this, VaultNetworkPaths::UpdateVaultObject, UpdateVaultObjectsRequest{sessionId, userId, std::move(objects)});
}

QCoro::Task<DeleteVaultObjectsResponse> NetworkingClient::deleteVaultObjects(
    UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    return postVaultRequest<DeleteVaultObjectsResponse>(
        *this, VaultNetworkPaths::DeleteVaultObject, DeleteVaultObjectsRequest{sessionId, userId, std::move(objectIds)});
}

QCoro::Task<> NetworkingClient::dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
{
    return dropAnswer(postVaultRequest<APIResponse>(
        *this, VaultNetworkPaths::DropVaultObject, DropVaultObjectRequest{sessionId, userId, objectId}));
}

QCoro::Task<VaultStatusResponse> NetworkingClient::getVaultStatus(QList<VaultSessionId> sessions)
{
    return postVaultRequest<VaultStatusResponse>(
        *this, VaultNetworkPaths::VaultStatus, VaultStatusRequest{std::move(sessions)});
}

QCoro::Task<> NetworkingClient::acceptShare(
    UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage)
{
    return dropAnswer(postVaultRequest<APIResponse>(*this, VaultNetworkPaths::AcceptShare,
        AcceptShareRequest{userId, sessionId, credId, std::move(sharePackage)}));
}

} // namespace quillmar
