#pragma once

namespace quillmar {

// Follows the vault state of every signed-in user on the web service (group share requests
// among it). Made once the users' sessions have started.
class VaultStateManagerProtocol {
public:
    virtual ~VaultStateManagerProtocol() = default;
};

} // namespace quillmar
