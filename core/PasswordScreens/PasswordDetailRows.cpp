#include "core/PasswordScreens/PasswordDetailRows.h"

#include "core/Foundation/DateExtensions.h"
#include "core/Foundation/RegexUtil.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordDetailRows::Content PasswordDetailRows::content(const VaultObject& object)
{
    Content content;
    // The holder's own entry must carry the view right (the owner's does).
    content.canViewPassword = object.canView();

    content.cardRows.append({ CardRowKind::username, {}, {} });
    if (!object.password().isEmpty()) {
        content.cardRows.append({ CardRowKind::password, {}, {} });
    }
    if (object.passkey()) {
        content.cardRows.append({ CardRowKind::passkey, {}, {} });
    }
    if (object.OTPAuth()) {
        content.cardRows.append({ CardRowKind::oneTimeCode, {}, {} });
    }
    if (object.isShared()) {
        if (const std::optional<VaultUser> owner = object.owner()) {
            content.cardRows.append({ CardRowKind::sharedBy, QStringLiteral("Shared by"), owner->name() });
        }
        if (const std::optional<QString> label = object.sharedPermissionLabel()) {
            content.cardRows.append({ CardRowKind::permission, QStringLiteral("Permission"), *label });
        }
    }

    if (object.is2FAEnabled()) {
        content.footers.append(QStringLiteral("Two-Factor enabled"));
    }
    if (object.isChimeMFAEnabled()) {
        content.footers.append(QStringLiteral("Chime MFA enabled"));
    }

    for (const CredWeb& web : object.allCredWebs()) {
        const QString url = web.navigateUrl();
        content.websiteRows.append({ QStringLiteral("website"), url, RegexUtil::isURL(url) });
    }
    if (const std::optional<CredAndroid> android = object.androidUsage()) {
        content.websiteRows.append({ QStringLiteral("package name"), android->packageName(), false });
    }

    content.note = object.note();

    if (const std::optional<QDateTime> created = object.createdAt()) {
        content.dateLines.append(QStringLiteral("Created: ") + shortString(*created));
    }
    if (const std::optional<QDateTime> updated = object.updatedAt()) {
        content.dateLines.append(QStringLiteral("Modified: ") + shortString(*updated));
    } else if (const std::optional<QDateTime> changed = object.lastPasswordUpdatedAt()) {
        content.dateLines.append(QStringLiteral("Modified ") + shortString(*changed));
    }
    return content;
}

} // namespace quillmar
