#pragma once

#include <memory>
#include <optional>

#include "core/Crypto/PEM.h"

namespace quillmar {

class User;

// Where the key-type page goes after bringing a login in without a key.
class KeylessSetupResult {
public:
    enum class Kind {
        // The vault is open on this computer for `user()`.
        signedIn,
        // The account has a vault and nothing here opens it: ask for the recovery code.
        needRecoveryCode,
        // A user with the login's e-mail address is signed in here already.
        alreadySignedIn,
        // The service no longer accepts the login.
        notLoggedIn,
    };

    static KeylessSetupResult signedIn(std::shared_ptr<User> user)
    {
        return KeylessSetupResult(Kind::signedIn, std::move(user), {});
    }
    static KeylessSetupResult needRecoveryCode(PEM::PublicKey publicKey)
    {
        return KeylessSetupResult(Kind::needRecoveryCode, nullptr, std::move(publicKey));
    }
    static KeylessSetupResult alreadySignedIn() { return KeylessSetupResult(Kind::alreadySignedIn, nullptr, {}); }
    static KeylessSetupResult notLoggedIn() { return KeylessSetupResult(Kind::notLoggedIn, nullptr, {}); }

    Kind kind() const { return m_kind; }
    // Set for `signedIn` only.
    const std::shared_ptr<User>& user() const { return m_user; }
    // Set for `needRecoveryCode` only.
    const std::optional<PEM::PublicKey>& publicKey() const { return m_publicKey; }

private:
    KeylessSetupResult(Kind kind, std::shared_ptr<User> user, std::optional<PEM::PublicKey> publicKey)
        : m_kind(kind)
        , m_user(std::move(user))
        , m_publicKey(std::move(publicKey))
    {
    }

    Kind m_kind;
    std::shared_ptr<User> m_user;
    std::optional<PEM::PublicKey> m_publicKey;
};

} // namespace quillmar
