#pragma once

#include <memory>

namespace quillmar {

class AuthenticationWebProtocol;
class GroupShareService;
class NetworkingClient;

// What the sharing screens reach the web service through, given by the composition root.
struct SharingServices {
    // Looks up the account of an e-mail address.
    std::shared_ptr<AuthenticationWebProtocol> accounts;
    // Event reports and the group and friends records.
    std::shared_ptr<NetworkingClient> networkClient;
    std::shared_ptr<GroupShareService> groupShare;
};

} // namespace quillmar
