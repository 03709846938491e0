#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Analytics/LogEventRequest.h"

namespace quillmar {

class NetworkingClient;
class User;
class VaultObject;
class VaultSessionManager;
class VaultUser;

// What every sharing screen does around a share.
namespace SharingSupport {

// The user's live vault; throws `needLogin` when the user has none.
std::shared_ptr<VaultSessionManager> sessionManagerOf(User& user);

// Reports the event for the item; never fails.
QCoro::Task<> logEvent(LogEventRequest::Event event, std::shared_ptr<User> user,
    std::shared_ptr<NetworkingClient> client, std::shared_ptr<VaultObject> vaultObject);

// Appends the recipient to the item's users. An entry left from a stopped share stays as it is: the
// stopped entry is not shown, and a later change of the share rewrites every entry of that person.
void recordRecipient(VaultObject& vaultObject, const VaultUser& recipient);

// Marks the item changed now and saves it without waiting; a failed save is only logged, as
// `failureFormat` (with "%{public}@" for the error).
void refreshTimestamp(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QString failureFormat);

} // namespace SharingSupport

} // namespace quillmar
