#pragma once

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/SignedInVault.h"

namespace quillmar::test {

// The account pane's person: Ann, with a login that the fake service gives for her password only.
struct SignedInAccount {
    static inline const UserId id = *UserId::fromString(u"6f0c2b1a-1d2e-4f30-8a41-5b6c7d8e9f01");
    static inline const LoginId loginId = *LoginId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
    static inline const QString password = QStringLiteral("Tr33-Lantern-Quiet");

    // The service's login: the account's password gives its login, any other "Invalid Password".
    static void answerLogins(SignedInVault& vault)
    {
        vault.vault().registerLogin(id, loginId);
        vault.service().on("POST", QStringLiteral("/api/login"), [](const FakeWebService::Request& request) {
            if (request.json().value(QStringLiteral("password")).toString() != password) {
                return FakeWebService::Response::envelope(-22);
            }
            return FakeWebService::Response::envelope(0,
                { { QStringLiteral("email"), QStringLiteral("ann@example.com") },
                    { QStringLiteral("name"), QStringLiteral("Ann") },
                    { QStringLiteral("loginId"), loginId.uuidString() },
                    { QStringLiteral("userId"), id.uuidString() } });
        });
    }
};

} // namespace quillmar::test
