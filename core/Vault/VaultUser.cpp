#include "core/Vault/VaultUser.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {

const QString UserIdKey = QStringLiteral("userId");
const QString EmailKey = QStringLiteral("email");
const QString NameKey = QStringLiteral("name");
const QString PermissionKey = QStringLiteral("permission");

} // namespace

bool VaultUser::PermissionOptions::isShared() const
{
    return *this != owner;
}

VaultUser::PermissionLevel VaultUser::PermissionOptions::level() const
{
    for (const PermissionLevel candidate : { PermissionLevel::user, PermissionLevel::viewer, PermissionLevel::editor,
             PermissionLevel::admin, PermissionLevel::owner }) {
        if (permissionOption(candidate) == *this) {
            return candidate;
        }
    }
    return PermissionLevel::dunked;
}

QString VaultUser::PermissionOptions::description() const
{
    switch (m_rawValue) {
    case 0:
        return QStringLiteral("Dunked");
    case 1:
        return QStringLiteral("User");
    case 3:
        return QStringLiteral("Viewer");
    case 7:
        return QStringLiteral("Editor");
    case 15:
        return QStringLiteral("Admin");
    case 16:
        return QStringLiteral("Delete");
    case 32:
        return QStringLiteral("Transfer");
    case 0x7FFFFFFF:
        return QStringLiteral("Owner");
    default:
        return QStringLiteral("Unknown ") + QString::number(m_rawValue);
    }
}

VaultUser::PermissionOptions VaultUser::PermissionOptions::fromJsonValue(const QJsonValue& value)
{
    return PermissionOptions(json::decode<quint32>(value));
}

QJsonValue VaultUser::PermissionOptions::toJsonValue() const
{
    return json::encode(m_rawValue);
}

VaultUser::PermissionOptions VaultUser::permissionOption(PermissionLevel level)
{
    switch (level) {
    case PermissionLevel::dunked:
        return PermissionOptions::dunked;
    case PermissionLevel::user:
        return PermissionOptions::use;
    case PermissionLevel::viewer:
        return { PermissionOptions::use, PermissionOptions::view };
    case PermissionLevel::editor:
        return { PermissionOptions::use, PermissionOptions::view, PermissionOptions::edit };
    case PermissionLevel::admin:
        return { PermissionOptions::use, PermissionOptions::view, PermissionOptions::edit, PermissionOptions::share };
    case PermissionLevel::owner:
        return PermissionOptions::owner;
    }
    return PermissionOptions::dunked;
}

QString VaultUser::description(PermissionLevel level)
{
    return permissionOption(level).description();
}

VaultUser::VaultUser(UserId userId, QString email, QString name, PermissionOptions permission)
    : m_userId(std::move(userId))
    , m_email(std::move(email))
    , m_name(std::move(name))
    , m_permission(permission)
{
}

QString VaultUser::description() const
{
    return QStringLiteral("id: ") + m_userId.description() + QStringLiteral(", email: ") + m_email
        + QStringLiteral(", name: ") + m_name + QStringLiteral(", permission: ") + m_permission.description();
}

VaultUser VaultUser::fromJson(const QJsonObject& object)
{
    return VaultUser(json::field<UserId>(object, UserIdKey), json::field<QString>(object, EmailKey),
        json::field<QString>(object, NameKey), json::field<PermissionOptions>(object, PermissionKey));
}

QJsonObject VaultUser::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, m_userId);
    json::put(object, EmailKey, m_email);
    json::put(object, NameKey, m_name);
    json::put(object, PermissionKey, m_permission);
    return object;
}

} // namespace quillmar
