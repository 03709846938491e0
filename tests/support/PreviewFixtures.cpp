#include "tests/support/PreviewFixtures.h"

#include <QUuid>

namespace quillmar::preview {

namespace {

const QString OwnerEmail = QStringLiteral("ann.lee@example.com");
const QString OwnerName = QStringLiteral("Ann Lee");

template <typename Id> Id freshId()
{
    return Id(QUuid::createUuid());
}

VaultUser someoneWith(const QString& role, VaultUser::PermissionOptions permission)
{
    return VaultUser(freshId<UserId>(), role.toLower() + QStringLiteral("@example.com"),
        QStringLiteral("Sample ") + role, permission);
}

} // namespace

const UserId& userId()
{
    static const UserId id = *UserId::fromString(u"07CC9AF9-66EA-46F2-9840-6D7E9ACD5A92");
    return id;
}

const LoginResponse& loginResponse()
{
    static const LoginResponse response { OwnerEmail, OwnerName, freshId<LoginId>(), userId() };
    return response;
}

const LoginResponse& loginResponse2()
{
    static const LoginResponse response { QStringLiteral("sam.ortiz@example.org"), QStringLiteral("Sam Ortiz"),
        freshId<LoginId>(), freshId<UserId>() };
    return response;
}

namespace vaultUser {

const VaultUser& owner()
{
    static const VaultUser entry(userId(), OwnerEmail, OwnerName, VaultUser::PermissionOptions::owner);
    return entry;
}

const VaultUser& shared()
{
    static const VaultUser entry(userId(), OwnerEmail, OwnerName, VaultUser::PermissionOptions::use);
    return entry;
}

const VaultUser& sharedOwner()
{
    static const VaultUser entry(
        freshId<UserId>(), OwnerEmail, QStringLiteral("Password Owner"), VaultUser::PermissionOptions::owner);
    return entry;
}

const VaultUser& user()
{
    static const VaultUser entry = someoneWith(QStringLiteral("User"), VaultUser::PermissionOptions::use);
    return entry;
}

const VaultUser& viewer()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry = someoneWith(QStringLiteral("Viewer"), { Options::use, Options::view });
    return entry;
}

const VaultUser& editor()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry
        = someoneWith(QStringLiteral("Editor"), { Options::use, Options::view, Options::edit });
    return entry;
}

const VaultUser& admin()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry
        = someoneWith(QStringLiteral("Admin"), { Options::use, Options::view, Options::edit, Options::share });
    return entry;
}

} // namespace vaultUser

} // namespace quillmar::preview
